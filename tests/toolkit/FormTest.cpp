// Forms close once whatever closes them; handlers never take the program
// down; the application ends by closing its forms from the top.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "support/DialogRecorder.h"
#include "support/Gui.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "base/Errors.h"
#include "toolkit/Widgets.h"

namespace {

// Every way of closing is run from inside the modal loop on a fresh form, and the handler must
// have run exactly once by the time showModal() returns. The double close(), and the close() from
// within the handler, catch a form that tells its handler on every request rather than once per
// display.
TEST(Form, CloseHandlerRunsOnceHoweverTheFormCloses) {
    struct Way {
        const char* name;
        std::function<void(tk::Form&)> close;
    };
    const Way ways[] = {
        {"close()", [](tk::Form& f) { f.close(); }},
        {"close() twice", [](tk::Form& f) { f.close(); f.close(); }},
        {"accept()", [](tk::Form& f) { f.accept(); }},
        {"reject()", [](tk::Form& f) { f.reject(); }},
        {"done(7)", [](tk::Form& f) { static_cast<QDialog&>(f).done(7); }},
        {"close() inside the close handler", [](tk::Form& f) {
             // The capture copies the counting handler before the assignment replaces it, so
             // closes still goes up. The nested close() then arrives while the first is under way
             // and must not call this handler again, which would recurse.
             f.onClose = [&f, old = f.onClose] { old(); f.close(); };
             f.close();
         }},
    };
    for (const auto& way : ways) {
        tk::Form form(nullptr);
        int closes = 0;
        form.onClose = [&] { ++closes; };
        // Queued before showModal(), because that call blocks until the form closes; the zero
        // timer fires once its event loop runs.
        QTimer::singleShot(0, &form, [&] { way.close(form); });
        form.showModal();
        EXPECT_EQ(closes, 1) << way.name;
        EXPECT_FALSE(form.isVisible()) << way.name;
    }
}

// The handheld's forms do nothing on Escape, wherever the focus is; a key
// handler that wants the key still sees it.
TEST(Form, EscapeDoesNotCloseTheForm) {
    tk::Form form(nullptr);
    auto* edit = new tk::Edit(&form);
    auto* scan = new tk::Edit(&form);
    auto* button = new tk::Button(&form, "Gir");
    auto* combo = new tk::ComboBox(&form);
    combo->addItem("Yerel");
    auto* flat = new tk::FlatButton(&form, QString::fromUtf8("Ç"));
    int closes = 0, escapesSeen = 0;
    form.onClose = [&] { ++closes; };
    // Only this one of the six key targets has a key handler, so the six Escapes sent below must
    // add exactly one to escapesSeen. 27 is the character code of Escape.
    scan->onKeyPress = [&](QChar& key) {
        if (key == QChar(27))
            ++escapesSeen;
    };
    bool stillOpen = true;
    QTimer::singleShot(0, &form, [&] {
        for (QWidget* w : std::initializer_list<QWidget*>{&form, edit, scan, button, combo, flat}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
            // Latched across the loop: once the form has been hidden or its close handler has run,
            // stillOpen stays false whatever the later widgets do.
            stillOpen = stillOpen && form.isVisible() && closes == 0;
            EXPECT_TRUE(form.isVisible()) << w->metaObject()->className();
        }
        form.close();
    });
    const int result = form.showModal();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(closes, 1) << "only the close() at the end";
    EXPECT_EQ(escapesSeen, 1);
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST(Form, ShownAgainItClosesAgain) {
    tk::Form form(nullptr);
    int shows = 0, closes = 0;
    form.onShow = [&] { ++shows; };
    form.onClose = [&] { ++closes; };
    // The same object goes round twice, so whatever keeps the close handler to one call has to be
    // renewed for each display: two shows, two closes.
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, &form, [&] { form.close(); });
        form.showModal();
    }
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(closes, 2);
}

