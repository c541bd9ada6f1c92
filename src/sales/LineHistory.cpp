/*
 * Shows what was recorded about the current sale line, on F2 or a held press on the grid. Both
 * triggers end in showCurrentLine, which takes the line's id from the grid's query, has entries
 * read the journal table into ready-made texts, and passes them to a small modal form or shows a
 * message when there are none. The press timer and the press position are shared between the event
 * filter and showCurrentLine. Focus then returns to the scan box.
 */
#include "sales/LineHistory.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>

#include "base/Regional.h"
#include "core/FormRegistry.h"
#include "core/Terminal.h"
#include "datacontrols/DataControls.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Widgets.h"

namespace {

// A sale's lines only: a purchase line may have the same id in its own table.
QString lineSelect() {
    // The descending id, not the time, decides what is newest, so with MostRows at 20 the rows
    // kept are the 20 with the highest ids.
    return QStringLiteral("select first %1 zaman, kullanici, el_terminali, islem, degisim from terminal_gunluk "
                          "where satir_id = :SATIR and satis_id is not null order by id desc")
        .arg(sales::LineHistory::MostRows);
}

// 16768405 is 0xFFDD95 with blue in the high byte: red 149, green 221, blue 255.
constexpr int LightBlue = 16768405;

[[maybe_unused]] const bool registered = core::registerForm<sales::LineHistoryForm>();

} // namespace

namespace sales {

LineHistoryForm::LineHistoryForm(core::Terminal&, QWidget* owner) : tk::Form(owner) {
    setCaption(QStringLiteral("Satır Geçmişi"));
    setClientSize(241, 265);
    setColor(LightBlue);
    tk::setFont(this, QStringLiteral("Calibri"), 11);
    centreOnScreen();
    Memo1 = new tk::Memo(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The memo takes no focus, so Enter stays with the button.
    Memo1->setFocusPolicy(Qt::NoFocus);
    tk::place(Memo1, 2, 2, 237, 233);
    Button1 = new tk::Button(this, QStringLiteral("Tamam"));
    tk::place(Button1, 88, 239, 65, 23);
    Button1->onClick = [this] { close(); };
    onShow = [this] { Button1->setFocus(); };
}

void LineHistoryForm::showEntries(const QStringList& entries) {
    Memo1->setPlainText(entries.join(QStringLiteral("\n\n")));
}

const QString LineHistory::NoJournal = QStringLiteral("Değişiklik günlüğü kurulu değil..");
const QString LineHistory::NoChanges = QStringLiteral("Bu satırın değişiklik kaydı yok..");

// The form becomes the parent: it deletes this object with itself, and showCurrentLine casts the
// parent back to a form to own the history window.
LineHistory::LineHistory(core::Terminal& terminal, tk::Form& form, tk::DBGrid& grid, data::Query& lines,
                         QWidget& scanBox)
    : QObject(&form), terminal_(terminal), lines_(lines), scanBox_(&scanBox) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F2), &form);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, [this] { tk::runGuarded([this] { showCurrentLine(); }); });

    // Single shot, so one held press opens the history once.
    press_.setSingleShot(true);
    press_.setInterval(LongPressMs);
    connect(&press_, &QTimer::timeout, this, [this] { tk::runGuarded([this] { showCurrentLine(); }); });
    // Mouse events of a scrolling view arrive at its viewport, so the filter sits there.
    grid.viewport()->installEventFilter(this);
}

bool LineHistory::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            pressedAt_ = e->position().toPoint();
            press_.start();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A drag is no long press: with a drag distance of 10, moving 6 across and 4 down already
        // cancels it.
        if ((e->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance())
            press_.stop();
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Leave:
        press_.stop();
        break;
    default:
        break;
    }
    // The base returns false, so the grid still gets every event watched here.
    return QObject::eventFilter(watched, event);
}

void LineHistory::showCurrentLine() {
    // F2 may come while a press is still held; a running timer would fire again under the modal
    // window.
    press_.stop();
    if (!lines_.active() || lines_.isEmpty())
        return;
    // A null id skips the read, since entries would turn it into 0.
    const QVariant line = lines_.fieldByName(QStringLiteral("SFATID")).value();
    if (!terminal_.journal().on()) {
        tk::showMessage(NoJournal);
    } else if (const QStringList shown = line.isNull() ? QStringList() : entries(terminal_, line); shown.isEmpty()) {
        tk::showMessage(NoChanges);   // a line the desktop entered, or one not stored yet
    } else {
        auto* form = qobject_cast<tk::Form*>(parent());
        tk::showModalForm(std::make_unique<LineHistoryForm>(terminal_, form),
                          [&](LineHistoryForm& history) { history.showEntries(shown); });
    }
    if (scanBox_)
        scanBox_->setFocus();
}

QStringList LineHistory::entries(core::Terminal& terminal, const QVariant& lineId) {
    if (!terminal.journal().on())
        return {};
    data::Query rows(terminal.connection(), QStringLiteral("ibsatirgecmis"));
    rows.readOnly = true;
    rows.packetSize = MostRows;
    rows.setSql(lineSelect());
    rows.param("SATIR").setAsInteger(lineId.toLongLong());
    rows.open();
    QStringList found;
    for (rows.first(); !rows.eof(); rows.next()) {
        auto text = [&rows](const char* column) { return rows.fieldByName(QString::fromLatin1(column)).asString(); };
        const QDateTime when = rows.fieldByName(QStringLiteral("zaman")).value().toDateTime();
        QString entry = tk::dateToStr(when.date()) + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm")) +
                        QLatin1Char(' ') + text("kullanici") + QStringLiteral(" / ") + text("el_terminali") +
                        QLatin1Char('\n') + text("islem");
        // An entry is two lines, the second reading "islem: degisim", or just "islem" when the
        // change is empty.
        if (const QString change = text("degisim"); !change.isEmpty())
            entry += QStringLiteral(": ") + change;
        found << entry;
    }
    rows.close();
    // The read holds nothing once it is done; a write the screen has sent
    // and not yet committed is left to its own step.
    if (!terminal.transaction().workPending())
        terminal.transaction().commitKeepingRows();
    return found;
}

} // namespace sales
