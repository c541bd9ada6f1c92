// A database made by the program itself from isql scripts (the demo store
// of an installed terminal is made so, with no isql at hand): it must come
// out as isql makes it from the same scripts.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/Database.h"
#include "support/TestDb.h"

using data::Connection;
using data::DatabaseError;
using testsupport::TestDb;

namespace {

// Builds databases by running isql scripts through Connection::executeScript and checks what they
// hold. The tests reduce a database to a list of strings with contents(), which asks its questions
// through column(), and compare such lists, either with TestDb's demo store or with the same
// database at an earlier moment. ScriptRun names a file in a temporary directory but does not make
// it, so createDatabase() has to come first in a test. The remaining tests cover a script that
// fails halfway, isql commands that are refused, and creating over an existing file.
QString script(const char* name) {
    QFile f(QDir(QStringLiteral(TERMINAL_DB_DIR)).filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

// Joins a row's fields with '|' so that a row is one comparable string, such as "IX_A|A|1". The
// trim is needed because the server pads the names in its system tables with blanks.
QStringList column(Connection& conn, const QString& select) {
    data::Query q(conn);
    q.setSql(select);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).asString().trimmed();
        out << row.join(QLatin1Char('|'));
    }
    q.close();
    return out;
}

// What the scripts make: tables with their row counts, indexes, active
// triggers, generators where the demo left them, the default character set.
QStringList contents(Connection& conn) {
    QStringList out;
    // The flag leaves out the server's own tables. The order matters because the lists are
    // compared position by position.
    for (const QString& table : column(conn, QStringLiteral("select rdb$relation_name from rdb$relations "
                                                            "where rdb$system_flag = 0 order by 1")))
        out << table + QLatin1Char('=') + column(conn, QStringLiteral("select count(*) from ") + table).join(QString());
    // gen_id with a step of 0 reads a generator without advancing it, so taking the contents
    // changes nothing and can be repeated.
    for (const QString& generator : column(conn, QStringLiteral("select rdb$generator_name from rdb$generators "
                                                                "where rdb$system_flag = 0 order by 1")))
        out << generator + QLatin1Char('=') +
                   column(conn, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(generator)).join(QString());
    out << column(conn, QStringLiteral("select rdb$index_name, rdb$relation_name, rdb$unique_flag from rdb$indices "
                                       "where rdb$system_flag = 0 order by 1"));
    out << column(conn, QStringLiteral("select rdb$trigger_name, rdb$trigger_inactive from rdb$triggers "
                                       "where rdb$system_flag = 0 order by 1"));
    out << column(conn, QStringLiteral("select rdb$character_set_name from rdb$database"));
    return out;
}

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        conn.setDatabaseName(QDir(dir.path()).filePath(QStringLiteral("made.fdb")));
        conn.setUserName(TestDb::user());
        conn.setPassword(TestDb::password());
        conn.setKeepAttachedSeconds(0);
    }
    // Declared before conn, so conn is destroyed first and the directory holding its database file
    // is removed after that.
    QTemporaryDir dir;
    Connection conn;
};

TEST_F(ScriptRun, MakesTheDemoStoreAsIsqlDoes) {
    conn.createDatabase();
    conn.executeScript(script("schema.sql"));
    conn.executeScript(script("journal.sql"));
    conn.executeScript(script("demo.sql"));
    EXPECT_FALSE(conn.transaction().inTransaction()) << "the script's work is committed";
    const QStringList made = contents(conn);

    TestDb reference(TestDb::Content::Demo);
    Connection ref;
    reference.configure(ref);
    const QStringList expected = contents(ref);
    // Guards the comparison below: two nearly empty lists would also be equal.
    ASSERT_GT(expected.size(), 30);
    EXPECT_EQ(made, expected);
    // contents() counts rows without looking into them, so one stored value is read by itself.
    EXPECT_EQ(column(conn, QStringLiteral("select kulsifre from kul where kulad = 'ADMIN'")),
              QStringList{QStringLiteral("1234")});
}

// Indexes.sql is run on stores that have some of its indexes already.
TEST_F(ScriptRun, IndexesScriptRunsTwiceOnTheSchema) {
    conn.createDatabase();
    conn.executeScript(script("schema.sql"));
    const QStringList before = contents(conn);
    conn.executeScript(script("indexes.sql"));
    conn.executeScript(script("indexes.sql"));
    // Equality shows two things: the schema already makes the indexes this script names, and a
    // second run adds nothing.
    EXPECT_EQ(contents(conn), before);
}

TEST_F(ScriptRun, StopsAtTheFirstRefusedStatementKeepingWhatWasCommitted) {
    conn.createDatabase();
    // Row 1 is committed and row 2 is still pending when the insert into nosuch throws; row 4 is
    // not reached. Row 1 goes into a table made one statement earlier with no commit written
    // between them, so the script runner has to make a new table usable at once.
    EXPECT_THROW(conn.executeScript(QStringLiteral("create table a (x int);\n"
                                                   "insert into a values (1);\n"
                                                   "commit;\n"
                                                   "insert into a values (2);\n"
                                                   "insert into nosuch values (3);\n"
                                                   "insert into a values (4);\n")),
                 DatabaseError);
    // Drops the pending row 2, which leaves the committed row 1 for the select below.
    conn.transaction().rollback();
    EXPECT_EQ(column(conn, QStringLiteral("select x from a")), QStringList{QStringLiteral("1")});
}

TEST_F(ScriptRun, RefusesIsqlCommandsItCannotFollow) {
    conn.createDatabase();
    EXPECT_THROW(conn.executeScript(QStringLiteral("set list on;\nselect 1 from rdb$database;")), DatabaseError);
    EXPECT_NO_THROW(conn.executeScript(QStringLiteral("set names UTF8;\nSET SQL DIALECT 3;\nselect 1 from rdb$database;")));
}

TEST_F(ScriptRun, CreatingOverAnExistingFileFails) {
    conn.createDatabase();
    // The first connection lets go, so the refusal comes from the file being there and not from
    // its being in use.
    conn.disconnect();
    Connection again;
    again.setDatabaseName(conn.databaseName());
    again.setUserName(TestDb::user());
    EXPECT_THROW(again.createDatabase(), DatabaseError);
    EXPECT_FALSE(again.connected());
}

} // namespace
