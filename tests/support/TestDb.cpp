#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "data/ClientLibrary.h"

// Building a database with isql takes most of a second, and ctest runs every
// test case in a process of its own, so a built template is also kept in a
// cache folder under the system temp folder, named by a hash of everything
// that went into it (the scripts and the isql binary). Any process that finds
// it there copies it instead of building it again; a change to db/ makes a
// new name. Each process still keeps the path it found, so it builds or looks
// up a template at most once.
//
// Templates are made with forced writes off: a test database is thrown away,
// and waiting for the disk at every commit only slows the tests.
//
// exec() and scalar() share one attachment per database, kept until the
// database goes away. Besides saving its own attaches, it keeps the database
// open in the engine, so that the screens' attachments under test do not pay
// for opening and shutting down the database each time either.
//
// Database files are opened by the embedded engine here and, for tests that
// go through the network client, by the test server at the same time; the
// test command sets up the shared-lock mode that makes that possible
// (scripts/test-server.sh env).

namespace testsupport {
namespace {

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QString dbScriptsDir() {
    const QString fromEnv = qEnvironmentVariable("TERMINAL_DB_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef TERMINAL_DB_DIR
    return QStringLiteral(TERMINAL_DB_DIR);
#else
    fail(QStringLiteral("TERMINAL_DB_DIR is not set: the folder of schema.sql and demo.sql"));
#endif
}

QString toolPath(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty() && QFileInfo::exists(QStringLiteral("/usr/bin/") + name))
        found = QStringLiteral("/usr/bin/") + name;
    if (found.isEmpty())
        fail(QStringLiteral("%1 not found (package firebird3.0-utils)").arg(name));
    return found;
}

// Runs a Firebird tool to its end; its output when it fails.
void runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(120000);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("%1 %2 failed (exit %3):\n%4")
                 .arg(program, args.join(QLatin1Char(' ')))
                 .arg(p.exitCode())
                 .arg(QString::fromUtf8(p.readAll())));
}