TEST(Form, ClosingInsideTheShowHandlerEndsTheModalDisplay) {
    tk::Form form(nullptr);
    int closes = 0;
    form.onShow = [&] { form.close(); };
    form.onClose = [&] { ++closes; };
    form.showModal();   // would wait for ever if the loop were entered
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST(Form, ShowModalReturnsTheResult) {
    tk::Form form(nullptr);
    QTimer::singleShot(0, &form, [&] { static_cast<QDialog&>(form).done(3); });
    EXPECT_EQ(form.showModal(), 3);
    // The second display follows a result of 3, so Rejected here also shows that the earlier
    // result is not carried over.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.showModal(), QDialog::Rejected);
}

TEST(Form, AModalFormIsWhatTestsAndBoxesSeeOnTop) {
    tk::Form form(nullptr);
    tk::Form* seen = nullptr;
    testsupport::whenShown<tk::Form>([&](tk::Form* f) {
        seen = f;
        f->close();
    });
    form.showModal();
    EXPECT_EQ(seen, &form);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Form, SizeCaptionColourAndPlace) {
    tk::Form form(nullptr);
    form.setCaption(QString::fromUtf8("Satış İçeriği"));
    form.setClientSize(241, 270);
    // The number holds red in its lowest byte, then green, then blue: 16768405 is 255 * 65536 +
    // 221 * 256 + 149, hence the QColor(149, 221, 255) expected below. Reading it as RGB would
    // swap red and blue.
    form.setColor(16768405);
    form.setPosition(3, 20);
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Satış İçeriği"));
    EXPECT_EQ(form.size(), QSize(241, 270));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(149, 221, 255));
    EXPECT_EQ(form.pos(), QPoint(3, 20));
    form.close();
}

TEST(Form, OpenFormsListsLivingForms) {
    // Counted first so that forms already alive elsewhere don't matter; mid(before) then leaves
    // just the two made here, in order of creation. Neither is shown, so being listed depends on
    // existing, not on being visible.
    const auto before = tk::Form::openForms().size();
    {
        tk::Form a(nullptr);
        // The owner is declared first, so b is destroyed before a. The other way round, a would
        // delete its child b, which lives on the stack.
        tk::Form b(&a);
        EXPECT_EQ(tk::Form::openForms().mid(before), (QList<tk::Form*>{&a, &b}));
    }
    EXPECT_EQ(tk::Form::openForms().size(), before);
}

TEST(ShowModalForm, PreparesThenShowsModallyAndDestroysWhenItReturns) {
    struct Screen : tk::Form {
        explicit Screen(QWidget* owner) : tk::Form(owner) {}
        QString handedOver;
    };
    // QPointer turns null when its object is destroyed, which lets the last check ask about the
    // form without touching freed memory.
    QPointer<Screen> shown;
    QString seenWhileShown;
    QTimer::singleShot(0, [&] {
        // A local class can't carry Q_OBJECT, so the cast relies on C++ run-time type information
        // instead of qobject_cast.
        shown = dynamic_cast<Screen*>(QApplication::activeModalWidget());
        ASSERT_FALSE(shown.isNull());
        seenWhileShown = shown->handedOver;
        shown->close();
    });
    tk::showModalForm(std::make_unique<Screen>(nullptr), [](Screen& s) { s.handedOver = QStringLiteral("62"); });
    EXPECT_EQ(seenWhileShown, QStringLiteral("62")) << "the opener's values are in before it shows";
    EXPECT_TRUE(shown.isNull()) << "destroyed when it returns";
}

