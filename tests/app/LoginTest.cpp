// The login form driven as the store staff use it: keys typed into the boxes,
// Enter pressed, the server chosen in the drop-down list, against a real
// database and real settings files.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "LinkProxy.h"
#include "core/SecretBox.h"
#include "core/Settings.h"
#include "app/LoginForm.h"
#include "support/DialogRecorder.h"
#include "support/Gui.h"
#include "support/TestDb.h"
#include "toolkit/Application.h"

using testsupport::DialogRecorder;
using testsupport::TestDb;

namespace {

// Runs whole login attempts through TForm1 and checks what each leaves behind: the boxes shown,
// the state of the form, the connection and the settings files. A test first writes "server.txt",
// because the form loads it while opening, then calls openForm() and login(). "uzak.txt" is read
// only when a remote attempt runs, and its values then replace what was typed. The recorder
// gathers the boxes of all attempts in a test, so tests clear it before they count those of the
// next one.
const QString NoConnection = QStringLiteral("Sunucu Bağlantınız YOK..\n\rAğ ayarlarınızı kontrol edin");
const QString NoSuchUser = QStringLiteral("Bu isimde bir kullanıcı yok..");
const QString WrongPassword = QStringLiteral("Yanlış Şifre..");

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
    // calling test is marked failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.isValid());
        core::setSettingsDir(settings.path());
        db.exec(QStringLiteral("delete from kul"));
        db.exec(QStringLiteral("insert into kul (kulad, kulsifre) values ('ADMIN', '1234')"));
        db.exec(QStringLiteral("insert into kul (kulad, kulsifre) values ('AYSE', 'Ab9')"));
        // A null password, as opposed to a wrong one: the tests on BOS show that it matches an
        // empty box and nothing typed.
        db.exec(QStringLiteral("insert into kul (kulad, kulsifre) values ('BOS', null)"));
    }

    // The five settings lines for this test's database.
    QByteArray settingsFor(const QString& user, const QString& password, const QString& dbPath = {}) const {
        const QString host = viaServer ? TestDb::serverAddress() : QString();
        const QString path = dbPath.isEmpty() ? db.path() : dbPath;
        // All four values go in with one arg() call, so a % in a value is not taken for a place
        // marker. The password is written in the clear; the program reads it so and protects it
        // when it saves.
        return QStringLiteral("%1\r\n%2\r\n%3\r\n%4\r\nCOM1:\r\n").arg(host, user, password, path).toUtf8();
    }

    QString file(const QString& name) const { return QDir(settings.path()).filePath(name); }

    std::unique_ptr<TForm1> openForm() {
        auto form = std::make_unique<TForm1>(terminal);
        form->show();
        form->activateWindow();
        // EXPECT and not ASSERT, because this function returns a value. The window has to be
        // active for the focus checks and the typed keys to mean anything.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    static void login(TForm1& form, const QString& user, const QString& password) {
        // The boxes may hold what the settings loaded, and typed text would be added to it. The
        // first Enter only moves on to the password box; the second starts the attempt.
        form.Edit1->clear();
        form.Edit4->clear();
        testsupport::typeText(form.Edit1, user);
        testsupport::pressEnter(form.Edit1);
        testsupport::typeText(form.Edit4, password);
        testsupport::pressEnter(form.Edit4);
    }

    static void chooseServer(TForm1& form, const QString& which) {
        // The entry is found by its text, "Yerel" for the local server and "Uzak" for the remote
        // one, so the order of the list does not matter.
        form.cb1->setItemIndex(form.cb1->findText(which));
    }

    static void expectLoginState(TForm1& form) {
        EXPECT_FALSE(form.inMenu());
        EXPECT_TRUE(form.Edit1->isVisible());
        EXPECT_TRUE(form.Edit4->isVisible());
        EXPECT_TRUE(form.Button6->isVisible());
        // A successful login changes this caption to "Sisteme Girildi:", so the old text shows
        // that the form did not get halfway into the menu.
        EXPECT_EQ(form.Label1->caption(), QStringLiteral("Kullanıcı Adı:"));
    }

    // settingsFor() reads this when it is called, so a test that wants the server sets it before
    // writing its settings.
    bool viaServer = false;
    QTemporaryDir settings;
    TestDb db{TestDb::Content::SchemaOnly};
    // The forms are built on this terminal. They are locals of the test bodies, so they are
    // destroyed before it and before the database.
    core::Terminal terminal;
    DialogRecorder dialogs;
};

