// Room for a caption that a stand-in font draws wider than the handheld's:
// radio buttons and check boxes widen into free room only, grid columns
// trade room so that each title shows whole and the row keeps its width,
// and the values a caption label runs into move along its row.
#include <gtest/gtest.h>

#include <QFontMetrics>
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

// Where a label's text ends on its form.
int textEnd(const tk::Label* l) { return l->x() + l->fontMetrics().horizontalAdvance(l->text()); }

// The sales list's caption, at 1,10 in its font.
tk::Label* captionKeepingItsRowClear(tk::Form& form) {
    auto* caption = new tk::Label(&form, QStringLiteral("Firma ID/Adı:"));
    tk::setFont(caption, QStringLiteral("Arial"), 11);
    tk::place(caption, 1, 10);
    tk::keepRowClearForCaption(caption);
    return caption;
}

TEST(CaptionRoom, ACaptionLabelMovesTheValuesItRunsIntoAlongItsRow) {
    enum class Next { None, OnTheRow, TallerThanTheRow, AtTheFormsEdge };
    struct Case {
        const char* what;
        int valueFromEnd;    // the value's left edge, from where the caption's text ends
        int valueY;          // the caption is at 1,10, 15 high
        bool valueHidden;
        Next next;           // a control after the value, 2 pixels past its text
        int valueMoves;
        int nextMoves;
    };
    const Case cases[] = {
        {"runs 2 pixels into its value: the value moves 2", -2, 11, false, Next::None, 2, 0},
        {"the value begins where the caption ends: nothing moves", 0, 11, false, Next::None, 0, 0},
        {"room between them: nothing moves", 3, 11, false, Next::None, 0, 0},
        {"the next value on the row keeps its gap", -2, 11, false, Next::OnTheRow, 2, 2},
        {"a control taller than the row stays", -2, 11, false, Next::TallerThanTheRow, 2, 0},
        {"a control on the next row stays", -2, 24, false, Next::None, 0, 0},
        {"a label of the row above, sharing the rows around the letters, stays", -2, -2, false, Next::None, 0, 0},
        {"a hidden control stays", -2, 11, true, Next::None, 0, 0},
        {"the row would pass the form's edge: nothing moves", -2, 11, false, Next::AtTheFormsEdge, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::Form form(nullptr);
        form.resize(240, 100);
        tk::Label* caption = captionKeepingItsRowClear(form);
        auto* value = new tk::Label(&form, QStringLiteral("123"));
        tk::setFont(value, QStringLiteral("Arial"), 11);
        const int valueX = textEnd(caption) + c.valueFromEnd;
        tk::place(value, valueX, c.valueY);
        value->setHidden(c.valueHidden);
        QWidget* next = nullptr;
        if (c.next != Next::None) {
            next = new tk::Label(&form, QStringLiteral("YILDIZ"));
            const int x = c.next == Next::AtTheFormsEdge ? 200 : textEnd(value) + 2;
            tk::place(next, x, c.valueY, 40, c.next == Next::TallerThanTheRow ? 30 : 15);
        }
        const int nextX = next ? next->x() : 0;
        form.show();
        EXPECT_EQ(value->x(), valueX + c.valueMoves);
        EXPECT_EQ(value->y(), c.valueY);
        EXPECT_EQ(caption->pos(), QPoint(1, 10));
        if (next) {
            EXPECT_EQ(next->x(), nextX + c.nextMoves);
        }
    }
}

// A font changed on a shown caption is measured again.
TEST(CaptionRoom, AShownCaptionMovesItsValueWhenItsFontGrows) {
    tk::Form form(nullptr);
    form.resize(240, 100);
    tk::Label* caption = captionKeepingItsRowClear(form);
    auto* value = new tk::Label(&form, QStringLiteral("123"));
    tk::place(value, textEnd(caption) + 2, 11);
    form.show();
    ASSERT_EQ(value->x(), textEnd(caption) + 2);
    tk::setFont(caption, QStringLiteral("Arial"), 16);
    EXPECT_EQ(value->x(), textEnd(caption));
}

} // namespace