TEST(RunGuarded, ErrorsGoToTheErrorBoxAndTheProgramGoesOn) {
    testsupport::DialogRecorder boxes;
    struct Case {
        std::function<void()> handler;
        QString shown;
    };
    const Case cases[] = {
        {[] { throw tk::AppError(QString::fromUtf8("Sunucu Bağlantınız YOK..")); }, QString::fromUtf8("Sunucu Bağlantınız YOK..")},
        {[] { throw tk::FileError("Cannot open file \"server.txt\""); }, "Cannot open file \"server.txt\""},
        {[] { throw std::runtime_error("bad_alloc-like failure"); }, "bad_alloc-like failure"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        bool after = false;
        tk::runGuarded([&] {
            c.handler();
            // Reached only if the handler returns normally; the exception must abandon the rest of
            // the guarded body, not resume it.
            after = true;
        });
        EXPECT_FALSE(after);
        EXPECT_EQ(boxes.errors(), QStringList{c.shown});
    }
    boxes.clear();
    // A null handler has to be skipped, not called: calling an empty std::function throws
    // std::bad_function_call, and no box may appear here.
    tk::runGuarded(nullptr);
    tk::runGuarded([] {});
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(RunGuarded, AFailingButtonHandlerLeavesTheButtonWorking) {
    testsupport::DialogRecorder boxes;
    tk::Form form(nullptr);
    auto* button = new tk::Button(&form, "Gir");
    int clicks = 0;
    // The first click throws and the second shows a message. The exception has to be stopped
    // before it reaches Qt's event dispatch, which does not support exceptions passing through it.
    button->onClick = [&] {
        if (++clicks == 1)
            throw tk::ConversionError("\"1.5\" is not a valid floating point value");
        tk::showMessage("ok");
    };
    form.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.texts(), (QStringList{"\"1.5\" is not a valid floating point value", "ok"}));
}

TEST(Dialogs, QuestionsAreAnsweredBySeam) {
    testsupport::DialogRecorder boxes;
    // One answer is supplied for two questions: the first takes it, and the second, left without
    // one, comes back as No.
    boxes.answer(true);
    EXPECT_TRUE(tk::askYesNo("Seçili Ürün Silinsinmi"));
    EXPECT_FALSE(tk::askYesNo("Seçili Ürün Silinsinmi"));
    EXPECT_EQ(boxes.questions().size(), 2);
}

// The real boxes show the marks above Turkish capitals whole. The
// handheld's font draws them above its ascent, and the box cut its text to
// the ascent: "Ödeme İşlendi." read "Odeme Işlendi.".
TEST(Dialogs, TheRealBoxesShowTheMarksAboveCapitalsWhole) {
    const QString texts[] = {QStringLiteral("Ödeme İşlendi."), QStringLiteral("Ürün Kaydedildi"),
                             QStringLiteral("Ğ"), QStringLiteral("İşlemler Tamamlandı")};
    for (const tk::BoxKind kind : {tk::BoxKind::Message, tk::BoxKind::Question, tk::BoxKind::Error}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString() + ", kind " + std::to_string(static_cast<int>(kind)));
            const std::unique_ptr<QMessageBox> box = tk::makeMessageBox(nullptr, kind, QStringLiteral("Tezmol"), text);
            box->show();
            // Row checks need a window that is laid out and on screen, so the label is examined
            // only after exposure.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            // QMessageBox gives its text label this object name internally; the assertion below
            // stops the test if the name is not found.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(testsupport::letterRowsCut(label), 0) << "rows of the letters cut off";
            box->hide();
        }
    }
}

TEST(Application, TerminateClosesOpenFormsInnermostFirst) {
    tk::Application::setTitle("Tezmol WinCE App");
    EXPECT_EQ(tk::Application::title(), "Tezmol WinCE App");
    QStringList closed;
    tk::Form main(nullptr);
    main.onClose = [&] {
        closed << "main";
        // Terminating again while termination is closing this very form must be harmless: "main"
        // may appear only once in the list.
        tk::Application::terminate();   // the login form ends the program this way
    };
    main.show();
    tk::Form list(&main);
    list.onClose = [&] { closed << "list"; };
    tk::Form lines(&list);
    lines.onClose = [&] { closed << "lines"; };
    // Exists while the program ends but was never displayed, so its close handler must stay
    // silent.
    tk::Form neverShown(&main);
    neverShown.onClose = [&] { closed << "never shown"; };
    lines.onShow = [&] { QTimer::singleShot(0, [] { tk::Application::terminate(); }); };
    // Queued, not called directly, so that lines opens from within list's own modal loop. Its show
    // handler queues terminate() in turn, which therefore runs with two modal loops nested, and
    // both must unwind before list.showModal() returns.
    list.onShow = [&] { QTimer::singleShot(0, [&] { lines.showModal(); }); };
    list.showModal();
    EXPECT_TRUE(tk::Application::terminated());
    EXPECT_EQ(closed, (QStringList{"lines", "list", "main"}));
    EXPECT_FALSE(main.isVisible());
    // The terminated state belongs to the whole process, so it is cleared for tests that run
    // afterwards.
    tk::Application::reset();
    EXPECT_FALSE(tk::Application::terminated());
}

} // namespace
