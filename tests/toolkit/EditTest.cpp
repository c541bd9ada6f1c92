// Edit boxes as the screens use them: key-press handlers that filter, the
// scanner's Enter, upper-case mode with Turkish letters, focus events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>

#include "support/Gui.h"
#include "support/DialogRecorder.h"
#include "base/Errors.h"
#include "toolkit/Widgets.h"

namespace {

// Types one character as the keyboard does (QTest::keyClicks cannot type
// letters outside Latin-1 such as ı).
void typeChar(QWidget* w, QChar c) {
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
void type(QWidget* w, const QString& text) {
    for (QChar c : text)
        typeChar(w, c);
}

struct EditForm : ::testing::Test {
    tk::Form form{nullptr};
    tk::Edit* edit = new tk::Edit(&form);
    tk::Edit* other = new tk::Edit(&form);
    tk::Button* button = new tk::Button(&form, "OK");
    int buttonClicks = 0;

    void SetUp() override {
        tk::place(other, 0, 30, 80, 21);
        tk::place(button, 0, 60, 60, 22);
        button->onClick = [this] { ++buttonClicks; };
    }
    void activate() {
        form.show();
        testsupport::makeActive(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
    }
};

TEST_F(EditForm, AmountFilterDiscardsKeysAndLetsOthersThrough) {
    // The amount box of the account screen: digits, '.', Backspace, Enter.
    int beeps = 0;
    edit->onKeyPress = [&](QChar& key) {
        if (!(key.isDigit() || key == QLatin1Char('.') || key == QChar(8) || key == QChar(13))) {
            key = QChar();
            ++beeps;
        }
    };
    type(edit, "12a,5.x7");
    EXPECT_EQ(edit->text(), "125.7");
    EXPECT_EQ(beeps, 3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "125.");
}

TEST_F(EditForm, HandlerSeesEnterAndBackspaceAsCharacters) {
    QList<int> seen;
    edit->onKeyPress = [&](QChar& key) { seen << key.unicode(); };
    edit->setText("ab");
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Left);   // not a character: not seen, still moves
    typeChar(edit, QLatin1Char('x'));
    EXPECT_EQ(seen, (QList<int>{13, 13, 8, 'x'}));
    EXPECT_EQ(edit->text(), "xa");
}

TEST_F(EditForm, EnterStaysInTheBoxAndPressesNoButton) {
    activate();
    int enters = 0;
    edit->onKeyPress = [&](QChar& key) {
        if (key == QChar(13))
            ++enters;
    };
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(other, Qt::Key_Return);   // a box without a handler as well
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(EditForm, EnterPressesOnlyTheFocusedButton) {
    activate();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(buttonClicks, 1);
}

TEST_F(EditForm, HandlerMayReplaceTheKey) {
    edit->onKeyPress = [](QChar& key) {
        if (key == QLatin1Char('.'))
            key = QLatin1Char(',');
    };
    type(edit, "1.5");
    EXPECT_EQ(edit->text(), "1,5");
}

TEST_F(EditForm, UpperCaseFollowsTurkishRules) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"iı", "İI"},
        {"çşğüö", "ÇŞĞÜÖ"},
        {"abc 12,5", "ABC 12,5"},
        {"İI", "İI"},
    };
    edit->setUpperCase(true);
    for (const auto& c : cases) {
        edit->clear();
        type(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST_F(EditForm, HandlerSeesTheUpperCaseLetter) {
    edit->setUpperCase(true);
    QString seen;
    edit->onKeyPress = [&](QChar& key) { seen += key; };
    type(edit, "i");
    EXPECT_EQ(seen, QString::fromUtf8("İ"));
}

TEST_F(EditForm, FailingHandlerReportsAndSwallowsItsKey) {
    testsupport::DialogRecorder boxes;
    edit->onKeyPress = [](QChar& key) {
        if (key == QLatin1Char('x'))
            throw tk::ConversionError("\"x\" is not a valid integer");
    };
    type(edit, "1x2");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(boxes.errors(), QStringList{"\"x\" is not a valid integer"});
}

TEST_F(EditForm, EnterAndExitFollowTheFocus) {
    QStringList events;
    edit->onEnter = [&] {
        events << "enter";
        edit->clear();          // the scan boxes empty themselves on entry
        edit->setColor(65535);
    };
    edit->onExit = [&] {
        events << "exit";
        edit->setColor(16777215);
    };
    activate();
    EXPECT_EQ(events, QStringList{"enter"});
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 0));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(events, (QStringList{"enter", "exit"}));
    EXPECT_EQ(edit->color(), 16777215);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(EditForm, AMessageBoxOverTheFormIsNotLeavingTheBox) {
    int enters = 0, exits = 0;
    edit->onEnter = [&] { ++enters; };
    edit->onExit = [&] { ++exits; };
    activate();
    QWidget box;
    box.show();
    testsupport::makeActive(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.close();
    testsupport::makeActive(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
}

// A handler that showed a box moves the focus and then writes a status that
// entering the box would empty. A real window system gives the form back its
// activation only after the handler has run on: the box is entered all the
// same in the handler's order, and not once more when the activation comes,
// so that the status stays.
TEST_F(EditForm, FocusMovedWhileAMessageBoxHoldsTheActivationEntersTheBoxAtOnce) {
    QStringList events;
    QString status;
    edit->onEnter = [&] {
        events << "enter edit";
        status.clear();
    };
    edit->onExit = [&] { events << "exit edit"; };
    other->onEnter = [&] { events << "enter other"; };
    other->onExit = [&] { events << "exit other"; };
    activate();
    other->setFocus(Qt::TabFocusReason);
    events.clear();

    QWidget box;
    box.show();
    testsupport::makeActive(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    edit->setFocus();
    status = QStringLiteral("Stok Eklendi..");
    EXPECT_EQ(events, (QStringList{"exit other", "enter edit"}));

    box.close();
    testsupport::makeActive(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(events, (QStringList{"exit other", "enter edit"}));
    EXPECT_EQ(status, QStringLiteral("Stok Eklendi.."));
}

// What a scan that found nothing or failed leaves in a scan box is selected,
// through the message window over the form too, so that the next scan
// replaces it. A scan that was handled and cleared leaves nothing, and an
// Enter that told the user nothing (a short text) lets typing go on.
TEST_F(EditForm, AScanBoxSelectsWhatAFailedScanLeftForTheNextScanToReplace) {
    testsupport::DialogRecorder boxes;
    enum class Outcome { NotFound, Fails, Found, TooShort };
    struct Case {
        Outcome outcome;
        const char* selected;
        QStringList scans;
    } cases[] = {
        {Outcome::NotFound, "8690001", {"8690001", "8690002"}},
        {Outcome::Fails, "8690001", {"8690001", "8690002"}},
        {Outcome::Found, "", {"8690001", "8690002"}},
        {Outcome::TooShort, "", {"8690001", "86900018690002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        QStringList scans;
        edit->setScanBox(true);
        edit->onKeyPress = [&](QChar& key) {
            if (key != QChar(13))
                return;
            scans << edit->text();
            if (c.outcome == Outcome::NotFound)
                tk::showMessage(QStringLiteral("Bu Ad/Barkodda Ürün Yok?"));
            if (c.outcome == Outcome::Fails)
                throw tk::AppError(QStringLiteral("Sunucu Bağlantınız YOK.."));
            if (c.outcome == Outcome::Found)
                edit->clear();
        };
        activate();
        edit->clear();
        type(edit, "8690001");
        QTest::keyClick(edit, Qt::Key_Return);
        // The clerk reads the message in a window of its own, then goes on.
        QWidget box;
        box.show();
        testsupport::makeActive(box);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.close();
        testsupport::makeActive(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

        EXPECT_EQ(edit->selectedText(), QString::fromLatin1(c.selected));
        type(edit, "8690002");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(scans, c.scans);
    }
}

// The error box of a scan box's Enter, or of a "+" button, sounds the failed
// scan's bell; other keys, other controls and handlers that succeed stay
// silent, and so does everything once the store has turned the bell off.
TEST_F(EditForm, FailedScanOrPlusSoundsTheBellWithItsErrorBox) {
    testsupport::DialogRecorder boxes;
    tk::Button* plus = button;
    bool fail = false;
    auto handler = [&] {
        if (fail)
            throw tk::AppError(QStringLiteral("\"1,5\" is not a valid integer"));
    };
    edit->onKeyPress = [&](QChar& key) {
        if (key == QChar(13) || key == QLatin1Char('x'))
            handler();
    };
    other->onKeyPress = [&](QChar& key) {
        if (key == QChar(13))
            handler();
    };
    plus->onClick = handler;
    edit->setScanBox(true);
    plus->setFailureBell(true);
    activate();

    struct Case {
        const char* step;
        std::function<void()> run;
        bool fails;
        bool bellOn;
        int bells;
    } cases[] = {
        {"scan found", [&] { QTest::keyClick(edit, Qt::Key_Return); }, false, true, 0},
        {"scan failed", [&] { QTest::keyClick(edit, Qt::Key_Return); }, true, true, 1},
        {"other key failed", [&] { typeChar(edit, QLatin1Char('x')); }, true, true, 0},
        {"box without bell failed", [&] { QTest::keyClick(other, Qt::Key_Return); }, true, true, 0},
        {"plus added", [&] { QTest::mouseClick(plus, Qt::LeftButton); }, false, true, 0},
        {"plus failed", [&] { QTest::mouseClick(plus, Qt::LeftButton); }, true, true, 1},
        {"scan failed, bell off", [&] { QTest::keyClick(edit, Qt::Key_Return); }, true, false, 0},
        {"plus failed, bell off", [&] { QTest::mouseClick(plus, Qt::LeftButton); }, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        boxes.clear();
        fail = c.fails;
        tk::setFailedScanBell(c.bellOn);
        c.run();
        EXPECT_EQ(boxes.errors().size(), c.fails ? 1 : 0);
        EXPECT_EQ(boxes.bells(), c.bells);
    }
    tk::setFailedScanBell(true);

    // The not-found boxes of a scan sound it too, and only while it is on.
    boxes.clear();
    tk::showFailedScan(QStringLiteral("Bu Barkodda ürün yok.."));
    EXPECT_FALSE(tk::askAfterFailedScan(QStringLiteral("Bu Ad/Barkodda Ürün Yok?")));
    tk::showMessage(QStringLiteral("Stok Eklendi.."));
    EXPECT_EQ(boxes.bells(), 2);
    tk::setFailedScanBell(false);
    tk::showFailedScan(QStringLiteral("Bu Barkodda ürün yok.."));
    EXPECT_EQ(boxes.bells(), 2);
    tk::setFailedScanBell(true);
}

TEST_F(EditForm, PasswordCharHidesTheText) {
    edit->setPasswordChar(QLatin1Char('*'));
    type(edit, "gizli");
    EXPECT_EQ(edit->text(), "gizli");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->displayText(), "*****") << "each character echoed as the one given";
    edit->setPasswordChar(QChar());
    EXPECT_EQ(edit->displayText(), "gizli");
}

} // namespace
