// Settings files as the store prepares them by hand and as the terminal
// writes them back, and the protection of the password line.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/SecretBox.h"
#include "app/Settings.h"
#include "toolkit/Errors.h"

namespace {

// Each test runs against a temporary folder of its own: SetUp names it as the settings folder,
// files are put there byte by byte, and the checks cover both what the loaders return and what
// saving leaves on disk. The key that protects the password lies in the same folder, so a test can
// delete it or try one from another folder. The database account test also changes the process
// environment, which outlives the fixture, so it restores that itself.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { app::setSettingsDir(dir.path()); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir.path()).filePath(name));
        // A failed assertion here leaves only this helper, and the calling test runs on. The file
        // is opened without text mode, so CR and LF reach the disk exactly as given, and an
        // existing file is replaced.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

struct LinesCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class LineEndingsTest : public SettingsTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(LineEndingsTest, ReadsEveryLineEnding) {
    write("server.txt", GetParam().bytes);
    EXPECT_EQ(app::readSettingsLines("server.txt"), GetParam().lines);
}

// A line ending closes a line and does not open another: in EmptyLinesCount three endings give
// three lines, the last one empty. Text after the last ending still counts, as the "d" in Mixed
// shows.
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
    write("uzak.txt", "h\nu\np\nd\ns\nextra 6\nextra 7\n");
    EXPECT_EQ(app::ConnectionFile::load("uzak.txt"), (QStringList{"h", "u", "p", "d", "s"}));

    // Saving over the seven-line file must replace it whole, so the two extra lines go. The third
    // value, the password, is written protected, and the load below must give back "p".
    app::ConnectionFile::save("uzak.txt", {"h", "u", "p", "d", "s"});
    QFile f(QDir(dir.path()).filePath("uzak.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_FALSE(bytes.contains("extra"));
    EXPECT_TRUE(bytes.startsWith("h\r\nu\r\n{sodium}"));
    EXPECT_TRUE(bytes.endsWith("\r\nd\r\ns\r\n"));
    EXPECT_EQ(app::ConnectionFile::load("uzak.txt"), (QStringList{"h", "u", "p", "d", "s"}));
}

TEST_F(SettingsTest, MissingFileIsAFileError) {
    EXPECT_THROW(app::readSettingsLines("server.txt"), tk::FileError);
}

TEST_F(SettingsTest, ProtectedSecretsRoundTripUnderAnOwnerOnlyKey) {
    app::SecretBox box(dir.path());
    const QString stored = box.protect(QStringLiteral("Ş1ğ"));
    EXPECT_TRUE(app::SecretBox::isProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Ş1ğ")));
    EXPECT_NE(stored, box.protect(QStringLiteral("Ş1ğ"))) << "a fresh nonce each time";
    EXPECT_EQ(box.reveal(stored), QStringLiteral("Ş1ğ"));
    // Text without the protection mark comes back as it is, so a password typed by hand into a
    // file still works.
    EXPECT_EQ(box.reveal(QStringLiteral("plain")), QStringLiteral("plain"));

    const QFileInfo key(QDir(dir.path()).filePath("terminal.key"));
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Damaged text, or another folder's key, does not open.
    EXPECT_THROW(box.reveal(stored.left(stored.size() - 4) + "AAAA"), tk::FileError);
    QTemporaryDir other;
    // Gives the other folder a key of its own first, so the next line tests a wrong key and not a
    // missing one.
    app::SecretBox(other.path()).protect(QStringLiteral("x"));
    EXPECT_THROW(app::SecretBox(other.path()).reveal(stored), tk::FileError);
}

TEST_F(SettingsTest, LostKeyLeavesThePasswordEmptyButLoadsTheRest) {
    app::ConnectionFile::save("server.txt", {"", "ADMIN", "1234", "/db.fdb", "COM1:"});
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath("terminal.key")));
    QString problem;
    // Only the third value is lost. The load does not throw, the other four keep their places, and
    // the reason arrives through the second argument.
    EXPECT_EQ(app::ConnectionFile::load("server.txt", &problem), (QStringList{"", "ADMIN", "", "/db.fdb", "COM1:"}));
    EXPECT_FALSE(problem.isEmpty());
}

TEST_F(SettingsTest, DatabaseAccountFromFileThenEnvironment) {
    // The test run itself may attach with these; put them back afterwards.
    struct Restore {
        QByteArray user = qgetenv("ISC_USER"), password = qgetenv("ISC_PASSWORD");
        // qgetenv returns an empty array for both an unset and an empty variable; these flags tell
        // them apart, so an unset one is unset again.
        bool hadUser = qEnvironmentVariableIsSet("ISC_USER"), hadPassword = qEnvironmentVariableIsSet("ISC_PASSWORD");
        ~Restore() {
            hadUser ? qputenv("ISC_USER", user) : qunsetenv("ISC_USER");
            hadPassword ? qputenv("ISC_PASSWORD", password) : qunsetenv("ISC_PASSWORD");
        }
    } restore;
    // Both must be gone before the first load, or the values of the test run would hide the
    // built-in defaults.
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    EXPECT_EQ(app::DatabaseAccount::load().user, QStringLiteral("sysdba"));
    EXPECT_EQ(app::DatabaseAccount::load().password, QStringLiteral("plumbrake"));

    // Protected with this folder's key, so the account loader has to reveal it to return the plain
    // text.
    const QString secret = app::SecretBox(dir.path()).protect("s3cret");
    write("veritabani.ini", ("[General]\nuser=STORE\npassword=" + secret + "\n").toUtf8());
    EXPECT_EQ(app::DatabaseAccount::load().user, QStringLiteral("STORE"));
    EXPECT_EQ(app::DatabaseAccount::load().password, QStringLiteral("s3cret"));

    // The file is still in place, so these checks show that the environment wins over it.
    qputenv("ISC_USER", "ENVUSER");
    qputenv("ISC_PASSWORD", "envpw");
    EXPECT_EQ(app::DatabaseAccount::load().user, QStringLiteral("ENVUSER"));
    EXPECT_EQ(app::DatabaseAccount::load().password, QStringLiteral("envpw"));
}

} // namespace
