// Every form of the program, found through the forms' own registration and
// shown at its own size with the handheld's fonts, holding the longest values
// its screen puts into it in the store: every caption and value must be read
// whole. A failure names the form and the control (its kind, caption and
// place) and what it would need.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <map>

#include "accounts/AccountsForm.h"
#include "core/FormRegistry.h"
#include "purchase/PurchaseLinesForm.h"
#include "purchase/PurchaseListForm.h"
#include "sales/PreviousSalesForm.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesListForm.h"
#include "stock/ProductQueryForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"
#include "datacontrols/DataControls.h"
#include "toolkit/HandheldLook.h"
#include "base/Regional.h"

using testsupport::ScreenTest;
using testsupport::TestDb;

namespace {

// The widest values the screens show in the store: a sale's or a statement's
// total in the thousands, a firm name as long as they come, a product name, a
// stock figure in four digits.
const QString Total = QStringLiteral("11002,27");
const QString LongFirm = QStringLiteral("ÖZDEMİR GIDA LTD.ŞTİ");
const QString Firm = QStringLiteral("YILDIZ MARKET");
const QString Product = QStringLiteral("Kremalı Bisküvi 300 g");
const QString Date = QStringLiteral("28.12.2024");

// What each screen puts into its value labels and boxes, set the way the
// screen sets it. A form without an entry is walked with what it shows when
// it opens.
const std::map<QString, std::function<void(tk::Form&)>>& valuesInUse() {
    static const std::map<QString, std::function<void(tk::Form&)>> values = {
        {QStringLiteral("TForm4"),
         [](tk::Form& f) {
             auto& form = dynamic_cast<TForm4&>(f);
             form.Label7->setCaption(Product);
             form.Label8->setCaption(Total);
             form.Label5->setCaption(QStringLiteral("1250"));
         }},
        {QStringLiteral("TForm5"),
         [](tk::Form& f) {
             auto& form = dynamic_cast<TForm5&>(f);
             form.Label4->setCaption(QStringLiteral("10245"));
             form.Label5->setCaption(LongFirm);
             form.Label6->setCaption(Total + QStringLiteral(".TL"));
         }},
        {QStringLiteral("TForm6"),
         [](tk::Form& f) {
             auto& form = dynamic_cast<TForm6&>(f);
             form.Label4->setCaption(QStringLiteral("10245"));
             form.Label5->setCaption(LongFirm);
             form.Label8->setCaption(QStringLiteral("123"));
             form.Label6->setCaption(QStringLiteral("999,99.TL"));
         }},
        {QStringLiteral("TForm7"),
         [](tk::Form& f) {
             auto& form = dynamic_cast<TForm7&>(f);
             form.Label5->setCaption(Total);
             form.Label4->setCaption(QStringLiteral("Ür.Say:125"));
         }},
        {QStringLiteral("TForm8"),
         [](tk::Form& f) {
             auto& form = dynamic_cast<TForm8&>(f);
             form.Label9->setCaption(QStringLiteral("125"));
             form.Label5->setCaption(Total);
             form.Label4->setCaption(QStringLiteral("125"));
             form.Edit2->setText(QStringLiteral("125"));
             form.Edit5->setText(QStringLiteral("249,5"));
         }},
        {QStringLiteral("TForm9"),
         [](tk::Form& f) {
             auto& form = dynamic_cast<TForm9&>(f);
             for (tk::Label* value : {form.Label11, form.Label12, form.Label14})
                 value->setCaption(Total + QStringLiteral(".TL"));
             form.medit1->setText(Date);
         }},
        {QStringLiteral("TForm10"),
         [](tk::Form& f) {
             auto& form = dynamic_cast<TForm10&>(f);
             form.Label2->setCaption(QStringLiteral("1234"));
             form.Label3->setCaption(Firm);
             form.Label5->setCaption(Product);
         }},
    };
    return values;
}

QString kindOf(const QWidget* w) {
    QString kind = QString::fromLatin1(w->metaObject()->className());
    return kind.mid(kind.lastIndexOf(QLatin1Char(':')) + 1);
}

QString textOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->displayText();
    return {};
}