TEST_F(LoginTest, SuccessfulLocalLoginShowsTheMenuAndRemembersTheLogin) {
    // The stored password is deliberately not the right one: the form shows it at the start
    // without checking it, and the login below has to replace it.
    writeBytes(file("server.txt"), settingsFor("ADMIN", "old"));
    auto form = openForm();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("old"));
    EXPECT_EQ(form->Edit4->displayText(), QStringLiteral("***")) << "the password box echoes *";

    // The steps of login() are written out here so that the focus can be checked between the two
    // boxes.
    form->Edit1->clear();
    testsupport::typeText(form->Edit1, "AYSE");
    testsupport::pressEnter(form->Edit1);
    EXPECT_TRUE(form->Edit4->hasFocus()) << "Enter in the user box moves to the password box";
    form->Edit4->clear();
    testsupport::typeText(form->Edit4, "Ab9");
    testsupport::pressEnter(form->Edit4);

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    ASSERT_TRUE(form->inMenu());
    for (tk::Button* b : {form->Button1, form->Button2, form->Button3, form->Button4, form->Button5, form->Button7})
        EXPECT_TRUE(b->isVisible()) << b->caption().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{form->Button6, form->Edit1, form->Edit4, form->Label2, form->cb1})
        EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(form->Label1->caption(), QStringLiteral("Sisteme Girildi:"));
    EXPECT_EQ(form->Label5->caption(), QStringLiteral("AYSE"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("AYSE"));
    EXPECT_FALSE(form->ibc1.connected()) << "the menu shows with the connection closed";
    // What the screens of the menu are handed.
    EXPECT_EQ(terminal.userName(), QStringLiteral("AYSE"));
    EXPECT_EQ(terminal.menuUser(), QStringLiteral("AYSE"));
    EXPECT_EQ(terminal.slipPath(), QStringLiteral("COM1:"));

    // Exactly five CR LF lines, the password not in the clear.
    const QByteArray saved = readBytes(file("server.txt"));
    // Splitting at the line feeds gives one part more than there are lines: five ended lines make
    // five parts and an empty sixth. A missing last line end or an extra line changes the count.
    const QList<QByteArray> lines = saved.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(saved.endsWith("COM1:\r\n"));
    EXPECT_EQ(saved.count("\r\n"), 5);
    EXPECT_EQ(lines[1], "AYSE\r");
    EXPECT_TRUE(lines[2].startsWith(core::SecretBox::mark().toUtf8()));
    EXPECT_FALSE(saved.contains("Ab9"));

    // The next start shows the same user name and password.
    form.reset();
    // The first form is gone by now, so the values can only have come from the saved file, with
    // the protected password opened again.
    auto next = openForm();
    EXPECT_EQ(next->Edit1->text(), QStringLiteral("AYSE"));
    EXPECT_EQ(next->Edit4->text(), QStringLiteral("Ab9"));
}

// One refused attempt: what is typed, and the box it must bring up.
struct RefusedLogin {
    const char* name;
    QString user;
    QString password;
    QString message;   // empty: no box at all
};

class RefusedLoginTest : public LoginTest, public ::testing::WithParamInterface<RefusedLogin> {};

