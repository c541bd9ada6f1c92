/*
 * Shows the program's message boxes and guards its event handlers. The free functions count the
 * box, find its parent window and pass it to dialogs(), which is the installed seam or else the
 * real boxes. A failed scan also sounds the bell through the same seam. The seam, the box count
 * and the bell switch are shared by the whole process.
 */
#include "toolkit/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

#include "toolkit/Application.h"
#include "base/Errors.h"

namespace tk {

namespace {

// The boxes the terminal shows when no test has put itself in between.
class MessageBoxes : public DialogSeam {
public:
    void message(QWidget* parent, const QString& text) override {
        makeMessageBox(parent, BoxKind::Message, Application::title(), text)->exec();
    }
    bool question(QWidget* parent, const QString& text) override {
        return captionedQuestion(parent, Application::title(), text);
    }
    bool captionedQuestion(QWidget* parent, const QString& caption, const QString& text) override {
        // Any result other than Yes counts as no, so closing the box with Escape refuses.
        return makeMessageBox(parent, BoxKind::Question, caption, text)->exec() == QMessageBox::Yes;
    }
    void error(QWidget* parent, const QString& text) override {
        makeMessageBox(parent, BoxKind::Error, Application::title(), text)->exec();
    }
};

// How far the marks above capitals reach over the font's ascent: the box's
// text is laid out from the ascent, and what lies above its label is cut.
int marksAboveAscent(const QFont& font) {
    const QFontMetrics fm(font);
    // The top is measured from the baseline and is negative above it: a top of -14 with an ascent
    // of 12 gives 2 pixels, a top of -11 gives 0.
    const int top = fm.tightBoundingRect(QStringLiteral("ÂÊÎÔÛÖÜİĞ")).top();
    return std::max(0, -top - fm.ascent());
}

DialogSeam* installed = nullptr;

// A modal window comes first, so that a box raised from a dialog belongs to that dialog. The
// result is null when no window is active.
QWidget* topWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, BoxKind kind, const QString& caption,
                                            const QString& text) {
    const QMessageBox::Icon icon = kind == BoxKind::Question ? QMessageBox::Question
                                   : kind == BoxKind::Error  ? QMessageBox::Critical
                                                             : QMessageBox::NoIcon;
    const QMessageBox::StandardButtons buttons =
        kind == BoxKind::Question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
    // The label is found by the object name Qt gives it; without a match the box keeps its usual
    // margins.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QMargins margins = label->contentsMargins();
        margins.setTop(std::max(margins.top(), marksAboveAscent(label->font())));
        label->setContentsMargins(margins);
    }
    return box;
}

void setDialogSeam(DialogSeam* seam) { installed = seam; }

DialogSeam& dialogs() {
    static MessageBoxes real;
    return installed ? *installed : real;
}

void DialogSeam::bell() { QApplication::beep(); }

namespace {
unsigned long long boxesShown = 0;
bool bellOn = true;

void soundFailedScan() {
    if (bellOn)
        dialogs().bell();
}
} // namespace

unsigned long long dialogsShown() { return boxesShown; }

void showMessage(const QString& text) {
    // Counted before the box opens, because the real box blocks until it is answered; a handler
    // running meanwhile already sees it in dialogsShown().
    ++boxesShown;
    dialogs().message(topWindow(), text);
}
bool askYesNo(const QString& text) {
    ++boxesShown;
    return dialogs().question(topWindow(), text);
}
bool askYesNo(const QString& caption, const QString& text) {
    ++boxesShown;
    return dialogs().captionedQuestion(topWindow(), caption, text);
}
void showError(const QString& text) {
    ++boxesShown;
    dialogs().error(topWindow(), text);
}

void showFailedScan(const QString& text) {
    soundFailedScan();
    showMessage(text);
}
bool askAfterFailedScan(const QString& text) {
    soundFailedScan();
    return askYesNo(text);
}
void setFailedScanBell(bool on) { bellOn = on; }
bool failedScanBell() { return bellOn; }

void runGuarded(const std::function<void()>& handler, OnFailure onFailure) {
    if (!handler)
        return;
    // The text is kept outside the try, so the box opens after the exception has been dealt with,
    // and an error thrown while showing it is not caught here.
    QString failure;
    try {
        handler();
        return;
    } catch (const AppError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The bell comes first, since the real error box returns only once it is closed.
    if (onFailure == OnFailure::Bell)
        soundFailedScan();
    showError(failure);
}

void beep() { QApplication::beep(); }

} // namespace tk