QByteArray readScript(const QString& name) {
    QFile f(QDir(dbScriptsDir()).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
    return f.readAll();
}

QString sqlLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// How isql and gfix name the database at `file` and who they are there: the
// file itself as SYSDBA of the embedded engine, or, when the test server
// alone may open its files, the file on that server with the tests' password.
QString toolTarget(const QString& file) {
    return TestDb::serverOnly() ? TestDb::serverAddress() + QLatin1Char(':') + file : file;
}
QString isqlCredentials() {
    return TestDb::serverOnly() ? QStringLiteral("user 'SYSDBA' password %1").arg(sqlLiteral(TestDb::password()))
                                : QStringLiteral("user 'SYSDBA'");
}
QStringList gfixCredentials() {
    QStringList args{QStringLiteral("-user"), QStringLiteral("SYSDBA")};
    if (TestDb::serverOnly())
        args << QStringLiteral("-password") << TestDb::password();
    return args;
}

// Sets whether every commit to the database at `file` waits for the disk.
void setWriteMode(const QString& file, bool forced) {
    runTool(toolPath(QStringLiteral("gfix")),
            QStringList{QStringLiteral("-write"), forced ? QStringLiteral("sync") : QStringLiteral("async"),
                        toolTarget(file)} +
                gfixCredentials());
}

// Runs the scripts that make a new database file at `file`.
void buildDatabase(const QString& file, const QByteArray& scripts) {
    const QString scriptFile = file + QStringLiteral(".sql");
    {
        QFile f(scriptFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write %1: %2").arg(scriptFile, f.errorString()));
        f.write(QStringLiteral("set names UTF8;\ncreate database %1 %2 default character set UTF8;\n")
                    .arg(sqlLiteral(toolTarget(file)), isqlCredentials())
                    .toUtf8());
        f.write(scripts);
    }
    try {
        runTool(toolPath(QStringLiteral("isql-fb")),
                {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                 QStringLiteral("-i"), scriptFile});
        setWriteMode(file, false);
    } catch (...) {
        QFile::remove(scriptFile);
        QFile::remove(file);
        throw;
    }
    QFile::remove(scriptFile);
}

QString templateFor(TestDb::Content content) {
    static std::map<TestDb::Content, QString> known;
    if (auto it = known.find(content); it != known.end())
        return it->second;

    // The terminal's journal is installed in every store it is tested on;
    // a test of a store without it drops the table.
    QByteArray scripts = readScript(QStringLiteral("schema.sql")) + "\n" + readScript(QStringLiteral("journal.sql"));
    if (content == TestDb::Content::Demo)
        scripts += "\n" + readScript(QStringLiteral("demo.sql"));
    const QFileInfo isqlInfo(toolPath(QStringLiteral("isql-fb")));

    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("recipe 2: isql, gfix -write async\n");  // change when buildDatabase changes
    // A file the Firebird 4 server made is of a format the Firebird 3 engine cannot open.
    if (TestDb::serverOnly())
        hash.addData(QStringLiteral("made by the Firebird %1 server\n").arg(TestDb::serverVersion()).toUtf8());
    hash.addData(scripts);
    hash.addData(isqlInfo.canonicalFilePath().toUtf8());
    hash.addData(QByteArray::number(isqlInfo.lastModified().toMSecsSinceEpoch()));
    const QString key = QString::fromLatin1(hash.result().toHex().left(24));

    const QString cacheDir =
        QDir(QDir::tempPath()).filePath(QStringLiteral("terminal-testdb-cache-%1").arg(QString::number(getuid())));
    if (!QDir().mkpath(cacheDir))
        fail(QStringLiteral("cannot create %1").arg(cacheDir));
    const QString cached = QDir(cacheDir).filePath(key + QStringLiteral(".fdb"));

    if (!QFileInfo::exists(cached)) {
        // Built under a name of its own and renamed into place in one step, so
        // that processes building at the same time never see half a file.
        const QString building = QDir(cacheDir).filePath(
            key + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp"));
        buildDatabase(building, scripts);
        if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(cached).constData()) != 0) {
            QFile::remove(building);
            fail(QStringLiteral("cannot move the test database template to %1").arg(cached));
        }
    }
    known[content] = cached;
    return cached;
}

// Statements of one text, split at semicolons outside literals, quoted names
// and comments. A text with a block (begin ... end) is one statement.
std::vector<QString> splitStatements(const QString& text) {
    std::vector<QString> out;
    QString current;
    bool hasBlock = false;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += text.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const int j = text.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int j = text.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 1;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            out.push_back(current);
            current.clear();
        } else {
            if (c.isLetter() && (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_'))) &&
                text.mid(i, 5).compare(QStringLiteral("begin"), Qt::CaseInsensitive) == 0 &&
                (i + 5 >= n || !(text[i + 5].isLetterOrNumber() || text[i + 5] == QLatin1Char('_'))))
                hasBlock = true;
            current += c;
        }
    }
    out.push_back(current);
    if (hasBlock)
        return {text};
    std::vector<QString> statements;
    for (const QString& s : out)
        if (!s.trimmed().isEmpty())
            statements.push_back(s.trimmed());
    return statements;
}

// Bare ? placeholders turned into named ones, so that a query can bind them.
QString nameBarePlaceholders(const QString& text) {
    QString out;
    int counter = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && !(text[j] == c && !(j + 1 < n && text[j + 1] == c)))
                j += text[j] == c ? 2 : 1;
            out += text.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('?')) {
            out += QStringLiteral(":TESTDB_P%1").arg(++counter);
        } else {
            out += c;
        }
    }
    return out;
}

// The attachment of exec() and scalar() for each live database.
std::map<const TestDb*, std::unique_ptr<data::Connection>>& heldConnections() {
    static std::map<const TestDb*, std::unique_ptr<data::Connection>> held;
    return held;
}