TEST_P(RefusedLoginTest, StaysOnTheLoginForm) {
    const RefusedLogin& c = GetParam();
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234"));
    // The file holds the password in the clear, while a save would protect it. So even a save of
    // the very same values would change the bytes and be noticed.
    const QByteArray before = readBytes(file("server.txt"));
    auto form = openForm();
    login(*form, c.user, c.password);

    if (c.message.isEmpty())
        EXPECT_TRUE(dialogs.texts().isEmpty());
    else
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
    expectLoginState(*form);
    EXPECT_FALSE(form->ibc1.connected()) << "every attempt ends disconnected";
    EXPECT_EQ(readBytes(file("server.txt")), before) << "a refused login writes nothing";
}

// The blank case matters because an SQL comparison pads the shorter text, making 'Ab9 ' equal to
// 'Ab9'; the login has to tell them apart, and upper from lower case too. The lambda turns the
// name field into part of the test's name, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLoginTest,
    ::testing::Values(RefusedLogin{"UnknownUser", "VELI", "1234", NoSuchUser},
                      RefusedLogin{"WrongPassword", "ADMIN", "4321", WrongPassword},
                      RefusedLogin{"PasswordDiffersInCaseOnly", "AYSE", "ab9", WrongPassword},
                      RefusedLogin{"PasswordWithTrailingBlank", "AYSE", "Ab9 ", WrongPassword},
                      RefusedLogin{"TypedPasswordAgainstEmptyStored", "BOS", "x", WrongPassword},
                      RefusedLogin{"EmptyUserName", "", "1234", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginTest, EmptyStoredPasswordAcceptsAnEmptyBox) {
    writeBytes(file("server.txt"), settingsFor("BOS", ""));
    auto form = openForm();
    // The stored password of BOS is null, not an empty text, and both count as equal to an empty
    // box.
    login(*form, "BOS", "");
    EXPECT_TRUE(form->inMenu());
}

TEST_F(LoginTest, TheLastOfSeveralRowsWithTheNameDecides) {
    // A second row for AYSE, beside the one with 'Ab9' from SetUp. The name is not unique in the
    // table, and the row read last wins: 'Ab9' is now refused and 'Yeni' accepted.
    db.exec(QStringLiteral("insert into kul (kulad, kulsifre) values ('AYSE', 'Yeni')"));
    writeBytes(file("server.txt"), settingsFor("AYSE", ""));
    auto form = openForm();
    login(*form, "AYSE", "Ab9");
    EXPECT_EQ(dialogs.texts(), QStringList{WrongPassword});
    dialogs.clear();
    login(*form, "AYSE", "Yeni");
    EXPECT_TRUE(form->inMenu());
}

TEST_F(LoginTest, UnreachableDatabaseShowsTheNetworkMessage) {
    // Only the file is missing; its folder exists. A local path that cannot be opened gives the
    // same message as a network that is down.
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234", db.folder() + "/no-such.fdb"));
    auto form = openForm();
    login(*form, "ADMIN", "1234");
    EXPECT_EQ(dialogs.texts(), QStringList{NoConnection});
    EXPECT_FALSE(dialogs.texts().join("").contains("no-such")) << "the path stays off the screen";
    expectLoginState(*form);
    EXPECT_FALSE(form->ibc1.connected());
}

TEST_F(LoginTest, RemoteLoginUsesTheStoredRemoteValues) {
    // The local file names a database that does not exist, so the login can succeed only if the
    // path really came from "uzak.txt".
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234", db.folder() + "/local-is-elsewhere.fdb"));
    writeBytes(file("uzak.txt"), settingsFor("AYSE", "Ab9"));
    const QByteArray local = readBytes(file("server.txt"));
    auto form = openForm();
    chooseServer(*form, "Uzak");
    login(*form, "VELI", "typed");   // replaced by the values of uzak.txt

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    ASSERT_TRUE(form->inMenu());
    EXPECT_EQ(form->Label5->caption(), QStringLiteral("AYSE"));
    EXPECT_EQ(readBytes(file("server.txt")), local) << "a remote login leaves server.txt alone";
    // Read through the loader, which gives the plain password back whether the file holds it
    // protected or in the clear.
    const QStringList remote = core::ConnectionFile::load("uzak.txt");
    EXPECT_EQ(remote, (QStringList{viaServer ? TestDb::serverAddress() : QString(), "AYSE", "Ab9", db.path(), "COM1:"}));
}

TEST_F(LoginTest, LocalLoginAfterAFailedRemoteOneUsesTheRemoteValues) {
    // This path leads nowhere. If the local attempt below went back to it, the connection would
    // fail.
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234", db.folder() + "/old.fdb"));
    // The remote file names this database but a user that does not exist.
    writeBytes(file("uzak.txt"), settingsFor("NOONE", "1"));
    auto form = openForm();
    chooseServer(*form, "Uzak");
    // Nothing is typed, as the remote attempt brings its own user, NOONE. It gets as far as the
    // user lookup, which proves that the path from "uzak.txt" worked.
    testsupport::click(form->Button6);
    EXPECT_EQ(dialogs.texts(), QStringList{NoSuchUser});
    dialogs.clear();

    // Going back to the local server does not reload "server.txt": the form keeps the path that
    // the remote attempt put there. The login therefore succeeds, and saving it replaces "old.fdb"
    // in the local file with that path.
    chooseServer(*form, "Yerel");
    login(*form, "ADMIN", "1234");
    ASSERT_TRUE(form->inMenu()) << dialogs.texts().join('|').toStdString();
    const QStringList local = core::ConnectionFile::load("server.txt");
    EXPECT_EQ(local.value(1), QStringLiteral("ADMIN"));
    EXPECT_EQ(local.value(3), db.path()) << "the database path the remote attempt loaded";
}

TEST_F(LoginTest, MissingLocalSettingsStillOpenTheForm) {
    // No settings file was written at all, so opening the form brings up one error but still gives
    // a usable window.
    auto form = openForm();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].contains("server.txt"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ADMIN")) << "design text kept";
    dialogs.clear();

    // The name and password are right, yet the attempt stops with a second error before
    // connecting, because they do not make up for the missing file.
    login(*form, "ADMIN", "1234");
    ASSERT_EQ(dialogs.errors().size(), 1) << "no settings list line, no connection";
    EXPECT_FALSE(form->ibc1.connected());
    expectLoginState(*form);
}

TEST_F(LoginTest, ShortRemoteSettingsStopTheAttemptKeepingWhatWasRead) {
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234"));
    // Two lines of the five, ended by a bare line feed. Both are still read: the first lands in
    // Edit5 and the second in Edit1 before the missing third stops the attempt.
    writeBytes(file("uzak.txt"), "10.0.0.9\nAYSE\n");
    auto form = openForm();
    chooseServer(*form, "Uzak");
    testsupport::click(form->Button6);
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].contains("uzak.txt"));
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("AYSE"));
    EXPECT_FALSE(form->ibc1.connected());
    expectLoginState(*form);
}

