// Room for a caption that a stand-in font draws wider than the handheld's:
// radio buttons and check boxes widen into free room only, grid columns
// trade room so that each title shows whole and the row keeps its width.
#include <gtest/gtest.h>

#include <QStyleOptionButton>

#include "toolkit/CaptionRoom.h"
#include "toolkit/Widgets.h"

namespace {

TEST(CaptionRoom, ColumnsTakeWhatTheirTitlesNeedFromTheRoomOthersSpare) {
    struct Case {
        const char* what;
        std::vector<int> widths;
        std::vector<int> needs;
        std::vector<int> fitted;
    };
    const Case cases[] = {
        {"every title fits: nothing moves", {70, 130, 26}, {40, 50, 26}, {70, 130, 26}},
        {"the short one takes from the most spare", {70, 130, 26}, {40, 50, 31}, {70, 125, 31}},
        {"two short ones, one giver", {90, 95, 35}, {60, 40, 37}, {90, 93, 37}},
        {"the most spare gives all it can first", {50, 60, 10}, {20, 20, 40}, {50, 30, 40}},
        {"a giver keeps its own title whole", {30, 30, 20}, {28, 29, 30}, {28, 29, 30}},
        {"no room anywhere: the row grows", {30, 20}, {30, 25}, {30, 25}},
        {"a hidden column stays hidden", {0, 60, 20}, {40, 30, 25}, {0, 55, 25}},
        {"more widths than needs", {50, 60, 20}, {10, 70}, {40, 70, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tk::widthsFittingNeeds(c.widths, c.needs), c.fitted);
    }
}

// The room the style gives a button's caption, less what the caption needs.
int captionSpare(const QAbstractButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const auto element = qobject_cast<const QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                               : QStyle::SE_CheckBoxContents;
    return b->style()->subElementRect(element, &option, b).width() - b->fontMetrics().horizontalAdvance(b->text());
}

TEST(CaptionRoom, AButtonWidensIntoFreeRoomOnly) {
    enum class Kind { Radio, Check };
    struct Case {
        const char* what;
        Kind kind;
        int width;                 // as the screen places it, at 10,2 on a form 240 wide
        QRect neighbour;           // empty: none
        bool neighbourHidden;
        int right;                 // the button's right edge after showing; -1: its caption's own need
    };
    const int tight = 20;   // too narrow for "Kapalı" in any font
    const Case cases[] = {
        {"free row", Kind::Radio, tight, {}, false, -1},
        {"a check box too", Kind::Check, tight, {}, false, -1},
        {"stops at the control beside it", Kind::Radio, tight, QRect(36, 0, 40, 24), false, 35},
        {"a control on another row is no obstacle", Kind::Radio, tight, QRect(36, 30, 40, 24), false, -1},
        {"a hidden control is no obstacle", Kind::Check, tight, QRect(36, 0, 40, 24), true, -1},
        {"a control laid over it: no growth", Kind::Radio, tight, QRect(20, 0, 40, 24), false, 10 + tight - 1},
        {"a caption that fits keeps its width", Kind::Radio, 120, {}, false, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::Form form(nullptr);
        form.resize(240, 100);
        QAbstractButton* button = c.kind == Kind::Radio
                                      ? static_cast<QAbstractButton*>(new tk::RadioButton(&form, QStringLiteral("Kapalı")))
                                      : new tk::CheckBox(&form, QStringLiteral("Kapalı"));
        tk::place(button, 10, 2, c.width, 19);
        if (!c.neighbour.isEmpty()) {
            auto* other = new tk::Button(&form, QStringLiteral("Yeni Satış"));
            other->setGeometry(c.neighbour);
            other->setHidden(c.neighbourHidden);
        }
        form.show();
        if (c.right < 0)
            EXPECT_EQ(captionSpare(button), 0) << "width " << button->width();
        else
            EXPECT_EQ(button->geometry().right(), c.right);
        EXPECT_EQ(button->pos(), QPoint(10, 2));
        EXPECT_EQ(button->height(), 19);
    }
}

// A font changed on a shown button is measured again.
TEST(CaptionRoom, AShownButtonWidensWhenItsFontGrows) {
    tk::Form form(nullptr);
    form.resize(240, 100);
    auto* radio = new tk::RadioButton(&form, QStringLiteral("Kapalı"));
    tk::place(radio, 10, 2, 45, 19);
    form.show();
    ASSERT_GE(captionSpare(radio), 0);
    tk::setFont(radio, QStringLiteral("Tahoma"), 22);
    EXPECT_EQ(captionSpare(radio), 0);
}

} // namespace
