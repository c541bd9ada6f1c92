#pragma once

// Answers the message boxes of a test and remembers what they said. While a
// recorder lives it is the dialog seam; the real boxes come back after it.

#include <QString>
#include <QStringList>
#include <deque>

#include "toolkit/Dialogs.h"

namespace testsupport {

class DialogRecorder : public tk::DialogSeam {
public:
    enum class Kind { Message, Question, Error };
    struct Shown {
        Kind kind;
        QString text;
        QString caption;   // empty: the application's title
    };

    DialogRecorder();
    ~DialogRecorder() override;

    void message(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    bool captionedQuestion(QWidget* parent, const QString& caption, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    // Counts the bell instead of sounding it.
    void bell() override { ++bells_; }

    // Answers for the coming questions, in order; with none queued a
    // question is answered No.
    void answer(bool yes) { answers_.push_back(yes); }

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;          // every text, in order
    QStringList messages() const;       // message boxes only
    QStringList errors() const;         // error boxes only
    QStringList questions() const;
    // How often the failed scan's bell sounded.
    int bells() const { return bells_; }
    void clear() {
        shown_.clear();
        bells_ = 0;
    }

private:
    std::vector<Shown> shown_;
    std::deque<bool> answers_;
    int bells_ = 0;
};

} // namespace testsupport