// The control as a developer finds it in the form's code: its name where it
// has one, else its kind, caption and place.
QString describe(const QWidget* w, const QWidget* form) {
    const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
    QString d = w->objectName().isEmpty() ? kindOf(w) : w->objectName();
    const QString text = textOf(w);
    if (!text.isEmpty())
        d += QStringLiteral(" \"%1\"").arg(text);
    return d + QStringLiteral(" at %1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Walks one shown form and collects every control that cannot show its text
// whole.
class Walker {
public:
    explicit Walker(tk::Form& form) : form_(form) {}

    QStringList cut;

    void walk() {
        for (QWidget* w : form_.findChildren<QWidget*>()) {
            if (w->window() != &form_)   // a form the walked one owns
                continue;
            if (auto* label = qobject_cast<QLabel*>(w))
                checkLabel(label);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                checkButton(button);
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                checkEdit(edit);
            else if (auto* pages = qobject_cast<QTabWidget*>(w))
                checkTabs(pages);
            else if (auto* grid = qobject_cast<QTableView*>(w))
                checkGrid(grid);
        }
    }

private:
    void fail(const QWidget* w, const QString& problem) { cut << describe(w, &form_) + QStringLiteral(": ") + problem; }

    static int inkHeight(const QFontMetrics& fm, const QString& text) { return fm.tightBoundingRect(text).height(); }

    void checkFits(const QWidget* w, const QString& text, const QRect& room) {
        const QFontMetrics fm(w->font());
        const int width = fm.horizontalAdvance(text);
        if (width > room.width())
            fail(w, QStringLiteral("caption needs %1 pixels, has %2").arg(width).arg(room.width()));
        else if (inkHeight(fm, text) > room.height())
            fail(w, QStringLiteral("caption needs %1 pixels of height, has %2").arg(inkHeight(fm, text)).arg(room.height()));
    }

    // A label that sizes itself shows its whole text within the form, not
    // under another control; a label of fixed size holds its text.
    void checkLabel(QLabel* label) {
        if (label->text().isEmpty() || !label->pixmap().isNull() || qobject_cast<QComboBox*>(label->parent()))
            return;
        checkLettersWhole(label);
        auto* own = qobject_cast<tk::Label*>(label);
        if (own && own->autoSize()) {
            const QRect onForm(label->mapTo(&form_, QPoint(0, 0)), label->sizeHint());
            if (!form_.rect().contains(onForm))
                fail(label, QStringLiteral("runs %1 pixels past the form's edge")
                                .arg(std::max(onForm.right() - form_.rect().right(),
                                              onForm.bottom() - form_.rect().bottom())));
            checkUncovered(label);
            return;
        }
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                fail(label, QStringLiteral("wrapped text needs %1 pixels of height, has %2")
                                .arg(label->heightForWidth(label->width()))
                                .arg(label->height()));
        } else if (label->sizeHint().width() > label->width()) {
            fail(label, QStringLiteral("text needs %1 pixels, has %2").arg(label->sizeHint().width()).arg(label->width()));
        }
    }

    // A one-line label's letters, accents and dots included, lie within its
    // height where the label draws them.
    void checkLettersWhole(QLabel* label) {
        if (label->wordWrap() || label->text().contains(QLatin1Char('\n')))
            return;
        const QFontMetrics fm(label->font());
        const QRect room = label->contentsRect();
        int lineTop = room.top();
        if (label->alignment() & Qt::AlignVCenter)
            lineTop += (room.height() - fm.height()) / 2;
        else if (label->alignment() & Qt::AlignBottom)
            lineTop += room.height() - fm.height();
        const QRect ink = fm.tightBoundingRect(label->text()).translated(0, lineTop + fm.ascent());
        if (ink.top() < 0 || ink.bottom() >= label->height())
            fail(label, QStringLiteral("letters cut at the top or bottom: they need rows %1 to %2, the label has 0 to %3")
                            .arg(ink.top())
                            .arg(ink.bottom())
                            .arg(label->height() - 1));
        // And as drawn: the text may be cut to less than the label.
        else if (const int cut = testsupport::letterRowsCut(label); cut > 0)
            fail(label, QStringLiteral("%1 rows of its letters are cut off where it draws them").arg(cut));
    }

    // Where a label's text lies on its parent: as wide as its font advances
    // it, so a caption's last letter and the first of the value beside it
    // may meet but not run into each other; its box less the two rows above
    // and below its letters, which labels stacked in rows share.
    static QRect textArea(const QLabel* label, const QRect& box) {
        const QRect room = box.marginsRemoved(label->contentsMargins());
        const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
        const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                               QSize(advance, room.height()), room);
        return QRect(line.left(), box.top() + 2, advance, box.height() - 4);
    }

    // Controls stacked above a shown label must not lie over its text, and
    // the text must not run into the control beside it.
    void checkUncovered(QLabel* label) {
        if (!label->isVisibleTo(&form_) || coveredByDesign(label))
            return;
        QWidget* parent = label->parentWidget();
        const QRect text = textArea(label, QRect(label->pos(), label->sizeHint()));
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(label) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings[i]);
            if (!above || above->isWindow() || !above->isVisibleTo(&form_))
                continue;
            QRect area = above->geometry();
            if (auto* other = qobject_cast<QLabel*>(above); other && !other->text().isEmpty())
                area = textArea(other, area);
            if (!area.intersects(text))
                continue;
            if (area.left() > text.left())
                fail(label, QStringLiteral("runs %1 pixels into %2")
                                .arg(text.right() + 1 - area.left())
                                .arg(describe(above, &form_)));
            else
                fail(label, QStringLiteral("lies under %1").arg(describe(above, &form_)));
        }
    }

    // The login form lays the server choice over its own title: the choice
    // names the server itself.
    bool coveredByDesign(const QLabel* label) const {
        return form_.metaObject()->className() == QByteArrayLiteral("TForm1") &&
               label->text() == QStringLiteral("Sunucu:");
    }

    void checkButton(QAbstractButton* button) {
        if (button->text().isEmpty() || qobject_cast<QTabBar*>(button->parent()))
            return;
        QStyle* style = button->style();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (qobject_cast<QRadioButton*>(button)) {
            checkFits(button, button->text(), style->subElementRect(QStyle::SE_RadioButtonContents, &option, button));
        } else if (qobject_cast<QCheckBox*>(button)) {
            checkFits(button, button->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &option, button));
        } else if (qobject_cast<QPushButton*>(button)) {
            checkFits(button, button->text(), style->subElementRect(QStyle::SE_PushButtonContents, &option, button));
        } else if (qobject_cast<QToolButton*>(button)) {
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            checkFits(button, button->text(), button->rect().adjusted(frame, frame, -frame, -frame));
        }
    }

    // The room a line edit gives its text: the box less its frame, its text
    // margins and the two pixels it keeps on each side.
    void checkEdit(QLineEdit* edit) {
        if (qobject_cast<QComboBox*>(edit->parent()) || edit->displayText().isEmpty())
            return;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        option.midLineWidth = 0;
        QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        room = room.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
        checkFits(edit, edit->displayText(), room);
    }

    // Every tab whole on the bar, with no scroll arrows to reach one.
    void checkTabs(QTabWidget* pages) {
        QTabBar* bar = pages->tabBar();
        const int room = std::min(bar->width(), pages->width() - bar->x());
        if (bar->sizeHint().width() > room)
            fail(pages, QStringLiteral("tabs need %1 pixels, have %2").arg(bar->sizeHint().width()).arg(room));
        for (int i = 0; i < bar->count(); ++i) {
            const QFontMetrics fm(bar->font());
            const int needed = fm.horizontalAdvance(bar->tabText(i));
            if (bar->tabRect(i).width() < needed || bar->tabRect(i).right() >= room)
                fail(pages, QStringLiteral("tab \"%1\" is not shown whole").arg(bar->tabText(i)));
        }
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisibleTo(&form_))
                fail(pages, QStringLiteral("shows scroll arrows on its tab bar"));
    }

    // A cell's text has the column less the item margin on each side.
    static int cellRoom(const QTableView* grid, int column) {
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        return grid->columnWidth(column) - 2 * margin;
    }

    static bool isDate(const QString& text) {
        return QDate::fromString(text, tk::regional().shortDateFormat).isValid() ||
               QDate::fromString(text, Qt::ISODate).isValid();
    }

    // Titles and dates show whole, the dates in the rows shown and in every
    // column that holds dates.
    void checkGrid(QTableView* grid) {
        const QFontMetrics cells(grid->font());
        const QFontMetrics heads(grid->horizontalHeader()->font());
        const int headMargin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
        QAbstractItemModel* model = grid->model();
        auto* data = qobject_cast<tk::DBGrid*>(grid);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            if (heads.horizontalAdvance(title) > grid->columnWidth(c) - 2 * headMargin)
                cut << QStringLiteral("%1 title \"%2\": needs %3 pixels, column is %4")
                              .arg(describe(grid, &form_), title)
                              .arg(heads.horizontalAdvance(title) + 2 * headMargin)
                              .arg(grid->columnWidth(c));
            QStringList dates;
            if (data && data->columnField(c).contains(QStringLiteral("TARIH"), Qt::CaseInsensitive))
                dates << Date;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                if (isDate(text))
                    dates << text;
            }
            for (const QString& date : dates)
                if (cells.horizontalAdvance(date) > cellRoom(grid, c)) {
                    cut << QStringLiteral("%1: date %2 in column \"%3\" needs %4 pixels, has %5")
                               .arg(describe(grid, &form_), date, title)
                               .arg(cells.horizontalAdvance(date))
                               .arg(cellRoom(grid, c));
                    break;
                }
        }
    }

    tk::Form& form_;
};

