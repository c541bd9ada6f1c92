#include "toolkit/Dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "toolkit/Application.h"
#include "toolkit/Errors.h"

namespace tk {

namespace {

// The boxes the terminal shows when no test has put itself in between.
class MessageBoxes : public DialogSeam {
public:
    void message(QWidget* parent, const QString& text) override {
        show(parent, QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok);
    }
    bool question(QWidget* parent, const QString& text) override {
        return captionedQuestion(parent, Application::title(), text);
    }
    bool captionedQuestion(QWidget* parent, const QString& caption, const QString& text) override {
        return show(parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    void error(QWidget* parent, const QString& text) override {
        show(parent, QMessageBox::Critical, Application::title(), text, QMessageBox::Ok);
    }

private:
    static int show(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                    QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, caption, text, buttons, parent);
        return box.exec();
    }
};

DialogSeam* installed = nullptr;

QWidget* topWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

void setDialogSeam(DialogSeam* seam) { installed = seam; }

DialogSeam& dialogs() {
    static MessageBoxes real;
    return installed ? *installed : real;
}

namespace {
unsigned long long boxesShown = 0;
}

unsigned long long dialogsShown() { return boxesShown; }

void showMessage(const QString& text) {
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

void runGuarded(const std::function<void()>& handler) {
    if (!handler)
        return;
    try {
        handler();
    } catch (const AppError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void beep() { QApplication::beep(); }

} // namespace tk
