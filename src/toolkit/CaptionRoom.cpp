#include "toolkit/CaptionRoom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <algorithm>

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

class CaptionKeeper : public QObject {
public:
    explicit CaptionKeeper(QAbstractButton* button) : QObject(button), button_(button) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == button_ &&
            (e->type() == QEvent::Show || (e->type() == QEvent::FontChange && button_->isVisible())))
            widenToCaption(button_);
        return false;
    }

private:
    QAbstractButton* button_;
};

} // namespace

void keepCaptionWhole(QAbstractButton* button) { button->installEventFilter(new CaptionKeeper(button)); }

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
