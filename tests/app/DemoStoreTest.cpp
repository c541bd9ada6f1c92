// The demo store that "--demo" makes in the user's configuration folder: made
// by the program from the installed scripts, logged into as the README says,
// and never made again over what the user did in it.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/DemoStore.h"
#include "app/LoginForm.h"
#include "core/SecretBox.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "support/DialogRecorder.h"
#include "support/Gui.h"
#include "support/TestDb.h"

using testsupport::TestDb;

namespace {

// Checks the making of a demo store from its option down to a working login. The fixture points
// XDG_CONFIG_HOME at a temporary folder, so the folder that app::demoDirFromArguments picks by
// default must equal the fixture's demoDir(). Then app::prepareDemoStore fills that folder, and
// the tests look at the outcome from outside: file listings, raw bytes, the settings loader, the
// login form and plain SQL. Calling it again on the same folder, after changes or after a failure,
// shows what is kept and what is made anew.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one, so an empty result alone does
    // not prove that the file exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesUnder(const QString& dir) {
    QStringList out;
    // A folder that does not exist gives an empty list too, so the checks for "no files" hold
    // whether or not the folder itself was made.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting lets the result be compared with a fixed list.
    out.sort();
    return out;
}

class DemoStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        // The settings folder is state of the whole process, and a test here points it into the
        // temporary folder that goes away with the fixture.
        core::setSettingsDir(QString());
    }
    QString demoDir() const { return QDir(config.path()).filePath(QStringLiteral("store-terminal/demo")); }

    QTemporaryDir config;
    QByteArray savedConfigHome;
};

TEST_F(DemoStore, TheOptionNamesTheFolder) {
    const QString program = QStringLiteral("store-terminal");
    EXPECT_EQ(app::demoDirFromArguments({program, QStringLiteral("--demo")}), demoDir());
    // A value after the equals sign is taken as the folder, and another option standing before it
    // does not get in the way.
    EXPECT_EQ(app::demoDirFromArguments({program, QStringLiteral("--regional=tr"), QStringLiteral("--demo=/x/y")}),
              QStringLiteral("/x/y"));
    EXPECT_EQ(app::demoDirFromArguments({program}), QString());
    EXPECT_EQ(app::demoDirFromArguments({QStringLiteral("--demo")}), QString()) << "the program's own name";
}

TEST_F(DemoStore, FirstUseMakesAStoreToLogInto) {
    const QString settings = app::prepareDemoStore(app::demoDirFromArguments({QString(), QStringLiteral("--demo")}));
    EXPECT_EQ(settings, QDir(demoDir()).filePath(QStringLiteral("settings")));
    // The list is exact, so a stray file fails it as well as a missing one. "slip.txt" is not
    // there yet, although the settings below already name it.
    EXPECT_EQ(filesUnder(demoDir()),
              (QStringList{QStringLiteral("settings/firma.txt"), QStringLiteral("settings/prntr.txt"),
                           QStringLiteral("settings/server.txt"), QStringLiteral("settings/terminal.key"),
                           QStringLiteral("settings/uzak.txt"), QStringLiteral("store.fdb")}));

    core::setSettingsDir(settings);
    const QString database = QDir(demoDir()).filePath(QStringLiteral("store.fdb"));
    // The order is that of the lines in the settings file: server, user name, password, database
    // path, where the slip goes.
    const QStringList expected = {QString(), QStringLiteral("ADMIN"), QStringLiteral("1234"), database,
                                  QDir(demoDir()).filePath(QStringLiteral("slip.txt"))};
    EXPECT_EQ(core::ConnectionFile::load(QStringLiteral("server.txt")), expected);
    EXPECT_EQ(core::ConnectionFile::load(QStringLiteral("uzak.txt")), expected);
    EXPECT_FALSE(readBytes(QDir(settings).filePath(QStringLiteral("server.txt"))).contains("1234"))
        << "the password is kept protected on disk";
    // That the file exists is already shown by the listing above; here only its emptiness counts.
    EXPECT_EQ(readBytes(QDir(settings).filePath(QStringLiteral("prntr.txt"))), QByteArray())
        << "no printer: the slip goes to the file";
    EXPECT_TRUE(readBytes(QDir(settings).filePath(QStringLiteral("firma.txt"))).startsWith("DEMO MARKET\r\n"));

    // The login the README promises, through the login form.
    testsupport::DialogRecorder dialogs;
    core::Terminal terminal;
    TForm1 form(terminal);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("1234"));
    // Nothing is typed: the form has filled both boxes from the new settings, and Enter in the
    // password box alone starts the login.
    testsupport::pressEnter(form.Edit4);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(form.inMenu());
}

