/*
 * Finds the settings folder, reads and writes the line-based files in it, and puts together the
 * database account. The folder is one value shared by the whole process, either set through
 * setSettingsDir() or worked out on first use, and both the file paths and the SecretBox key
 * follow it. A connection file is a list of lines whose password line is encrypted on save and
 * decrypted on load. The account is layered from built-in values, an INI file and the environment.
 */
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include "app/SecretBox.h"
#include "toolkit/Errors.h"

namespace app {

namespace {
// Empty means that no folder has been chosen yet.
QString& currentDir() {
    static QString dir;
    return dir;
}
} // namespace

// The first matching argument wins, then the environment variable, then the platform's
// configuration folder. The search starts at 1 because the program's own name comes first.
QString settingsDirFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // As the very last argument "--settings" has no value to take and is passed over.
        if (a == QLatin1String("--settings") && i + 1 < arguments.size())
            return arguments[i + 1];
        // 11 is the length of "--settings=".
        if (a.startsWith(QLatin1String("--settings=")))
            return a.mid(11);
    }
    const QString env = qEnvironmentVariable("TERMINAL_SETTINGS_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// Without an earlier setSettingsDir() the folder comes from the environment or the platform, since
// the empty list holds no arguments. The result is kept for later calls.
QString settingsDir() {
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
            // CR LF is taken as one ending; without the skip "a", CR LF, "b" would read as three
            // lines with an empty one between.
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
    // QSaveFile writes to a temporary file that replaces the real one in commit(), so a failed
    // write leaves the old settings as they were.
    QSaveFile file(settingsPath(bareName));
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    // The order matters: each step runs only if the one before it succeeded, and a short write
    // never reaches commit().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw tk::FileError(ConnectionFile::unwritableText(bareName, file.errorString()));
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

// A file that cannot be opened throws, but a password that cannot be decrypted does not: the other
// lines are still returned. The list may be shorter than LineCount, which the caller has to check.
// *problem is written only on failure, so it should start out empty.
QStringList ConnectionFile::load(const QString& bareName, QString* problem) {
    QStringList lines = readSettingsLines(bareName).mid(0, LineCount);
    if (lines.size() > PasswordLine) {
        try {
            lines[PasswordLine] = SecretBox(settingsDir()).reveal(lines[PasswordLine]);
        } catch (const tk::FileError& e) {
            // The encrypted text must not be handed on as if it were the password.
            lines[PasswordLine].clear();
            if (problem)
                *problem = e.message();
        }
    }
    return lines;
}

void ConnectionFile::save(const QString& bareName, const QStringList& values) {
    // Extra values are dropped and missing ones filled with empty lines, so the file has LineCount
    // lines and the password line exists before it is indexed below.
    QStringList lines = values.mid(0, LineCount);
    while (lines.size() < LineCount)
        lines << QString();
    // An empty password is encrypted as well. The first save also creates the key file.
    lines[PasswordLine] = SecretBox(settingsDir()).protect(lines[PasswordLine]);
    writeSettingsLines(bareName, lines);
}

// Later sources override earlier ones: built-in values, INI file, environment. Unlike
// ConnectionFile::load(), an error from reveal() goes on to the caller, before the environment is
// looked at.
DatabaseAccount DatabaseAccount::load() {
    DatabaseAccount account{QStringLiteral("sysdba"), QStringLiteral("plumbrake")};
    const QString path = settingsPath(QStringLiteral("veritabani.ini"));
    if (QFile::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        account.user = ini.value(QStringLiteral("user"), account.user).toString();
        const QString stored = ini.value(QStringLiteral("password")).toString();
        // An absent or empty entry leaves the built-in value in place.
        if (!stored.isEmpty())
            account.password = SecretBox(settingsDir()).reveal(stored);
    }
    // Being set is what counts: a variable that is set but empty still overrides.
    if (qEnvironmentVariableIsSet("ISC_USER"))
        account.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        account.password = qEnvironmentVariable("ISC_PASSWORD");
    return account;
}

} // namespace app
