#pragma once

// Fresh store databases for tests, built from the project's own db/ scripts.
// A template is built once per test program with isql-fb and copied for each
// database a test asks for, so every test starts from the same rows.

#include <QString>

#include <initializer_list>

#include "data/Database.h"

namespace testsupport {

class TestDb {
public:
    enum class Content { SchemaOnly, Demo };
    // A new database file in a temporary folder removed with the object.
    explicit TestDb(Content content = Content::SchemaOnly);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const QString& path() const { return path_; }
    const QString& folder() const { return folder_; }

    // Points `conn` at this database: the embedded engine, or the loopback
    // server when `viaServer` or when the server alone can open it
    // (serverOnly(); requires serverAvailable()).
    void configure(data::Connection& conn, bool viaServer = false) const;

    // Runs statements on an attachment of its own and commits (setup and
    // checks that must not share the screen's transaction).
    void exec(const QString& sql, const std::vector<QVariant>& values = {}) const;
    // Makes every commit whose transaction wrote to one of `tables` take the
    // server about 2.5 s while that table is in slow_commits: with a relay
    // that drops answers slower than that, the answer of such a commit is
    // lost while the server keeps it.
    void addSlowCommits(std::initializer_list<const char*> tables) const;
    // First column of the first row as text ("" when no row), on its own attachment.
    QString scalar(const QString& sql, const std::vector<QVariant>& values = {}) const;

    // Runs an isql script on this database (its own attachment, as SYSDBA),
    // once every other attachment of this process to it is closed.
    void runIsql(const QString& script) const;
    // Whether every commit waits for the disk, as on a store's server (the
    // templates are made without).
    void setForcedWrites(bool on) const;
    // The db/ folder the databases are built from.
    static QString scriptsDir();

    // The plan the server chooses for `select` on this database, as isql
    // prints it ("PLAN ..." lines), with :NAME placeholders prepared as
    // parameters: whether a lookup is served by an index.
    QString plan(const QString& select) const;

    // The database user the tests attach as, and its password (the same
    // defaults the terminal uses).
    static QString user();
    static QString password();

    // The Firebird server that the test command starts on 127.0.0.1, as
    // "host/port" (env TERMINAL_TEST_SERVER); empty when none was started.
    static QString serverAddress();
    static bool serverAvailable() { return !serverAddress().isEmpty(); }
    // The test server's major version (env TERMINAL_TEST_SERVER_VERSION, 3
    // when unset).
    static int serverVersion();
    // True when this process's embedded engine cannot share the test
    // server's files (a Firebird 4 server keeps them to itself; an engine of
    // another version makes or opens another on-disk structure): databases
    // are then made, filled and checked through the server, and every
    // connection goes there.
    static bool serverOnly();

private:
    QString folder_;
    QString path_;
};

} // namespace testsupport