TEST_F(LoginTest, UnwritableSettingsKeepTheLoginForm) {
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234"));
    auto form = openForm();
    // A folder where the file should be: no user, root included, can write it.
    ASSERT_TRUE(QFile::remove(file("server.txt")));
    // This is done only after the form has opened, since opening needs the real file. The user and
    // password are right, so the save is the one step left to fail, and the menu must not show
    // without it.
    ASSERT_TRUE(QDir(settings.path()).mkdir("server.txt"));
    login(*form, "ADMIN", "1234");
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].contains("yazılamadı"));
    expectLoginState(*form);
}

TEST_F(LoginTest, DatabaseErrorDuringTheLookupIsShownAndTheFormStays) {
    // The database itself still opens, so the failure comes from the query on the user table and
    // not from the connection. Each test has its own database, so no other test misses the table.
    db.exec(QStringLiteral("drop table kul"));
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234"));
    auto form = openForm();
    login(*form, "ADMIN", "1234");
    ASSERT_EQ(dialogs.errors().size(), 1);
    // Firebird turns unquoted names into upper case, so its message may not spell the table as the
    // query does.
    EXPECT_TRUE(dialogs.errors()[0].contains("KUL", Qt::CaseInsensitive)) << dialogs.errors()[0].toStdString();
    expectLoginState(*form);
    // The error must end the transaction as well as the connection, or the next attempt would
    // start on top of a half-finished one.
    EXPECT_FALSE(form->ibt1.inTransaction());
    EXPECT_FALSE(form->ibc1.connected()) << "a failed lookup leaves no attachment behind";
}