TEST_F(DemoStore, LaterStartsKeepWhatIsThere) {
    const QString settings = app::prepareDemoStore(demoDir());
    const QString database = QDir(demoDir()).filePath(QStringLiteral("store.fdb"));
    {
        data::Connection conn;
        conn.setDatabaseName(database);
        conn.setUserName(TestDb::user());
        conn.setKeepAttachedSeconds(0);
        // This stands for a user's own change. A database made again from the scripts would hold
        // 1234 once more, so reading 9999 at the end proves it was left alone.
        conn.executeImmediate(QStringLiteral("update kul set kulsifre = ? where kulad = ?"),
                              {QStringLiteral("9999"), QStringLiteral("ADMIN")});
        conn.disconnect();
    }
    QFile firm(QDir(settings).filePath(QStringLiteral("firma.txt")));
    ASSERT_TRUE(firm.open(QIODevice::WriteOnly | QIODevice::Truncate));
    firm.write("MY SHOP\r\n");
    firm.close();
    // Only this file goes while its neighbours stay, which shows that each settings file is judged
    // by itself and not the folder as a whole.
    QFile::remove(QDir(settings).filePath(QStringLiteral("uzak.txt")));
    const QByteArray server = readBytes(QDir(settings).filePath(QStringLiteral("server.txt")));

    EXPECT_EQ(app::prepareDemoStore(demoDir()), settings);
    EXPECT_EQ(readBytes(firm.fileName()), "MY SHOP\r\n");
    EXPECT_EQ(readBytes(QDir(settings).filePath(QStringLiteral("server.txt"))), server);
    EXPECT_TRUE(QFile::exists(QDir(settings).filePath(QStringLiteral("uzak.txt")))) << "a missing file is made again";
    data::Connection conn;
    conn.setDatabaseName(database);
    conn.setUserName(TestDb::user());
    data::Query q(conn);
    q.setSql(QStringLiteral("select kulsifre from kul where kulad = 'ADMIN'"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("9999")) << "the database was not made again";
}

// A store whose scripts are missing or refused leaves no database behind, so
// the next start makes it whole instead of opening half of one.
TEST_F(DemoStore, AFailedStartLeavesNoDatabase) {
    // The first try finds an empty scripts folder and fails with the program's own error; the
    // second finds scripts that the database refuses and fails with a DatabaseError.
    QTemporaryDir scripts;
    ASSERT_TRUE(scripts.isValid());
    EXPECT_THROW(app::prepareDemoStore(demoDir(), scripts.path()), tk::AppError);
    EXPECT_EQ(filesUnder(demoDir()), QStringList());

    for (const char* name : {"schema.sql", "journal.sql", "demo.sql"}) {
        QFile f(QDir(scripts.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Wrapping one side in std::string compares the characters; two plain char pointers would
        // be compared by address.
        f.write(name == std::string("demo.sql") ? "insert into nosuch values (1);\n" : "create table t (a int);\n");
    }
    EXPECT_THROW(app::prepareDemoStore(demoDir(), scripts.path()), data::DatabaseError);
    // The list covers the settings files too, so a failed start leaves those unwritten as well as
    // the database.
    EXPECT_EQ(filesUnder(demoDir()), QStringList());

    // The same folder is used a third time, so remains of the two failures that got in the way
    // would show here.
    EXPECT_NO_THROW(app::prepareDemoStore(demoDir(), QStringLiteral(TERMINAL_DB_DIR)));
    EXPECT_TRUE(QFile::exists(QDir(demoDir()).filePath(QStringLiteral("store.fdb"))));
}

} // namespace
