// Settings files as the store prepares them by hand and as the terminal
// writes them back, and the protection of the password line.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "core/SecretBox.h"
#include "core/Settings.h"
#include "base/Errors.h"

namespace {

// Runs the settings code on real files in a temporary folder that lasts for one test. SetUp makes
// that folder the settings folder, tests put raw bytes there with write, and the core functions
// then read or rewrite them. Protected passwords depend on terminal.key in the same folder, so
// many tests remove, damage or replace that file between saving and loading. A password that
// cannot be opened is expected to come back empty with a problem text naming the file, while the
// other values still load.
class SettingsTest : public ::testing::Test {
protected:
    // The settings folder is shared by the whole process, so it has to be set again for each
    // test's own folder.
    void SetUp() override { core::setSettingsDir(dir.path()); }
    // Replaces the whole file with exactly these bytes; without text mode, the line endings under
    // test stay as given. The file is closed when f goes out of scope, so the bytes are there for
    // the code that reads next.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

struct LinesCase {
    // Becomes part of the generated test's name, so it may hold only letters and digits.
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class LineEndingsTest : public SettingsTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(LineEndingsTest, ReadsEveryLineEnding) {
    write("server.txt", GetParam().bytes);
    EXPECT_EQ(core::readSettingsLines("server.txt"), GetParam().lines);
}

// A line ending closes a line and does not open another: "a\r\nb\r\n" is two lines, and CR LF
// counts as one ending. In the mixed case the last line has no ending and still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEndingsTest,
    ::testing::Values(
        LinesCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        LinesCase{"Lf", "a\nb\n", {"a", "b"}},
        LinesCase{"Cr", "a\rb\r", {"a", "b"}},
        LinesCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        LinesCase{"EmptyLinesCount", "\r\nADMIN\r\n\r\n", {"", "ADMIN", ""}},
        LinesCase{"ValuesTakenWhole", " host \r\n\"quoted\"\r\n", {" host ", "\"quoted\""}},
        LinesCase{"TurkishText", "Çarşı\r\nŞİFRE\r\n", {"Çarşı", "ŞİFRE"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ConnectionFileReadsFiveLinesAndWritesFiveCrLfLines) {
    // The password line is plain text here, as in a file prepared by hand, and is loaded
    // unchanged. Lines after the fifth are dropped.
    write("uzak.txt", "h\nu\np\nd\ns\nextra 6\nextra 7\n");
    EXPECT_EQ(core::ConnectionFile::load("uzak.txt"), (QStringList{"h", "u", "p", "d", "s"}));

    core::ConnectionFile::save("uzak.txt", {"h", "u", "p", "d", "s"});
    QFile f(QDir(dir.path()).filePath("uzak.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Exactly five endings show that the longer old file was replaced, not overwritten in part.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_FALSE(bytes.contains("extra"));
    // The third line is the password, the only one of the five stored protected; the prefix marks
    // it so that load knows to open it.
    EXPECT_TRUE(bytes.startsWith("h\r\nu\r\n{sodium}"));
    EXPECT_TRUE(bytes.endsWith("\r\nd\r\ns\r\n"));
    EXPECT_EQ(core::ConnectionFile::load("uzak.txt"), (QStringList{"h", "u", "p", "d", "s"}));
}

TEST_F(SettingsTest, MissingFileIsAFileError) {
    EXPECT_THROW(core::readSettingsLines("server.txt"), tk::FileError);
}

TEST_F(SettingsTest, ProtectedSecretsRoundTripUnderAnOwnerOnlyKey) {
    core::SecretBox box(dir.path());
    // Letters outside ASCII show that the text survives the way through bytes and back.
    const QString stored = box.protect(QStringLiteral("Ş1ğ"));
    EXPECT_TRUE(core::SecretBox::isProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Ş1ğ")));
    EXPECT_NE(stored, box.protect(QStringLiteral("Ş1ğ"))) << "a fresh nonce each time";
    EXPECT_EQ(box.reveal(stored), QStringLiteral("Ş1ğ"));
    // Text without the protection prefix is returned as it is, which lets a password typed into
    // the file by hand work.
    EXPECT_EQ(box.reveal(QStringLiteral("plain")), QStringLiteral("plain"));

    const QFileInfo key(QDir(dir.path()).filePath("terminal.key"));
    // Only the group and other bits are compared; what the owner may do is left open.
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Damaged text, or another folder's key, does not open.
    EXPECT_THROW(box.reveal(stored.left(stored.size() - 4) + "AAAA"), tk::FileError);
    QTemporaryDir other;
    // Called only to create a key in the other folder, so that the next call fails because of a
    // wrong key and not a missing one.
    core::SecretBox(other.path()).protect(QStringLiteral("x"));
    EXPECT_THROW(core::SecretBox(other.path()).reveal(stored), tk::FileError);
}

TEST_F(SettingsTest, LostKeyLeavesThePasswordEmptyButLoadsTheRest) {
    core::ConnectionFile::save("server.txt", {"", "ADMIN", "1234", "/db.fdb", "COM1:"});
    // Saving made the key, so the stored password can no longer be opened once it is gone.
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath("terminal.key")));
    QString problem;
    // With the second argument given, the lost password is reported through it instead of ending
    // the load with an exception.
    EXPECT_EQ(core::ConnectionFile::load("server.txt", &problem), (QStringList{"", "ADMIN", "", "/db.fdb", "COM1:"}));
    EXPECT_TRUE(problem.contains("\"server.txt\"")) << problem.toStdString();
}

// The test run itself may attach with ISC_USER / ISC_PASSWORD; each test
// starts without them and puts them back afterwards.
class DatabaseAccountTest : public SettingsTest {
protected:
    void SetUp() override {
        // The override hides the base version, which must still run to set the settings folder.
        SettingsTest::SetUp();
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
    }
    void TearDown() override {
        // Whether the variable existed is kept apart from its value, because qgetenv returns an
        // empty array both for an unset variable and for an empty one.
        hadUser ? qputenv("ISC_USER", user) : qunsetenv("ISC_USER");
        hadPassword ? qputenv("ISC_PASSWORD", password) : qunsetenv("ISC_PASSWORD");
    }
    // These initializers run when the fixture is constructed, before SetUp clears the variables;
    // reading them any later would save nothing.
    QByteArray user = qgetenv("ISC_USER"), password = qgetenv("ISC_PASSWORD");
    bool hadUser = qEnvironmentVariableIsSet("ISC_USER"), hadPassword = qEnvironmentVariableIsSet("ISC_PASSWORD");
};

TEST_F(DatabaseAccountTest, FromFileThenEnvironment) {
    // With neither file nor environment, the built-in account applies.
    EXPECT_EQ(core::DatabaseAccount::load().user, QStringLiteral("sysdba"));
    EXPECT_EQ(core::DatabaseAccount::load().password, QStringLiteral("plumbrake"));

    // Protecting the text also creates the key in the settings folder, which load needs to open
    // the password line.
    const QString secret = core::SecretBox(dir.path()).protect("s3cret");
    write("veritabani.ini", ("[General]\nuser=STORE\npassword=" + secret + "\n").toUtf8());
    EXPECT_EQ(core::DatabaseAccount::load().user, QStringLiteral("STORE"));
    EXPECT_EQ(core::DatabaseAccount::load().password, QStringLiteral("s3cret"));

    // The file is still there, so this shows that the environment wins over it.
    qputenv("ISC_USER", "ENVUSER");
    qputenv("ISC_PASSWORD", "envpw");
    EXPECT_EQ(core::DatabaseAccount::load().user, QStringLiteral("ENVUSER"));
    EXPECT_EQ(core::DatabaseAccount::load().password, QStringLiteral("envpw"));
}

// Values are taken whole, as on the connection files: nothing an ini parser
// would do to them (split at ",", cut at ";", unquote, unescape) happens.
struct IniCase {
    const char* name;
    QByteArray bytes;
    QString user;
    QString password;
};

class VeritabaniIniTest : public DatabaseAccountTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(VeritabaniIniTest, ReadsUserAndPasswordLinesRaw) {
    write("veritabani.ini", GetParam().bytes);
    QString problem;
    // A fresh load for every case; the account holds defaults for whatever the file does not give.
    const core::DatabaseAccount account = core::DatabaseAccount::load(&problem);
    EXPECT_EQ(account.user, GetParam().user);
    EXPECT_EQ(account.password, GetParam().password);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

// The section header is optional, and a line must begin with the key itself: "# password=no" sets
// nothing. An empty value counts as not given and leaves the default, whereas blanks around a
// value belong to it. The backslashes are doubled only for C++; the first user in that case is a\b
// in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, VeritabaniIniTest,
    ::testing::Values(IniCase{"Comma", "[General]\r\nuser=STORE\r\npassword=a,b\r\n", "STORE", "a,b"},
                      IniCase{"Semicolon", "password=ab;cd\n", "sysdba", "ab;cd"},
                      IniCase{"Quotes", "password=\"q w\"\n", "sysdba", "\"q w\""},
                      IniCase{"Backslashes", "user=a\\b\npassword=x\\ty\\\\\n", "a\\b", "x\\ty\\\\"},
                      IniCase{"BlanksKept", "user= STORE \npassword= pw \n", " STORE ", " pw "},
                      IniCase{"EqualsInValue", "password=a=b\n", "sysdba", "a=b"},
                      IniCase{"EmptyValuesKeepDefaults", "user=\npassword=\n", "sysdba", "plumbrake"},
                      IniCase{"EmptyFile", "", "sysdba", "plumbrake"},
                      IniCase{"OtherLinesIgnored", "[General]\n# password=no\nport=3050\npassword=yes\n", "sysdba",
                              "yes"}),
    [](const auto& info) { return std::string(info.param.name); });

// A protected database password whose key is missing, another folder's, or
// damaged counts as empty; the start goes on and the problem names the file.
TEST_F(DatabaseAccountTest, UnreadableProtectedPasswordIsEmptyAndNamesTheFile) {
    const QString keyPath = QDir(dir.path()).filePath("terminal.key");
    QTemporaryDir other;
    // Protected under the other folder's key, so none of the cases below can open it.
    const QString foreign = core::SecretBox(other.path()).protect("s3cret");
    struct Case {
        const char* name;
        std::function<void()> prepareKey;
    };
    const Case cases[] = {
        {"no key", [&] { QFile::remove(keyPath); }},
        {"another key", [&] { core::SecretBox(dir.path()).protect("x"); }},
        {"empty key", [&] { write("terminal.key", ""); }},
    };
    for (const Case& c : cases) {
        // Each case must start without a key, or one left by the case before would decide the
        // result.
        QFile::remove(keyPath);
        c.prepareKey();
        write("veritabani.ini", ("user=STORE\npassword=" + foreign + "\n").toUtf8());
        QString problem;
        // Declared outside the macro, which wraps its statement in a block of its own.
        core::DatabaseAccount account;
        ASSERT_NO_THROW(account = core::DatabaseAccount::load(&problem)) << c.name;
        EXPECT_EQ(account.user, QStringLiteral("STORE")) << c.name;
        // An unreadable password must not fall back to the built-in one, as an empty line does:
        // that would hide the trouble behind a different account.
        EXPECT_EQ(account.password, QString()) << c.name;
        EXPECT_TRUE(problem.contains("\"veritabani.ini\"")) << c.name << ": " << problem.toStdString();
    }
}

// What a crash between creating the key and writing it leaves behind.
struct DamagedKeyCase {
    const char* name;
    QByteArray key;
};

class DamagedKeyTest : public SettingsTest, public ::testing::WithParamInterface<DamagedKeyCase> {};

TEST_P(DamagedKeyTest, CountsAsLostAndTheNextSaveMakesANewKey) {
    core::ConnectionFile::save("server.txt", {"", "ADMIN", "1234", "/db.fdb", "COM1:"});
    // Overwrites the good key that the save above has just used, so the password on file is lost
    // for good.
    write("terminal.key", GetParam().key);

    QString problem;
    EXPECT_EQ(core::ConnectionFile::load("server.txt", &problem), (QStringList{"", "ADMIN", "", "/db.fdb", "COM1:"}));
    EXPECT_TRUE(problem.contains("\"server.txt\"")) << problem.toStdString();

    // Saving must replace the unusable key instead of failing on it; otherwise the password could
    // never be entered again.
    ASSERT_NO_THROW(core::ConnectionFile::save("server.txt", {"", "ADMIN", "4321", "/db.fdb", "COM1:"}));
    // Cleared so that the final check sees only what the second load reports.
    problem.clear();
    EXPECT_EQ(core::ConnectionFile::load("server.txt", &problem),
              (QStringList{"", "ADMIN", "4321", "/db.fdb", "COM1:"}));
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // A whole key is 32 bytes, whatever the length of the damaged one.
    EXPECT_EQ(QFileInfo(QDir(dir.path()).filePath("terminal.key")).size(), 32);
}

// The lengths are 0, 10 and 33 bytes. A key one byte too long is refused as well, not cut down to
// 32.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedKeyTest,
                         ::testing::Values(DamagedKeyCase{"Empty", ""}, DamagedKeyCase{"Short", "0123456789"},
                                           DamagedKeyCase{"Long", QByteArray(33, 'k')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, KeyIsOwnerOnlyAndWrittenWhole) {
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    const QString keyPath = QDir(dir.path()).filePath("terminal.key");
    // Whatever the process's mask would allow.
    const mode_t oldMask = ::umask(0);
    // With a mask of 0 the system removes no permission bits, so a key closed to others owes that
    // to the code alone.
    const QString stored = core::SecretBox(dir.path()).protect("pw");
    ::umask(oldMask);
    EXPECT_EQ(QFileInfo(keyPath).permissions() & others, QFileDevice::Permissions());
    // The key is the only file expected, since protect returns its text and stores nothing else.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"terminal.key"}) << "no temporary left behind";

    // A key that others can read is closed to them when it is read.
    ASSERT_TRUE(QFile::setPermissions(keyPath, QFileInfo(keyPath).permissions() | QFileDevice::ReadOther |
                                                   QFileDevice::ReadGroup));
    // A new box has to read the key from disk again, and this reading is what should take the
    // added permissions away.
    EXPECT_EQ(core::SecretBox(dir.path()).reveal(stored), QStringLiteral("pw"));
    EXPECT_EQ(QFileInfo(keyPath).permissions() & others, QFileDevice::Permissions());
}

// The error boxes say what is wrong with the file, naming it.
TEST_F(SettingsTest, UnusableFileTextsSayWhatIsWrong) {
    struct Case {
        const char* name;
        const char* bytes;   // nullptr: no file
        QString expected;
    };
    // The expected texts come from the same helpers, so the table checks which text is chosen and
    // which line count it is given, not the wording.
    const Case cases[] = {
        {"missing", nullptr, core::ConnectionFile::missingText("server.txt")},
        {"empty", "", core::ConnectionFile::shortText("server.txt", 0)},
        {"short", "h\r\nu\r\n", core::ConnectionFile::shortText("server.txt", 2)},
    };
    for (const Case& c : cases) {
        QFile::remove(QDir(dir.path()).filePath("server.txt"));
        // An empty string is not a null pointer, so the "empty" case does create a file, of zero
        // bytes.
        if (c.bytes)
            write("server.txt", c.bytes);
        EXPECT_EQ(core::ConnectionFile::unusableText("server.txt"), c.expected) << c.name;
    }
    // Checks the wording itself: a count of zero is written out as a number.
    EXPECT_TRUE(core::ConnectionFile::shortText("server.txt", 0).contains("0 satır"));
}

} // namespace