data::Connection& heldConnection(const TestDb& db) {
    auto& conn = heldConnections()[&db];
    if (!conn) {
        conn = std::make_unique<data::Connection>();
        db.configure(*conn);
    }
    conn->connect();
    return *conn;
}

// For a tool of its own on the file: this process's embedded engine may hold
// it alone, so the held attachment goes (a connection detaches when
// destroyed); exec() and scalar() attach again when next used.
void letGoOfHeldConnection(const TestDb& db) {
    if (auto it = heldConnections().find(&db); it != heldConnections().end())
        heldConnections().erase(it);
}

// Ends a failed unit of work so that the next one starts clean.
void rollbackQuietly(data::Connection& conn) {
    try {
        conn.transaction().rollback();
    } catch (...) {
    }
}

// Runs `body` in isql on the database at `path`, as SYSDBA; its output.
// Fails with `what` and the output when isql reports an error.
QString isqlOn(const QString& path, const QString& body, const QString& what) {
    const QString scriptFile = path + QStringLiteral(".isql.sql");
    {
        QFile f(scriptFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write %1: %2").arg(scriptFile, f.errorString()));
        f.write(QStringLiteral("set names UTF8;\nconnect %1 %2;\n%3\n")
                    .arg(sqlLiteral(toolTarget(path)), isqlCredentials(), body)
                    .toUtf8());
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(toolPath(QStringLiteral("isql-fb")),
            {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
             QStringLiteral("-i"), scriptFile});
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(120000);
    const QString output = QString::fromUtf8(p.readAll());
    QFile::remove(scriptFile);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("%1:\n%2").arg(what, output));
    return output;
}

} // namespace

TestDb::TestDb(Content content) {
    const QString source = templateFor(content);
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("terminal-testdb-XXXXXX")));
    if (!dir.isValid())
        fail(QStringLiteral("cannot create a temporary folder: %1").arg(dir.errorString()));
    dir.setAutoRemove(false);
    folder_ = dir.path();
    path_ = QDir(folder_).filePath(QStringLiteral("store.fdb"));
    if (!QFile::copy(source, path_)) {
        QDir(folder_).removeRecursively();
        fail(QStringLiteral("cannot copy %1 to %2").arg(source, path_));
    }
    // Read-write for the owner whatever the template's mode.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDb::~TestDb() {
    auto& held = heldConnections();
    if (auto it = held.find(this); it != held.end()) {
        try {
            it->second->disconnect();
        } catch (...) {
        }
        held.erase(it);
    }
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

void TestDb::configure(data::Connection& conn, bool viaServer) const {
    if (viaServer || serverOnly()) {
        if (!serverAvailable())
            fail(QStringLiteral("no test server: TERMINAL_TEST_SERVER is not set (scripts/test.sh starts one)"));
        if (!serverOnly() && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
            static bool warned = false;
            if (!warned)
                qWarning("TestDb: FIREBIRD and FIREBIRD_LOCK are not set; the test server and this process"
                         " cannot open one database file together (eval \"$(scripts/test-server.sh env DIR)\")");
            warned = true;
        }
        conn.setHostName(serverAddress());
    } else {
        conn.setHostName(QString());
    }
    conn.setDatabaseName(path_);
    conn.setUserName(user());
    conn.setPassword(password());
}

void TestDb::exec(const QString& sql, const std::vector<QVariant>& values) const {
    data::Connection& conn = heldConnection(*this);
    try {
        if (values.empty()) {
            for (const QString& statement : splitStatements(sql))
                conn.executeImmediate(statement);
        } else {
            conn.executeImmediate(sql, values);
        }
        conn.transaction().commit();
    } catch (...) {
        rollbackQuietly(conn);
        throw;
    }
}

