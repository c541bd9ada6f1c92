#pragma once

// A sale line's history on the sales lines screen: what the terminals did to
// the current line of the grid (added, changed, by whom, on which handheld,
// when), newest first, on a small screen of the handheld's size (a message
// box would squeeze it to half the handheld's width and run off its
// screen). F2 shows it: a key of the handheld's
// keypad the thumb of the hand holding it reaches, which the screen has no
// other use for, and which a scanner never sends (it types the barcode and
// Enter). A long press on a line of the grid shows it too. A line with no
// rows, or a store without the journal, is told so in a message box. When it
// is closed the focus goes back to the barcode box, ready for the next scan.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "toolkit/Widgets.h"

namespace core {
class Terminal;
}
namespace data {
class Query;
}
namespace tk {
class DBGrid;
} // namespace tk

namespace sales {

// The screen that shows a line's entries, closed by "Tamam" (Enter).
class LineHistoryForm : public tk::Form {
    Q_OBJECT
public:
    LineHistoryForm(core::Terminal& terminal, QWidget* owner);
    void showEntries(const QStringList& entries);

    tk::Memo* Memo1;
    tk::Button* Button1;
};

class LineHistory : public QObject {
    Q_OBJECT
public:
    // How long a press on a line is held before its history shows.
    static constexpr int LongPressMs = 700;
    // The rows shown at most (the select says so): a line's life is short,
    // and the clerk asks about its last changes.
    static constexpr int MostRows = 20;

    static const QString NoJournal;
    static const QString NoChanges;

    // `lines` is the query the grid shows, `scanBox` where the focus goes back.
    LineHistory(core::Terminal& terminal, tk::Form& form, tk::DBGrid& grid, data::Query& lines, QWidget& scanBox);

    // The current line's history, as the key and the long press show it.
    void showCurrentLine();

    // Line `lineId`'s entries, newest first: when, who / which handheld, and
    // what changed from what. None when the store has no journal.
    static QStringList entries(core::Terminal& terminal, const QVariant& lineId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    core::Terminal& terminal_;
    data::Query& lines_;
    QPointer<QWidget> scanBox_;
    QTimer press_;
    QPoint pressedAt_;
};

} // namespace sales
