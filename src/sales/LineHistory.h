#pragma once

// A sale line's history on the sales lines screen: what the terminals did to
// the current line of the grid (added, changed, by whom, on which handheld,
// when), newest first, in a message box. F2 shows it: a key of the handheld's
// keypad the thumb of the hand holding it reaches, which the screen has no
// other use for, and which a scanner never sends (it types the barcode and
// Enter). A long press on a line of the grid shows it too. When the box is
// closed the focus goes back to the barcode box, ready for the next scan.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace core {
class Terminal;
}
namespace data {
class Query;
}
namespace tk {
class DBGrid;
class Form;
} // namespace tk
class QWidget;

namespace sales {

class LineHistory : public QObject {
    Q_OBJECT
public:
    // How long a press on a line is held before its history shows.
    static constexpr int LongPressMs = 700;
    // The rows a box shows at most (its select says so), so that it fits the
    // handheld's screen.
    static constexpr int MostRows = 6;

    static const QString NoJournal;
    static const QString NoChanges;

    // `lines` is the query the grid shows, `scanBox` where the focus goes back.
    LineHistory(core::Terminal& terminal, tk::Form& form, tk::DBGrid& grid, data::Query& lines, QWidget& scanBox);

    // The current line's history, as the key and the long press show it.
    void showCurrentLine();

    // The text of the box for line `lineId`: one entry a row, newest first.
    static QString historyText(core::Terminal& terminal, const QVariant& lineId);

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