void TestDb::addSlowCommits(std::initializer_list<const char*> tables) const {
    exec(QStringLiteral("create table slow_commits (tablename varchar(31))"));
    exec(QStringLiteral(
        "create trigger slow_commit on transaction commit as declare t0 timestamp; begin "
        "if (rdb$get_context('USER_TRANSACTION', 'SLOW_COMMIT') is not null) then begin "
        "t0 = cast('now' as timestamp); "
        "while (datediff(millisecond from t0 to cast('now' as timestamp)) < 2500) do begin end end end"));
    for (const char* table : tables)
        exec(QStringLiteral("create trigger slow_%1 for %1 after insert or update as declare r integer; begin "
                            "if (exists(select 1 from slow_commits where tablename = '%1')) then "
                            "r = rdb$set_context('USER_TRANSACTION', 'SLOW_COMMIT', '1'); end")
                 .arg(QLatin1String(table)));
}

QString TestDb::scalar(const QString& sql, const std::vector<QVariant>& values) const {
    data::Connection& conn = heldConnection(*this);
    QString result;
    try {
        data::Query q(conn, QStringLiteral("testdb"));
        q.setSql(nameBarePlaceholders(sql));
        // Values bind to the placeholders in the order of their first appearance.
        std::vector<QString> names;
        for (const data::Param& p : q.params()) {
            const QString name = p.name().toUpper();
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        if (names.size() != values.size())
            fail(QStringLiteral("scalar: %1 values for %2 placeholders in: %3")
                     .arg(values.size())
                     .arg(names.size())
                     .arg(sql));
        for (size_t i = 0; i < names.size(); ++i)
            q.paramByName(names[i]).setValue(values[i]);
        q.open();
        if (!q.isEmpty() && q.fieldCount() > 0)
            result = q.field(0).asString();
        q.close();
        conn.transaction().commit();
    } catch (...) {
        rollbackQuietly(conn);
        throw;
    }
    return result;
}

QString TestDb::scriptsDir() { return dbScriptsDir(); }

void TestDb::setForcedWrites(bool on) const {
    letGoOfHeldConnection(*this);
    setWriteMode(path_, on);
}

void TestDb::runIsql(const QString& script) const {
    letGoOfHeldConnection(*this);
    isqlOn(path_, script, QStringLiteral("isql-fb failed on:\n%1").arg(script));
}

QString TestDb::plan(const QString& select) const {
    QString text = select;
    text.replace(QRegularExpression(QStringLiteral(":[A-Za-z_][A-Za-z0-9_$]*")), QStringLiteral("?"));
    const QString output = isqlOn(path_, QStringLiteral("set planonly;\n%1;").arg(text),
                                  QStringLiteral("isql-fb could not prepare %1").arg(text));
    QStringList plans;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QStringLiteral("PLAN")))
            plans << line.trimmed();
    return plans.join(QLatin1Char('\n'));
}

QString TestDb::user() {
    const QString fromEnv = qEnvironmentVariable("ISC_USER");
    return fromEnv.isEmpty() ? QStringLiteral("SYSDBA") : fromEnv;
}

QString TestDb::password() {
    const QString fromEnv = qEnvironmentVariable("ISC_PASSWORD");
    return fromEnv.isEmpty() ? QStringLiteral("plumbrake") : fromEnv;
}

QString TestDb::serverAddress() {
    return qEnvironmentVariable("TERMINAL_TEST_SERVER");
}

int TestDb::serverVersion() {
    bool ok = false;
    const int version = qEnvironmentVariableIntValue("TERMINAL_TEST_SERVER_VERSION", &ok);
    return ok ? version : 3;
}

// A Firebird 4 server opens its files alone (SuperServer); and an embedded
// engine of another version than the server's (a Debian 13 test build's
// against a Firebird 3 server) makes files the server cannot open.
bool TestDb::serverOnly() {
    return serverAvailable() && (serverVersion() >= 4 || data::clientMajorVersion() != serverVersion());
}

} // namespace testsupport
