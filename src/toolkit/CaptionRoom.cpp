#include "toolkit/CaptionRoom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <algorithm>
#include <vector>

namespace tk {

namespace {

// The pixels the caption lacks in the room its style gives it.
int captionShortfall(const QAbstractButton* button) {
    QStyle::SubElement contents;
    if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else
        return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    return button->fontMetrics().horizontalAdvance(button->text()) - room.width();
}

// The free pixels right of the button: up to its parent's edge and the
// nearest shown sibling whose rows meet the button's.
int freeRoomRight(const QAbstractButton* button) {
    const QWidget* parent = button->parentWidget();
    if (!parent)
        return 0;
    const QRect own = button->geometry();
    int edge = parent->width();
    for (const QObject* child : parent->children()) {
        auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == button || other->isWindow() || other->isHidden())
            continue;
        const QRect r = other->geometry();
        if (r.left() > own.left() && r.top() <= own.bottom() && r.bottom() >= own.top())
            edge = std::min(edge, r.left());
    }
    return edge - (own.right() + 1);
}

} // namespace

void widenToCaption(QAbstractButton* button) {
    const int lacking = captionShortfall(button);
    if (lacking <= 0)
        return;
    const int grow = std::min(lacking, freeRoomRight(button));
    if (grow > 0)
        button->resize(button->width() + grow, button->height());
}

namespace {

// Runs `measure` on the widget when it is shown, and when its font changes
// while shown.
class OnShowAndFont : public QObject {
public:
    OnShowAndFont(QWidget* widget, void (*measure)(QWidget*)) : QObject(widget), widget_(widget), measure_(measure) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_ &&
            (e->type() == QEvent::Show || (e->type() == QEvent::FontChange && widget_->isVisible())))
            measure_(widget_);
        return false;
    }

private:
    QWidget* widget_;
    void (*measure_)(QWidget*);
};

// Where a label's text ends on its parent, as its font advances it: the
// next text may begin there.
int textEnd(const QLabel* label) {
    const QRect room = label->contentsRect();
    const int advance = label->fontMetrics().horizontalAdvance(label->text());
    const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                           QSize(advance, room.height()), room);
    return label->x() + text.right() + 1;
}

// The rows a control takes; a label's less the two rows above and below its
// letters, which labels stacked one above the other share.
QRect rowsOf(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) ? w->geometry().adjusted(0, 2, 0, -2) : w->geometry();
}

bool rowsMeet(const QWidget* a, const QWidget* b) {
    const QRect ra = rowsOf(a);
    const QRect rb = rowsOf(b);
    return std::max(ra.top(), rb.top()) <= std::min(ra.bottom(), rb.bottom());
}

} // namespace

void keepCaptionWhole(QAbstractButton* button) {
    button->installEventFilter(
        new OnShowAndFont(button, [](QWidget* w) { widenToCaption(static_cast<QAbstractButton*>(w)); }));
}

void clearRowForCaption(QLabel* caption) {
    QWidget* parent = caption->parentWidget();
    if (!parent || caption->isHidden())
        return;
    const int end = textEnd(caption);
    // The controls right of the caption that its text runs into, and those
    // within its row's height after them, which keep their gaps: they all
    // move by as much as the caption runs into the first.
    const QRect row = caption->geometry().adjusted(0, -2, 0, 2);
    std::vector<QWidget*> beside;
    int firstHit = end;
    for (QObject* child : parent->children()) {
        auto* other = qobject_cast<QWidget*>(child);
        if (!other || other == caption || other->isWindow() || other->isHidden() || other->x() <= caption->x())
            continue;
        const bool runInto = other->x() < end && rowsMeet(caption, other);
        if (runInto)
            firstHit = std::min(firstHit, other->x());
        if (runInto || (other->y() >= row.top() && other->geometry().bottom() <= row.bottom()))
            beside.push_back(other);
    }
    const int by = end - firstHit;
    if (by <= 0)
        return;
    std::erase_if(beside, [firstHit](const QWidget* w) { return w->x() < firstHit; });
    if (std::any_of(beside.begin(), beside.end(),
                    [parent, by](const QWidget* w) { return w->geometry().right() + by >= parent->width(); }))
        return;
    for (QWidget* w : beside)
        w->move(w->x() + by, w->y());
}

void keepRowClearForCaption(QLabel* caption) {
    caption->installEventFilter(
        new OnShowAndFont(caption, [](QWidget* w) { clearRowForCaption(static_cast<QLabel*>(w)); }));
}

std::vector<int> widthsFittingNeeds(const std::vector<int>& widths, const std::vector<int>& needs) {
    std::vector<int> out = widths;
    const size_t n = std::min(widths.size(), needs.size());
    int lacking = 0;
    for (size_t i = 0; i < n; ++i)
        if (out[i] > 0 && needs[i] > out[i]) {
            lacking += needs[i] - out[i];
            out[i] = needs[i];
        }
    while (lacking > 0) {
        size_t most = n;
        int mostSpare = 0;
        for (size_t i = 0; i < n; ++i)
            if (const int spare = out[i] - std::max(needs[i], 0); spare > mostSpare) {
                most = i;
                mostSpare = spare;
            }
        if (most == n)
            break;   // no room left anywhere: the row grows
        const int take = std::min(lacking, mostSpare);
        out[most] -= take;
        lacking -= take;
    }
    return out;
}

} // namespace tk
