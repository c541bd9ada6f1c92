#pragma once

// The common ground of the screen tests: a settings folder of the test's own,
// the dialog recorder, a fresh database, the terminal whose connection points
// at it, and the login form (TForm1) that owns the screens as their window
// parent.
//
// The members die in the reverse of their order: the screens a fixture
// declares go first, then the login form they belong to, then the terminal,
// then the database.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app/LoginForm.h"
#include "core/Settings.h"
#include "core/Terminal.h"
#include "support/DialogRecorder.h"
#include "support/TestDb.h"

namespace testsupport {

class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(TestDb::Content content = TestDb::Content::SchemaOnly) : db(content) {}

    // What startTerminal does with the boxes the login form showed while it
    // was created: forgets them (with no server.txt written it complains of
    // the missing file), or keeps them for the fixture to check.
    enum class LoginBoxes { Forget, Keep };

    // Writes a file of the settings folder (bare name, e.g. "server.txt")
    // for the login form to read when startTerminal creates it.
    void writeSetting(const QString& bareName, const QString& text) {
        ASSERT_TRUE(settings.isValid());
        QFile file(QDir(settings.path()).filePath(bareName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Makes the settings folder the terminal's, creates the login form on it,
    // points the terminal's connection at the test database and leaves the
    // user and slip path of the settings file as a login would. Call it
    // through ASSERT_NO_FATAL_FAILURE so that a failure stops the set-up.
    void startTerminal(LoginBoxes boxes = LoginBoxes::Forget) {
        ASSERT_TRUE(settings.isValid());
        core::setSettingsDir(settings.path());
        login = std::make_unique<TForm1>(terminal);
        db.configure(terminal.connection());
        terminal.setUserName(login->Edit1->text());
        terminal.setSlipPath(login->Edit2->text());
        if (boxes == LoginBoxes::Forget)
            dialogs.clear();
    }

    // A new screen F on the login form, held by `holder`, shown and made the
    // active window as a user's opening does.
    template <class F, class... A>
    F& showScreen(std::unique_ptr<F>& holder, A&&... args) {
        holder = std::make_unique<F>(terminal, login.get(), std::forward<A>(args)...);
        return activate(*holder);
    }

    // Shows a screen made by the fixture and waits until it is the active window.
    template <class F>
    static F& activate(F& screen) {
        screen.show();
        screen.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
        return screen;
    }

    QTemporaryDir settings;
    DialogRecorder dialogs;
    TestDb db;
    core::Terminal terminal;
    std::unique_ptr<TForm1> login;
};

} // namespace testsupport
