#pragma once

// The one seam every message box goes through, and the guard every event
// handler runs in. Tests install their own DialogSeam to answer and record.

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace tk {

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // The simple message box with one OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The Yes/No question box; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // The same box under a caption of its own instead of the application's
    // title. A seam that does not tell them apart answers it as a question.
    virtual bool captionedQuestion(QWidget* parent, const QString& caption, const QString& text) {
        (void)caption;
        return question(parent, text);
    }
    // The application's standard error box.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // The system bell that goes with the box of a failed scan.
    virtual void bell();
};

// Installs `seam` (not owned); nullptr restores the real message boxes.
void setDialogSeam(DialogSeam* seam);
DialogSeam& dialogs();

void showMessage(const QString& text);
bool askYesNo(const QString& text);
bool askYesNo(const QString& caption, const QString& text);
void showError(const QString& text);
// The boxes of a scan or a "+" that found nothing or failed. The clerk looks
// at the shelf, not at the screen, while scanning: the box also sounds the
// bell, unless the store has turned the bell off.
void showFailedScan(const QString& text);
bool askAfterFailedScan(const QString& text);
void setFailedScanBell(bool on);
bool failedScanBell();

// How many boxes the program has shown so far: tells a caller whether a
// step it ran told the user something.
unsigned long long dialogsShown();

// The real boxes behind the seam: a message with OK, a question with Yes
// and No, the error box. Their text has the room the marks above Turkish
// capitals need (Ö, Ü, İ, Ğ), which the handheld's font draws above its
// ascent.
enum class BoxKind { Message, Question, Error };
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, BoxKind kind, const QString& caption,
                                            const QString& text);

// Runs an event handler. A database, conversion or file error (tk::AppError)
// ends the handler where it happened and its text goes to the error box; the
// program goes on. Any other std::exception is reported the same way rather
// than taking the terminal down in the middle of a sale. The handler of a
// scan or a "+" sounds the failed scan's bell with its error box.
enum class OnFailure { Quiet, Bell };
void runGuarded(const std::function<void()>& handler, OnFailure onFailure = OnFailure::Quiet);

// Short audible signal for a refused key.
void beep();

} // namespace tk
