/*
 * Builds a demo folder that the terminal can run from: a database filled by SQL scripts and the
 * settings files that point to it. prepareDemoStore works in order from folder to database to
 * settings and skips files already there, so a run that stopped half way is completed by the next.
 * The settings directory is shared state in core: it is redirected while the files are written and
 * put back on success and on failure, and the caller receives the path to apply.
 */
#include "app/DemoStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include "core/Settings.h"
#include "data/Database.h"

namespace app {

namespace {

QString readScript(const QString& dir, const QString& name) {
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        throw tk::FileError(QStringLiteral("%1 okunamadı: %2").arg(f.fileName(), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Built under a name of its own and renamed into place once complete: a
// start that fails half way, or one that races another, never leaves a
// store.fdb that lacks tables or rows.
void createDatabase(const QString& file, const QString& scriptsDir) {
    // All three scripts are read before anything is created, so an unreadable one stops the work
    // with no file to clean up.
    const QString schema = readScript(scriptsDir, QStringLiteral("schema.sql"));
    const QString journal = readScript(scriptsDir, QStringLiteral("journal.sql"));
    const QString demo = readScript(scriptsDir, QStringLiteral("demo.sql"));
    // For store.fdb this gives store.fdb.<uuid>.tmp in the same folder, so two starts never build
    // into one file and the rename stays within one directory.
    const QString building =
        file + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    try {
        data::Connection conn;
        conn.setHostName(QString());
        conn.setDatabaseName(building);
        conn.setUserName(QStringLiteral("SYSDBA"));
        // With zero seconds no attachment is kept after disconnect(), so the file is released
        // before it is renamed.
        conn.setKeepAttachedSeconds(0);
        conn.createDatabase();
        // The order matters: the demo rows need the tables to exist.
        conn.executeScript(schema);
        conn.executeScript(journal);
        conn.executeScript(demo);
        conn.disconnect();
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    // QFile::rename never replaces a file that is there already.
    if (!QFile::rename(building, file)) {
        QFile::remove(building);
        // If the file exists now, another start finished first and its store is used; only a file
        // still missing is an error.
        if (!QFileInfo::exists(file))
            throw tk::FileError(QStringLiteral("%1 yazılamadı").arg(file));
    }
}

void writeIfMissing(const QString& bareName, const QStringList& lines) {
    if (!QFileInfo::exists(core::settingsPath(bareName)))
        core::writeSettingsLines(bareName, lines);
}

} // namespace

QString defaultDemoDir() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("store-terminal/demo"));
}

QString databaseScriptsDir() {
    const QString fromEnv = qEnvironmentVariable("TERMINAL_DB_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/store-terminal"));
    // The presence of schema.sql alone decides that the installed folder is used.
    if (QFileInfo::exists(QDir(installed).filePath(QStringLiteral("schema.sql"))))
        return QDir::cleanPath(installed);
    return QStringLiteral(TERMINAL_SOURCE_DB_DIR);
}

QString prepareDemoStore(const QString& dir, const QString& scriptsDir) {
    const QDir root(dir);
    const QString settings = root.filePath(QStringLiteral("settings"));
    if (!QDir().mkpath(settings))
        throw tk::FileError(QStringLiteral("%1 klasörü oluşturulamadı").arg(settings));
    // Absolute, because this path is written into the connection files and must not depend on the
    // working directory of a later start.
    const QString database = root.absoluteFilePath(QStringLiteral("store.fdb"));
    if (!QFileInfo::exists(database))
        createDatabase(database, scriptsDir);

    const QString previous = core::settingsDir();
    core::setSettingsDir(settings);
    try {
        // Host empty: the embedded engine opens the file itself.
        const QStringList connection = {QString(), QStringLiteral("ADMIN"), QStringLiteral("1234"), database,
                                        root.absoluteFilePath(QStringLiteral("slip.txt"))};
        // Both files get the same five lines, so the login's local and remote choices open the
        // same demo database. The lines follow the order in which the login form reads them: host,
        // user, password, database, slip path.
        for (const QString& name : {QStringLiteral("server.txt"), QStringLiteral("uzak.txt")})
            if (!QFileInfo::exists(core::settingsPath(name)))
                core::ConnectionFile::save(name, connection);
        // Empty printer settings: the slip is written to the slip output path.
        writeIfMissing(QStringLiteral("prntr.txt"), {});
        writeIfMissing(QStringLiteral("firma.txt"), {QStringLiteral("DEMO MARKET"),
                                                     QStringLiteral("Çarşı Cad. No:1 Merkez"),
                                                     QStringLiteral("Tel: 0212 000 00 00")});
    } catch (...) {
        core::setSettingsDir(previous);
        throw;
    }
    core::setSettingsDir(previous);
    return settings;
}

QString demoDirFromArguments(const QStringList& arguments) {
    // Index 0 is the program's own name. The first matching option wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--demo"))
            return defaultDemoDir();
        // The prefix is 7 characters long, so "--demo=/tmp/x" gives "/tmp/x". A bare "--demo="
        // gives an empty string, which reads the same as no option.
        if (a.startsWith(QLatin1String("--demo=")))
            return a.mid(7);
    }
    return {};
}

} // namespace app