class ReadabilityTest : public ScreenTest {
protected:
    ReadabilityTest() : ScreenTest(TestDb::Content::Demo) {}
};

TEST_F(ReadabilityTest, EveryFormShowsItsCaptionsAndValuesWhole) {
    ASSERT_NO_FATAL_FAILURE(startTerminal());
    const auto& forms = core::registeredForms();
    ASSERT_FALSE(forms.empty());
    for (const core::RegisteredForm& registered : forms) {
        SCOPED_TRACE(registered.name.toStdString());
        std::unique_ptr<tk::Form> form = registered.create(terminal, login.get());
        activate(*form);
        if (auto values = valuesInUse().find(registered.name); values != valuesInUse().end())
            values->second(*form);
        QCoreApplication::processEvents();

        Walker walker(*form);
        walker.walk();
        EXPECT_TRUE(walker.cut.isEmpty()) << registered.name.toStdString() << ":\n  "
                                          << walker.cut.join(QStringLiteral("\n  ")).toStdString();
        form->close();
        dialogs.clear();
    }
}

// The forms the program opens are all walked, each once.
TEST_F(ReadabilityTest, EveryOpenedFormIsRegistered) {
    QStringList names;
    for (const core::RegisteredForm& registered : core::registeredForms())
        names << registered.name;
    for (const char* form : {"TForm1", "TForm2", "TForm3", "TForm4", "TForm5", "TForm6", "TForm7", "TForm8", "TForm9", "TForm10"})
        EXPECT_TRUE(names.contains(QLatin1String(form))) << form;
    names.removeDuplicates();
    EXPECT_EQ(names.size(), static_cast<qsizetype>(core::registeredForms().size()));
}

// The handheld's default font is the application's where a screen names none.
TEST_F(ReadabilityTest, TheApplicationFontIsTheHandheldsSystemFont) {
    const QFont font = QApplication::font();
    EXPECT_EQ(font.pixelSize(), tk::handheldFontPixelSize());
    EXPECT_EQ(QFontInfo(font).family(), tk::handheldFontFamily());
}

} // namespace
