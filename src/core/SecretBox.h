#pragma once

// Protection of secrets kept in the settings folder (the login password of
// the connection files, the database password). A secret is encrypted with
// libsodium's secretbox under a random key stored beside the settings, in a
// file only its owner can read. The stored form carries a mark that no plain
// password of the terminal can start with, so hand-written plain lines still
// read as they are.

#include <QString>

namespace core {

class SecretBox {
public:
    // The key lives in `folder`/terminal.key; it is made on first protect(),
    // and made anew by protect() when it is damaged (empty or the wrong size).
    explicit SecretBox(QString folder);

    static const QString& mark();          // "{sodium}"
    static bool isProtected(const QString& stored);

    // Encrypted form: mark + base64(nonce | ciphertext). Raises tk::FileError
    // when the key cannot be made or read.
    QString protect(const QString& plain) const;
    // Plain text of a stored value; an unmarked value is returned as it is.
    // Raises tk::FileError when a marked value cannot be opened (lost or
    // damaged key, another key, damaged text).
    QString reveal(const QString& stored) const;

private:
    QByteArray key(bool create) const;
    QByteArray writeNewKey(const QString& path) const;
    QString folder_;
};

} // namespace core
