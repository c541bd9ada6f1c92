/*
 * Encrypts short texts under a secret key that lives in a file in the given folder, and decrypts
 * them again with libsodium's secretbox. A protected text is the mark followed by the Base64 of
 * nonce, authentication tag and ciphertext; a text without the mark passes through reveal() as it
 * is. protect() makes the key file when there is none, while reveal() insists on an existing one.
 * Failures come out as tk::FileError.
 */
#include "app/SecretBox.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include <sodium.h>

#include "toolkit/Errors.h"

namespace app {

namespace {
constexpr auto KeyFileName = "terminal.key";

// sodium_init() gives 0 the first time, 1 when already done and -1 on failure, hence the test for
// >= 0. The static keeps the result, so a failure is not retried but thrown again on each call.
void initSodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw tk::FileError(QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
}
} // namespace

SecretBox::SecretBox(QString folder) : folder_(std::move(folder)) {}

const QString& SecretBox::mark() {
    static const QString m = QStringLiteral("{sodium}");
    return m;
}

bool SecretBox::isProtected(const QString& stored) { return stored.startsWith(mark()); }

QByteArray SecretBox::key(bool create) const {
    initSodium();
    const QString path = QDir(folder_).filePath(QLatin1String(KeyFileName));
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw tk::FileError(QStringLiteral("Anahtar dosyası okunamadı: %1").arg(path));
        QByteArray k = file.readAll();
        // A key of another length is refused and not replaced: a new key could not open what the
        // old one encrypted. A read that breaks off early ends here too.
        if (k.size() != crypto_secretbox_KEYBYTES)
            throw tk::FileError(QStringLiteral("Anahtar dosyası bozuk: %1").arg(path));
        return k;
    }
    // reveal() comes this way: a fresh key would only turn a missing file into a failed
    // decryption.
    if (!create)
        throw tk::FileError(QStringLiteral("Anahtar dosyası yok: %1").arg(path));

    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(k.data(), static_cast<size_t>(k.size()));
    QDir().mkpath(folder_);
    // Owner-only from the first byte: the file is created with the
    // permissions set before anything is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw tk::FileError(QStringLiteral("Anahtar dosyası yazılamadı: %1").arg(path));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The flush hands QFile's buffer to the system, so that a full disk shows here and not after
    // the key has been used.
    if (file.write(k) != k.size() || !file.flush())
        throw tk::FileError(QStringLiteral("Anahtar dosyası yazılamadı: %1").arg(path));
    return k;
}

QString SecretBox::protect(const QString& plain) const {
    const QByteArray k = key(true);
    const QByteArray message = plain.toUtf8();
    // One buffer holds it all: 24 bytes of nonce, 16 of tag, then the text. Ten bytes of text make
    // 50 bytes, 68 Base64 characters after the mark.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not serve twice under one key. Drawn afresh each time, it also makes the same
    // text come out different on each call.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    return mark() + QString::fromLatin1(out.toBase64());
}

QString SecretBox::reveal(const QString& stored) const {
    if (!isProtected(stored))
        return stored;
    const QByteArray k = key(false);
    const QByteArray box = QByteArray::fromBase64(stored.mid(mark().size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter would make the sizes below negative. Exactly the overhead is valid and
    // stands for an empty text.
    if (box.size() < overhead)
        throw tk::FileError(QStringLiteral("Korunan şifre okunamadı."));
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // The tag is checked along with decryption, so a wrong key or a changed byte ends in the error
    // and no garbled text is returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, reinterpret_cast<const unsigned char*>(k.constData())) != 0)
        throw tk::FileError(QStringLiteral("Korunan şifre okunamadı."));
    return QString::fromUtf8(plain);
}

} // namespace app