// A database password in "veritabani.ini" that cannot be opened no longer
// stops the start: an error box names the file and the form opens with the
// local settings loaded.
TEST_F(LoginTest, UnreadableDatabasePasswordShowsAnErrorAndTheFormOpens) {
    writeBytes(file("server.txt"), settingsFor("AYSE", "Ab9"));
    QTemporaryDir other;
    // Protected with the key of another folder, so no key in this test's own settings folder can
    // open it.
    const QString foreign = core::SecretBox(other.path()).protect("s3cret");
    struct Case {
        const char* name;
        bool ownKey;   // a key of this folder exists, but not the one used
    };
    for (const Case c : {Case{"missing key", false}, Case{"different key", true}}) {
        // Each round starts without a key, whatever the round before left in the folder.
        QFile::remove(file("terminal.key"));
        // The protected text is thrown away; the call is made for its side effect of creating a
        // key file in this folder.
        if (c.ownKey)
            core::SecretBox(settings.path()).protect("x");
        writeBytes(file("veritabani.ini"), ("[General]\nuser=sysdba\npassword=" + foreign + "\n").toUtf8());
        dialogs.clear();
        std::unique_ptr<TForm1> form;
        // The form is declared outside the macro because the assignment happens in a block of its
        // own, and the checks below still need the form.
        ASSERT_NO_THROW(form = openForm()) << c.name;
        // Exactly one box: the password in "server.txt" is in the clear, needs no key and so adds
        // no complaint.
        ASSERT_EQ(dialogs.errors().size(), 1) << c.name;
        EXPECT_TRUE(dialogs.errors()[0].contains("\"veritabani.ini\"")) << dialogs.errors()[0].toStdString();
        EXPECT_TRUE(form->isVisible()) << c.name;
        EXPECT_EQ(form->Edit1->text(), QStringLiteral("AYSE")) << c.name << ": the local settings still load";
    }
}

// A key left empty by a crash between creating and writing it: the stored
// password reads as empty (and the box says which file), the right password
// typed in still reaches the menu, and the next start reads it again.
TEST_F(LoginTest, DamagedKeyDoesNotKeepTheRightPasswordFromTheMenu) {
    // The text ends with a line end, so the split gives a sixth, empty part, which mid(0, 5)
    // drops. Saving protects the password, and that creates the key file emptied next.
    core::ConnectionFile::save("server.txt", QString::fromUtf8(settingsFor("ADMIN", "1234")).split("\r\n").mid(0, 5));
    // The order matters: the password has to be protected with a good key first, so that emptying
    // the key makes it unreadable.
    writeBytes(file("terminal.key"), "");
    auto form = openForm();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].contains("\"server.txt\"")) << dialogs.errors()[0].toStdString();
    EXPECT_EQ(form->Edit4->text(), QString());
    dialogs.clear();

    // The typed password is compared with the one in the database, which does not depend on the
    // key. The save that follows has to work although the key file was empty.
    login(*form, "ADMIN", "1234");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    ASSERT_TRUE(form->inMenu());

    form.reset();
    // No box and a filled password box together show that the login left a usable key and a
    // password protected with it.
    auto next = openForm();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(next->Edit4->text(), QStringLiteral("1234"));
}

