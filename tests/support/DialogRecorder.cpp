/*
 * Takes the place of the dialog boxes during a test: messages, errors and questions are recorded
 * in the order they come, and a question is answered at once from a queue. The lists a test reads
 * back are filtered from that one record.
 */
#include "DialogRecorder.h"

namespace testsupport {

DialogRecorder::DialogRecorder() { tk::setDialogSeam(this); }
// Unhooks the recorder so that no later box reaches a destroyed object.
DialogRecorder::~DialogRecorder() { tk::setDialogSeam(nullptr); }

void DialogRecorder::message(QWidget*, const QString& text) { shown_.push_back({Kind::Message, text, {}}); }
void DialogRecorder::error(QWidget*, const QString& text) { shown_.push_back({Kind::Error, text, {}}); }

bool DialogRecorder::question(QWidget* parent, const QString& text) {
    return captionedQuestion(parent, QString(), text);
}

bool DialogRecorder::captionedQuestion(QWidget*, const QString& caption, const QString& text) {
    shown_.push_back({Kind::Question, text, caption});
    // An unprepared question counts as No: with one answer queued, a second question gets false.
    if (answers_.empty())
        return false;
    bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

// A negative kind lets entries of all kinds through, in the order shown.
static QStringList textsOf(const std::vector<DialogRecorder::Shown>& shown, int kind) {
    QStringList out;
    for (const auto& s : shown)
        if (kind < 0 || static_cast<int>(s.kind) == kind)
            out << s.text;
    return out;
}

QStringList DialogRecorder::texts() const { return textsOf(shown_, -1); }
QStringList DialogRecorder::messages() const { return textsOf(shown_, static_cast<int>(Kind::Message)); }
QStringList DialogRecorder::errors() const { return textsOf(shown_, static_cast<int>(Kind::Error)); }
QStringList DialogRecorder::questions() const { return textsOf(shown_, static_cast<int>(Kind::Question)); }

} // namespace testsupport
