#include "core/SecretBox.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <sodium.h>

#include "base/Errors.h"

namespace core {

namespace {
constexpr auto KeyFileName = "terminal.key";

void initSodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw tk::FileError(QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
}

// A key that others could read (copied in by hand, or left by an older
// version) is closed to them before it is used.
void makeOwnerOnly(QFile& file) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & others)
        file.setPermissions(file.permissions() & ~others);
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
        makeOwnerOnly(file);
        if (!file.open(QIODevice::ReadOnly))
            throw tk::FileError(QStringLiteral("Anahtar dosyası okunamadı: %1").arg(path));
        const QByteArray k = file.readAll();
        if (k.size() == crypto_secretbox_KEYBYTES)
            return k;
        // A crash between creating the key and writing it leaves it empty or
        // short; any other size is no key either. Nothing protected under it
        // can be opened any more, so it is as good as lost: a save makes a
        // new one in its place.
        if (!create)
            throw tk::FileError(QStringLiteral("Anahtar dosyası bozuk: %1").arg(path));
    } else if (!create) {
        throw tk::FileError(QStringLiteral("Anahtar dosyası yok: %1").arg(path));
    }
    return writeNewKey(path);
}

// The key is written under a temporary name and renamed into place, so that
// terminal.key is either whole or absent, never half-written. The temporary
// file is created owner-only (QTemporaryFile makes it 0600), so the key is
// never readable by others, not even for a moment.
QByteArray SecretBox::writeNewKey(const QString& path) const {
    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(k.data(), static_cast<size_t>(k.size()));
    QDir().mkpath(folder_);
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    const auto unwritable = [&path] {
        return tk::FileError(QStringLiteral("Anahtar dosyası yazılamadı: %1").arg(path));
    };
    if (!temp.open() || temp.write(k) != k.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        throw unwritable();
    temp.close();
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), error);
    if (error)
        throw unwritable();
    temp.setAutoRemove(false);
    return k;
}

QString SecretBox::protect(const QString& plain) const {
    const QByteArray k = key(true);
    const QByteArray message = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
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
    const QString undecryptable =
        QStringLiteral("Şifre bu anahtarla açılamadı (başka bir anahtarla korunmuş ya da bozuk).");
    const QByteArray box = QByteArray::fromBase64(stored.mid(mark().size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (box.size() < overhead)
        throw tk::FileError(undecryptable);
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, reinterpret_cast<const unsigned char*>(k.constData())) != 0)
        throw tk::FileError(undecryptable);
    return QString::fromUtf8(plain);
}

} // namespace core