// An empty "server.txt" exists: both the start and a local login say it has
// 0 lines, not that it could not be read.
TEST_F(LoginTest, EmptyLocalSettingsAreCalledEmptyNotUnreadable) {
    writeBytes(file("server.txt"), "");
    auto form = openForm();
    login(*form, "ADMIN", "1234");
    const QString zeroLines = core::ConnectionFile::shortText("server.txt", 0);
    // One box comes from opening the form and the other from the login, which finds the file just
    // as short. shortText() builds the expected text, so the wording is kept in one place.
    EXPECT_EQ(dialogs.errors(), (QStringList{zeroLines, zeroLines}));
    EXPECT_FALSE(form->ibc1.connected());
    expectLoginState(*form);
}

// Escape does nothing on the login form, before and after the login: it
// neither closes the form nor ends the program.
TEST_F(LoginTest, EscapeNeitherClosesTheFormNorEndsTheProgram) {
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234"));
    auto form = openForm();
    // Escape goes to each kind of control and to the form itself, since a drop-down list or a
    // button may treat the key differently from a text box.
    for (QWidget* w : std::initializer_list<QWidget*>{form->Edit1, form->Edit4, form->Button6, form->cb1, form.get()}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible()) << w->metaObject()->className();
    }
    expectLoginState(*form);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ADMIN"));

    login(*form, "ADMIN", "1234");
    ASSERT_TRUE(form->inMenu());
    // The menu hides the login controls, so its own buttons take the key here.
    for (QWidget* w : std::initializer_list<QWidget*>{form->Button5, form->Button7, form.get()}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible()) << w->metaObject()->className();
    }
    EXPECT_TRUE(form->inMenu());
    // Checked apart from the form's visibility: the program could be told to end while the window
    // still shows.
    EXPECT_FALSE(tk::Application::terminated());
}

// The same login through a Firebird server on the loopback address.
TEST_F(LoginTest, LoginThroughTheServer) {
    if (!TestDb::serverAvailable())
        GTEST_SKIP() << "no test server started (TERMINAL_TEST_SERVER)";
    // Set before settingsFor() runs, so that the first line names the server and the database is
    // not opened as a local file.
    viaServer = true;
    writeBytes(file("server.txt"), settingsFor("ADMIN", "1234"));
    auto form = openForm();
    login(*form, "ADMIN", "1234");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(form->inMenu());
}

// An attempt after a refused one finds out anew whether the server answers,
// and says so in the store's words, not with the client's error text.
TEST_F(LoginTest, ServerGoneBetweenTwoAttemptsIsReportedAsNoConnection) {
    if (!TestDb::serverAvailable())
        GTEST_SKIP() << "no test server started (TERMINAL_TEST_SERVER)";
    // The address has the form host/port. The proxy needs the two apart, and the settings below
    // name the proxy's own port so that the traffic passes through it.
    const QStringList address = TestDb::serverAddress().split(QLatin1Char('/'));
    netsim::LinkProxy proxy(address.value(0).toStdString(), static_cast<std::uint16_t>(address.value(1).toUInt()));
    writeBytes(file("server.txt"), QStringLiteral("127.0.0.1/%1\r\nADMIN\r\n1234\r\n%2\r\nCOM1:\r\n")
                                       .arg(proxy.port())
                                       .arg(db.path())
                                       .toUtf8());
    auto form = openForm();
    // The message about the unknown user shows that this attempt reached the database through the
    // proxy, so the later failure can only come from the cut link.
    login(*form, "NOBODY", "1234");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Bu isimde bir kullanıcı yok..")});

    // New connections are refused before the open ones are dropped; the other way round, a client
    // could connect again in between. After both steps neither an old link nor a new one works.
    proxy.setRefusing(true);
    proxy.dropAll();
    dialogs.clear();
    login(*form, "ADMIN", "1234");
    EXPECT_EQ(dialogs.texts(), QStringList{NoConnection});
    EXPECT_FALSE(form->inMenu());
}

} // namespace
