/*
 * Finds the settings folder and reads and writes the small text files in it. The folder is one
 * process-wide string, resolved on first use, so a folder chosen at start-up must be set before
 * the first file is read. Loading splits a file into lines and then opens its password with the
 * key kept in the same folder; saving protects the password first and then replaces the file
 * whole. A failed read is raised as tk::FileError, which the readers of optional files turn into a
 * default.
 */
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

#include "core/SecretBox.h"
#include "base/Errors.h"

namespace core {

namespace {
// Empty means not chosen yet: setting an empty folder makes the next settingsDir() choose again.
QString& currentDir() {
    static QString dir;
    return dir;
}
} // namespace

QString settingsDirFromArguments(const QStringList& arguments) {
    // Element 0 is the program's own name. An empty list skips the loop and leaves the choice to
    // the environment.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // As the last argument, with no folder after it, "--settings" is passed over.
        if (a == QLatin1String("--settings") && i + 1 < arguments.size())
            return arguments[i + 1];
        // 11 is the length of "--settings=", so "--settings=/tmp/a" gives "/tmp/a".
        if (a.startsWith(QLatin1String("--settings=")))
            return a.mid(11);
    }
    const QString env = qEnvironmentVariable("TERMINAL_SETTINGS_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString settingsDir() {
    // No arguments are at hand here, so a folder named on the command line counts only if it was
    // handed to setSettingsDir() before.
    if (currentDir().isEmpty())
        currentDir() = settingsDirFromArguments({});
    return currentDir();
}

void setSettingsDir(const QString& dir) { currentDir() = dir; }

QString settingsPath(const QString& bareName) { return QDir(settingsDir()).filePath(bareName); }

QStringList readSettingsLines(const QString& bareName) {
    QFile file(settingsPath(bareName));
    if (!file.open(QIODevice::ReadOnly))
        throw tk::FileError(ConnectionFile::missingText(bareName));
    const QString text = QString::fromUtf8(file.readAll());

    // CR LF, LF or CR end a line; a last line without an ending still counts,
    // an ending at the very end opens no new line.
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            // CR LF is taken as one ending; without the skip "a\r\nb" would read as "a", "" and
            // "b", shifting values that are found by line number.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

void writeSettingsLines(const QString& bareName, const QStringList& lines) {
    QDir().mkpath(settingsDir());
    // QSaveFile writes to a temporary file and commit() puts it in place, so a failure before that
    // leaves the old file as it was.
    QSaveFile file(settingsPath(bareName));
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw tk::FileError(ConnectionFile::unwritableText(bareName, file.errorString()));
}

bool failedScanBellWanted() {
    QStringList lines;
    try {
        lines = readSettingsLines(QStringLiteral("sessiz.txt"));
    } catch (const tk::FileError&) {
        return true;
    }
    // Lines of nothing but spaces count as empty and keep the bell.
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            return false;
    return true;
}

QString ConnectionFile::missingText(const QString& bareName) {
    return QStringLiteral("\"%1\" ayar dosyası okunamadı.\n\rKlasör: %2").arg(bareName, settingsDir());
}

QString ConnectionFile::shortText(const QString& bareName, int lines) {
    return QStringLiteral("\"%1\" ayar dosyasında 5 satır olmalı, %2 satır var.\n\r"
                          "Sunucu, kullanıcı, şifre, veritabanı ve fiş yolu satırlarını kontrol edin.")
        .arg(bareName)
        .arg(lines);
}

QString ConnectionFile::unwritableText(const QString& bareName, const QString& reason) {
    return QStringLiteral("\"%1\" ayar dosyası yazılamadı: %2").arg(bareName, reason);
}

QString ConnectionFile::unusableText(const QString& bareName) {
    if (!QFile::exists(settingsPath(bareName)))
        return missingText(bareName);
    // The file is read afresh, so the answer fits its present state and not the moment the load
    // failed.
    QStringList lines;
    try {
        lines = readSettingsLines(bareName);
    } catch (const tk::FileError& e) {
        return e.message();
    }
    if (lines.size() < LineCount)
        return shortText(bareName, static_cast<int>(lines.size()));
    // The file is whole now; what emptied the settings list was another
    // file loaded since (an empty "uzak.txt" at a remote attempt).
    return QStringLiteral("Ayar listesi boş.\n\r\"%1\" dosyasını yeniden okumak için programı yeniden başlatın.")
        .arg(bareName);
}

QString unreadableSecretText(const QString& bareName, const QString& reason) {
    return QStringLiteral("\"%1\" ayar dosyasındaki korunan şifre okunamadı; şifre boş sayıldı.\n\r%2")
        .arg(bareName, reason);
}

namespace {
// A protected value that cannot be opened counts as empty; `problem` gets
// the reason, naming the file, so the other values are still used.
QString revealOrEmpty(const QString& bareName, const QString& stored, QString* problem) {
    // `problem` is written only on failure, so the caller starts with an empty text to tell the
    // cases apart.
    try {
        return SecretBox(settingsDir()).reveal(stored);
    } catch (const tk::FileError& e) {
        if (problem)
            *problem = unreadableSecretText(bareName, e.message());
        return {};
    }
}
} // namespace

QStringList ConnectionFile::load(const QString& bareName, QString* problem) {
    // Lines past the fifth are dropped, but a short file is returned short: the caller has to
    // check the count before using an index.
    QStringList lines = readSettingsLines(bareName).mid(0, LineCount);
    if (lines.size() > PasswordLine)
        lines[PasswordLine] = revealOrEmpty(bareName, lines[PasswordLine], problem);
    return lines;
}

void ConnectionFile::save(const QString& bareName, const QStringList& values) {
    QStringList lines = values.mid(0, LineCount);
    // The padding guarantees that the password line exists, so even an empty list of values can be
    // saved.
    while (lines.size() < LineCount)
        lines << QString();
    // This may raise tk::FileError when the key can't be read or made; as it comes before the
    // write, the file on disk is then untouched.
    lines[PasswordLine] = SecretBox(settingsDir()).protect(lines[PasswordLine]);
    writeSettingsLines(bareName, lines);
}

// Values are laid over each other from weakest to strongest: the defaults, then the file, then the
// environment.
DatabaseAccount DatabaseAccount::load(QString* problem) {
    DatabaseAccount account{QStringLiteral("sysdba"), QStringLiteral("plumbrake")};
    const QString fileName = QStringLiteral("veritabani.ini");
    if (QFile::exists(settingsPath(fileName))) {
        // Only the two lines are read, and each value is taken whole as on
        // the connection files: an ini parser would cut a password at ";",
        // split it at "," and unquote it.
        QStringList lines;
        // When the read fails `lines` stays empty, so the loop below finds nothing and the
        // defaults stand.
        try {
            lines = readSettingsLines(fileName);
        } catch (const tk::FileError& e) {
            if (problem)
                *problem = e.message();
        }
        const QString userKey = QStringLiteral("user="), passwordKey = QStringLiteral("password=");
        for (const QString& line : std::as_const(lines)) {
            // The match is exact, at the start of the line and in lower case; spaces after "="
            // belong to the value.
            if (line.startsWith(userKey) && line.size() > userKey.size())
                account.user = line.mid(userKey.size());
            else if (line.startsWith(passwordKey) && line.size() > passwordKey.size())
                account.password = line.mid(passwordKey.size());
        }
        // Opened once after the loop, so a password line overridden by a later one is never tried
        // and can't set `problem`.
        account.password = revealOrEmpty(fileName, account.password, problem);
    }
    // Being set is what counts: a variable that is set but empty still replaces the value with an
    // empty one.
    if (qEnvironmentVariableIsSet("ISC_USER"))
        account.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        account.password = qEnvironmentVariable("ISC_PASSWORD");
    return account;
}

QString handheldName() {
    const QString fileName = QStringLiteral("el_terminali.txt");
    if (QFile::exists(settingsPath(fileName))) {
        try {
            const QStringList lines = readSettingsLines(fileName);
            // Only the first line is looked at; if it is blank, the host name is used even when
            // later lines hold text.
            if (!lines.isEmpty() && !lines.first().trimmed().isEmpty())
                return lines.first().trimmed();
        } catch (const tk::FileError& e) {
            // The name has a fallback, so an unreadable file is only logged and doesn't stop the
            // caller.
            qWarning("settings: %s", qPrintable(e.message()));
        }
    }
    return QSysInfo::machineHostName();
}

} // namespace core
