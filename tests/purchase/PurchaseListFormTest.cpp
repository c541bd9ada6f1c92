// The purchase invoice list driven as the store staff use it: the state radio
// buttons and "Alışlar", the supplier pick list, rows tapped in the grid,
// "Yeni Alış", "Fatura İçeriği" and the double tap, against a real store
// database. The purchase lines screen that opens is the real one; the test
// looks at what it was handed and closes it.

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "purchase/PurchaseLinesForm.h"
#include "purchase/PurchaseListForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

namespace {

const QString ClosedCannotChange = QStringLiteral("Kapalı Faturayı Değiştiremezsiniz");
// The message box text expected when "Yeni Alış" finds no supplier it can use. The refusal test
// compares it with the whole list of messages, so one extra box fails the test too.
const QString PickSupplier = QStringLiteral("Listeden Firma Seçiniz");
// The apostrophe is deliberate: listing and picking this firm fail if its name reaches a query
// unescaped. The fixture's own SQL has to write it doubled, as KAYA''NIN.
const QString Kaya = QStringLiteral("KAYA'NIN DEPOSU");

// What the purchase lines screen had been handed when it showed.
struct LinesSeen {
    // Adds up over every openLinesBy call of a test, while the fields below keep only what the
    // latest screen had.
    int shown = 0;
    QString headerId;
    QString caption;
    // -1 stands for a lines dataset that was not open, which keeps it apart from 0, an open
    // dataset with no lines.
    int lines = -1;
    QStringList listIds;   // the list's grid beneath it
};

// Fixture for the list tests. A test calls openList first, because the other helpers that touch
// the screen go through `list` without checking it. They then work the real controls by mouse, and
// openLinesBy leaves what the lines screen showed in `seen`. The database and the dialog recorder
// come from the base class.
class PurchaseListTest : public testsupport::ScreenTest {
protected:
    // The settings file has to exist before the terminal starts. Its user name, AYSE, is the one
    // the tests later look for in alfatkul to tell this terminal's headers from others.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeSetting(
            QStringLiteral("server.txt"), QStringLiteral("\r\nAYSE\r\n5678\r\n%1\r\nCOM1:\r\n").arg(db.path())));
        ASSERT_NO_FATAL_FAILURE(startTerminal(LoginBoxes::Keep));
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        // Four firms, inserted out of alphabetical order so that the sorted drop-down proves
        // something. Firm 4 gets no header at all and serves as the empty list.
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (1, 'KAYA''NIN DEPOSU')"));
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (2, 'DOĞAN İÇECEK')"));
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (3, 'PARK GIDA')"));
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (4, 'ŞEN KAĞIT')"));
        // Headers get their ids 1..5 from the database, in this order.
        const char* headers[] = {
            "'1', '1', 'KAYA''NIN DEPOSU', 'K', 3765.6, '2025-03-03'",
            "'2', '1', 'KAYA''NIN DEPOSU', 'A', 100.25, '2025-03-12'",
            "'3', '2', 'DOĞAN İÇECEK', 'A', null, '2025-03-12'",
            "'4', '2', 'DOĞAN İÇECEK', 'K', 1500, '2025-03-13'",
            "'5', '3', 'PARK GIDA', 'A', 40, '2025-03-14'",
        };
        // Each alfatno is the same as the id its header receives, so the tests can read the number
        // column as a list of ids. Headers 2, 3 and 5 are open ('A'), 1 and 4 closed ('K').
        for (const char* h : headers)
            db.exec(QStringLiteral("insert into alfatbaslik (alfatno, alfatfirmaid, alfatfirmaadi, alfatak, "
                                   "alfatgeneltop, alfattarihi) values (%1)")
                        .arg(QString::fromUtf8(h)));
        // The only line in the fixture. Opening header 3 must therefore show one line, and a
        // header without lines shows 0.
        db.exec(QStringLiteral("insert into alfatdetay (alfbasid, alfurunad, alfmiktar, alftutar, alftoplam) "
                               "values (3, 'KOLA 1 LT', 12, 22, 264)"));
    }

    // The form was built on the terminal and the login form, so it is destroyed here, ahead of
    // both.
    void TearDown() override { list.reset(); }

    // A second call builds the new form before the old one is destroyed, and the reference
    // returned earlier then dangles. The exposure check is an EXPECT because ASSERT can't be used
    // in a function that returns a value.
    TForm5& openList() {
        list = std::make_unique<TForm5>(terminal, login.get());
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return *list;
    }

    // The radio button chooses the state, and "Alışlar" then lists it; `true` means the open
    // headers.
    void listHeaders(bool open) {
        testsupport::click(open ? list->rb1 : list->rb2);
        testsupport::click(list->Button1);
    }

    // Picks a firm name in the drop-down list with the mouse.
    void pickSupplier(const QString& name) {
        tk::ComboBox* combo = list->ComboBox1;
        // The drop-down is disabled while a closed header is current, so a test must first make an
        // open one current. A failed ASSERT leaves only this helper; the calling test runs on
        // unless it checks for fatal failures.
        ASSERT_TRUE(combo->isEnabled());
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // The rows have no dependable place on screen until the popup is exposed, so the click has
        // to wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex item = view->model()->index(index, 0);
        // A row outside the visible part would be missed by the click. visualRect is in viewport
        // coordinates, which is why the viewport receives the event and not the view.
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        ASSERT_EQ(combo->text(), name);
    }

    // Reads the model and not the painted cells, so rows scrolled out of sight count as well. No
    // rows gives an empty list.
    QStringList gridColumn(int column) const {
        QStringList texts;
        const QAbstractItemModel* model = list->DBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }
    QStringList gridIds() const { return gridColumn(0); }

    // Aims at column 1, the widest, in viewport coordinates. It does not scroll, so the row must
    // already be visible.
    QPoint rowCentre(int row) const {
        tk::DBGrid* grid = list->DBGrid1;
        return grid->visualRect(grid->model()->index(row, 1)).center();
    }
    void clickRow(int row) { QTest::mouseClick(list->DBGrid1->viewport(), Qt::LeftButton, {}, rowCentre(row)); }

    // Runs `press` and records the purchase lines screen it opens, which is
    // closed again at once.
    void openLinesBy(const std::function<void()>& press) {
        // The hook is set before the press because the lines screen opens and closes inside that
        // press; set afterwards it would come too late.
        testsupport::whenShown<TForm7>([this](TForm7* form) {
            ++seen.shown;
            seen.headerId = form->Label6->caption();
            seen.caption = form->caption();
            seen.lines = form->ib2.active() ? form->ib2.recordCount() : -1;
            // Read while the lines screen is still up: closing that screen ends the connection and
            // with it the list, so the rows would be gone after the press.
            seen.listIds = gridIds();
            form->close();
        });
        press();
    }

    // A column name can't be a bound parameter, so it is put into the text, while the id is bound.
    // A null column compares equal to an empty QString, which the tests rely on.
    QString header(const QString& alid, const QString& column) const {
        return db.scalar(QStringLiteral("select %1 from alfatbaslik where alid = ?").arg(column), {alid.toInt()});
    }

    std::unique_ptr<TForm5> list;
    LinesSeen seen;
};

TEST_F(PurchaseListTest, OpensWithItsControlsInPlaceAndTheFirmNamesSorted) {
    TForm5& f = openList();
    EXPECT_EQ(f.caption(), QStringLiteral("Alış Faturası Girişi"));

    struct Placed {
        QWidget* control;
        QString caption;
        QRect place;
    };
    const Placed placed[] = {
        {f.Button1, QStringLiteral("Alışlar"), {0, -1, 59, 24}},
        {f.rb1, QStringLiteral("Açık"), {62, 4, 38, 19}},
        {f.rb2, QStringLiteral("Kapalı"), {102, 4, 45, 19}},
        {f.Button2, QStringLiteral("Yeni Alış"), {152, 0, 80, 46}},
        {f.ComboBox1, QString(), {1, 24, 148, 23}},
        {f.DBGrid1, QString(), {1, 48, 231, 130}},
        {f.Button3, QStringLiteral("Fatura İçeriği"), {128, 207, 75, 34}},
        {f.SpeedButton1, QStringLiteral("Ç"), {200, 232, 33, 24}},
    };
    for (const Placed& p : placed) {
        EXPECT_EQ(p.control->geometry(), p.place) << p.caption.toStdString();
        // The drop-down and the grid are not buttons, so the cast gives null and only their place
        // is checked.
        if (auto* b = qobject_cast<QAbstractButton*>(p.control)) {
            EXPECT_EQ(b->text(), p.caption);
        }
    }
    struct Caption {
        tk::Label* label;
        QString caption;
        QPoint at;
    };
    // Where a stand-in font draws the firm's caption wider than the
    // handheld's, the firm's name moves right by what it would run into it.
    const int pushed = std::max(0, f.Label2->x() + f.Label2->fontMetrics().horizontalAdvance(f.Label2->caption()) - 52);
    const Caption labels[] = {
        {f.Label1, QStringLiteral("Alış No:"), {3, 179}},   {f.Label4, QStringLiteral(".."), {52, 181}},
        {f.Label2, QStringLiteral("Firma Adı:"), {3, 193}}, {f.Label5, QStringLiteral(".."), {52 + pushed, 195}},
        {f.Label3, QStringLiteral("Alış Top.:"), {120, 179}}, {f.Label6, QStringLiteral(".."), {168, 179}},
    };
    for (const Caption& l : labels) {
        EXPECT_EQ(l.label->caption(), l.caption);
        EXPECT_EQ(l.label->pos(), l.at) << l.caption.toStdString();
    }

    const QStringList titles = {QStringLiteral("Alış No"), QStringLiteral("Firma Adı"), QStringLiteral("Al.Tar.")};
    const int widths[] = {40, 115, 55};
    // Fatal, because the loop below indexes three columns whatever the grid has.
    ASSERT_EQ(f.DBGrid1->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(f.DBGrid1->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(f.DBGrid1->columnWidth(c), widths[c]);
    }

    EXPECT_TRUE(f.rb1->isChecked());
    // Sorted the Turkish way: Ş comes after P.
    EXPECT_EQ(f.ComboBox1->items(), (QStringList{"DOĞAN İÇECEK", Kaya, "PARK GIDA", "ŞEN KAĞIT"}));
    EXPECT_EQ(f.ComboBox1->text(), QString());
    EXPECT_TRUE(f.ComboBox1->isEnabled());
    // Nothing has been listed yet, so there is no header whose lines could be opened and both
    // datasets are still closed.
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_FALSE(f.ib1.active());
    EXPECT_FALSE(f.ibc.active());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(PurchaseListTest, AlislarListsTheOpenOrTheClosedHeadersByAlidWithTheirDates) {
    TForm5& f = openList();
    listHeaders(true);
    EXPECT_EQ(gridIds(), (QStringList{"2", "3", "5"}));
    EXPECT_EQ(gridColumn(1), (QStringList{Kaya, "DOĞAN İÇECEK", "PARK GIDA"}));
    EXPECT_EQ(gridColumn(2), (QStringList{"2025-03-12", "2025-03-12", "2025-03-14"}));
    // Listing makes the first row current, and the labels and buttons follow that row without a
    // tap.
    EXPECT_EQ(f.Label4->caption(), "2");
    EXPECT_EQ(f.Label5->caption(), Kaya);
    EXPECT_EQ(f.Label6->caption(), "100,25.TL");
    EXPECT_TRUE(f.Button3->isEnabled());
    EXPECT_TRUE(f.ComboBox1->isEnabled());

    listHeaders(false);
    EXPECT_EQ(gridIds(), (QStringList{"1", "4"}));
    EXPECT_EQ(f.Label4->caption(), "1");
    EXPECT_EQ(f.Label6->caption(), "3765,6.TL");
    EXPECT_FALSE(f.Button3->isEnabled()) << "a closed header is current";
    EXPECT_FALSE(f.ComboBox1->isEnabled());

    // A header closed elsewhere leaves the open list at the next listing.
    db.exec(QStringLiteral("update alfatbaslik set alfatak = 'K' where alid = 3"));
    listHeaders(true);
    EXPECT_EQ(gridIds(), (QStringList{"2", "5"}));
    EXPECT_TRUE(f.ComboBox1->isEnabled());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(PurchaseListTest, PickingASupplierListsAllItsHeadersEvenWithAnApostropheInTheName) {
    TForm5& f = openList();
    pickSupplier(Kaya);
    // The "Açık" button is still checked, yet closed header 1 is listed: picking a supplier
    // ignores the state.
    EXPECT_EQ(gridIds(), (QStringList{"1", "2"}));
    EXPECT_EQ(f.Label4->caption(), "1");
    EXPECT_EQ(f.Label5->caption(), Kaya);
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_FALSE(f.ComboBox1->isEnabled()) << "the closed header is current";

    // Moves to header 2, which is open. This also enables the drop-down again, without which the
    // next pick would fail.
    clickRow(1);
    EXPECT_EQ(f.Label4->caption(), "2");
    EXPECT_TRUE(f.Button3->isEnabled());
    EXPECT_TRUE(f.ComboBox1->isEnabled());

    pickSupplier(QStringLiteral("DOĞAN İÇECEK"));
    EXPECT_EQ(gridIds(), (QStringList{"3", "4"}));
    // Header 3 has a null total, which leaves the number out and keeps the suffix.
    EXPECT_EQ(f.Label6->caption(), ".TL");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(PurchaseListTest, GrandTotalTextIsTheShortestNumberFollowedByTL) {
    struct Case {
        const char* amount;
        const char* text;
    };
    // The amounts are SQL fragments pasted into the update, so null and expressions work. The e0
    // literals make the server add in floating point, where the sum is slightly above 0.3, and the
    // label must still read 0,3.
    const Case cases[] = {
        {"null", ".TL"},
        {"0", "0.TL"},
        {"100.25", "100,25.TL"},
        {"1234567.5", "1234567,5.TL"},  // never grouped
        {"12.34567", "12,34567.TL"},    // not cut to a currency amount
        {"0.1e0 + 0.2e0", "0,3.TL"},
        {"-5.5", "-5,5.TL"},
    };
    TForm5& f = openList();
    for (const Case& c : cases) {
        db.exec(QStringLiteral("update alfatbaslik set alfatgeneltop = %1 where alid = 2").arg(QString::fromLatin1(c.amount)));
        // Header 2 is the first of the open ones, so it is current after the listing and its total
        // is the one on the label.
        listHeaders(true);
        EXPECT_EQ(f.Label6->caption(), QString::fromUtf8(c.text)) << "listed " << c.amount;
        // Leaving the row and coming back makes the label follow a change of row, a second way to
        // the same text besides listing.
        clickRow(1);
        clickRow(0);
        EXPECT_EQ(f.Label6->caption(), QString::fromUtf8(c.text)) << "scrolled " << c.amount;
    }
}

TEST_F(PurchaseListTest, AnEmptyListShowsNothingAndHandsAnEmptyHeaderIdOver) {
    TForm5& f = openList();
    pickSupplier(QStringLiteral("ŞEN KAĞIT"));
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(f.Label4->caption(), QString());
    EXPECT_EQ(f.Label5->caption(), QString());
    EXPECT_EQ(f.Label6->caption(), ".TL");
    // An empty list has no closed header to forbid it, so the button stays enabled and the lines
    // screen must cope with an empty id.
    EXPECT_TRUE(f.Button3->isEnabled());

    openLinesBy([&] { testsupport::click(f.Button3); });
    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.headerId, QString());
    EXPECT_EQ(seen.caption, QStringLiteral("Ürün Alımı:"));
    // 0 and not -1: the lines dataset was opened and found nothing for the empty id.
    EXPECT_EQ(seen.lines, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(PurchaseListTest, FaturaIceriginOpensTheLinesOfTheCurrentHeader) {
    TForm5& f = openList();
    listHeaders(true);
    // The second open header is 3, the one with a line.
    clickRow(1);
    openLinesBy([&] { testsupport::click(f.Button3); });

    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.headerId, "3");
    EXPECT_EQ(seen.caption, QStringLiteral("Ürün Alımı:DOĞAN İÇECEK"));
    EXPECT_EQ(seen.lines, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(PurchaseListTest, ADoubleTapOpensEvenAClosedHeader) {
    TForm5& f = openList();
    listHeaders(false);
    clickRow(1);
    ASSERT_EQ(f.Label4->caption(), "4");
    // With the button disabled, the double tap is shown to open a closed header on a path of its
    // own.
    ASSERT_FALSE(f.Button3->isEnabled());
    openLinesBy([&] { QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, rowCentre(1)); });

    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.headerId, "4");
    EXPECT_EQ(seen.caption, QStringLiteral("Ürün Alımı:DOĞAN İÇECEK"));
}

TEST_F(PurchaseListTest, YeniAlisStoresTheInvoiceForThePickedSupplierAndOpensIt) {
    TForm5& f = openList();
    pickSupplier(QStringLiteral("PARK GIDA"));
    openLinesBy([&] { testsupport::click(f.Button2); });

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from alfatbaslik")), "6") << "one header stored";
    // The database hands out rising ids and nobody else is inserting here, so the highest is the
    // new header's. The expected alfatno is that same id.
    const QString id = db.scalar(QStringLiteral("select max(alid) from alfatbaslik"));
    const std::pair<const char*, QString> stored[] = {
        {"alfatno", id},       {"alfatak", "A"},  {"alfatkul", "AYSE"},
        {"alfatfirmaid", "3"}, {"alfatfirmaadi", "PARK GIDA"},
    };
    for (const auto& [column, value] : stored)
        EXPECT_EQ(header(id, QString::fromLatin1(column)), value) << column;

    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.headerId, id);
    EXPECT_EQ(seen.caption, QStringLiteral("Ürün Alımı:PARK GIDA"));
    EXPECT_EQ(seen.lines, 0);

    // PARK GIDA also owns header 5, so a listing by supplier would show two rows here.
    EXPECT_EQ(seen.listIds, QStringList{id}) << "the new header alone";
    EXPECT_EQ(f.ComboBox1->text(), QString());
    // The lines screen ends the connection when it closes, which closes the
    // list until the next listing.
    EXPECT_FALSE(f.ib1.active());
    // A closed list disables the button, unlike the open but empty list, where it stays enabled.
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_FALSE(f.ComboBox1->isEnabled());
    EXPECT_FALSE(f.ib1.controlsDisabled());
    EXPECT_FALSE(f.ibc.controlsDisabled());
}

TEST_F(PurchaseListTest, YeniAlisWritesTheSupplierIntoItsOwnHeaderWhenAnotherTerminalStartsOneMeanwhile) {
    TForm5& f = openList();
    pickSupplier(QStringLiteral("DOĞAN İÇECEK"));
    // Once this terminal's header has its id, another terminal stores a
    // blank open header of its own, which gets the next id.
    bool otherStarted = false;
    f.ib1.afterPost = [&] {
        // Posts made before the header has its id are passed over, and the flag keeps later posts
        // from inserting more blank headers.
        if (otherStarted || f.ib1.fieldByName(QStringLiteral("ALID")).isNull())
            return;
        otherStarted = true;
        db.exec(QStringLiteral("insert into alfatbaslik (alfatak, alfatkul) values ('A', 'ADMIN')"));
    };
    openLinesBy([&] { testsupport::click(f.Button2); });

    ASSERT_TRUE(otherStarted);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    const QString other = db.scalar(QStringLiteral("select alid from alfatbaslik where alfatkul = 'ADMIN'"));
    const QString ours = db.scalar(QStringLiteral("select alid from alfatbaslik where alfatkul = 'AYSE'"));
    ASSERT_FALSE(ours.isEmpty());
    // Confirms that the race took place: the other header has the higher id, so code that looked
    // for its own header by the highest id would have written the supplier into the wrong one.
    EXPECT_GT(other.toInt(), ours.toInt());
    EXPECT_EQ(header(other, "alfatfirmaid"), QString()) << "the other terminal's header is left alone";
    EXPECT_EQ(header(other, "alfatno"), QString());
    EXPECT_EQ(header(ours, "alfatfirmaid"), "2");
    EXPECT_EQ(header(ours, "alfatfirmaadi"), "DOĞAN İÇECEK");
    EXPECT_EQ(header(ours, "alfatno"), ours);
    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.headerId, ours);
    EXPECT_EQ(seen.listIds, QStringList{ours});
}

TEST_F(PurchaseListTest, YeniAlisShowsItsOwnHeaderEvenWhenAnotherInvoiceCarriesItsNumber) {
    // An invoice typed on the desktop side whose number is the id the new
    // header is about to get.
    db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaadi, alfatak) values (100, '6', 'PARK GIDA', 'K')"));
    TForm5& f = openList();
    pickSupplier(QStringLiteral("PARK GIDA"));
    openLinesBy([&] { testsupport::click(f.Button2); });

    const QString ours = db.scalar(QStringLiteral("select alid from alfatbaslik where alfatkul = 'AYSE'"));
    // The clash exists only if the new id really is 6. Header 100 was stored with an explicit id,
    // and the new one is still expected to continue from the fixture's five.
    ASSERT_EQ(ours, "6");
    // Looking the new header up by its number would find header 100 too and give two rows.
    EXPECT_EQ(seen.listIds, QStringList{ours});
    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.headerId, ours);
}

// "Yeni Alış" stores nothing before its supplier is known, or every
// "finish one invoice, start the next" would leave a blank open header in
// every open list, here and on the desktop.
TEST_F(PurchaseListTest, YeniAlisWithoutAKnownSupplierStoresNothingAndAsksForOne) {
    struct Case {
        const char* what;
        // Brings the screen to the state in which "Yeni Alış" must refuse. It runs after openList
        // and is handed the new form.
        std::function<void(TForm5&)> before;
    } cases[] = {
        {"nothing picked", [this](TForm5&) { listHeaders(false); }},
        {"the next invoice, the choice cleared by the one before",
         [this](TForm5& f) {
             pickSupplier(QStringLiteral("PARK GIDA"));
             openLinesBy([&] { testsupport::click(f.Button2); });
             ASSERT_EQ(seen.shown, 1);
             EXPECT_EQ(f.ComboBox1->text(), QString());
         }},
        // Last: it removes a firm of the fixture.
        {"a firm removed since the list was filled",
         [this](TForm5&) {
             pickSupplier(QStringLiteral("PARK GIDA"));
             db.exec(QStringLiteral("delete from cari where cid = 3"));
         }},
    };
    // The database and `seen` carry over from case to case: the second stores a header and opens a
    // lines screen. Each round therefore compares with values taken just before its press, not
    // with fixed numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm5& f = openList();
        // A failed ASSERT inside the lambda returns from the lambda alone, so the wrapper is
        // needed to stop the test.
        ASSERT_NO_FATAL_FAILURE(c.before(f));
        const QString headers = db.scalar(QStringLiteral("select count(*) from alfatbaslik"));
        const QStringList listed = gridIds();
        const bool listOpen = f.ib1.active();
        const int shown = seen.shown;
        // Drops boxes from the preparation, so the check below sees this press alone.
        dialogs.clear();

        openLinesBy([&] { testsupport::click(f.Button2); });

        EXPECT_EQ(dialogs.messages(), QStringList{PickSupplier});
        EXPECT_EQ(seen.shown, shown);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from alfatbaslik")), headers);
        // The list is left as it was, and its grid goes on following it.
        EXPECT_EQ(f.ib1.active(), listOpen);
        EXPECT_EQ(gridIds(), listed);
        EXPECT_FALSE(f.ib1.controlsDisabled());
        EXPECT_FALSE(f.ibc.controlsDisabled());
        EXPECT_FALSE(f.ibc.active());
    }
}

TEST_F(PurchaseListTest, TheMenusPurchaseButtonOpensTheListAndItsCloseButtonEndsTheConnection) {
    // The user has to exist with the same name and password as in the settings file, or the login
    // never reaches the menu.
    db.exec(QStringLiteral("insert into kul (kulad, kulsifre) values ('AYSE', '5678')"));
    login->show();
    testsupport::click(login->Button6);
    ASSERT_TRUE(login->inMenu()) << dialogs.texts().join('|').toStdString();

    QString caption;
    QStringList firms;
    // Turns null by itself when the form is deleted, so it can be tested after the press without
    // touching freed memory.
    QPointer<TForm5> opened;
    bool connectedWhileListed = false;
    // Everything is copied out while the form lives, because it is gone once the menu button's
    // click returns. Capturing locals by reference works since the callback runs inside that
    // click.
    testsupport::whenShown<TForm5>([&](TForm5* shown) {
        opened = shown;
        caption = shown->caption();
        firms = shown->ComboBox1->items();
        testsupport::click(shown->Button1);
        // Taken between the listing and the close button, so the connection is seen up here and
        // down after the return.
        connectedWhileListed = terminal.connection().connected();
        testsupport::click(shown->SpeedButton1);
    });
    testsupport::click(login->Button4);
    EXPECT_EQ(caption, QStringLiteral("Alış Faturası Girişi"));
    EXPECT_EQ(firms.size(), 4);
    EXPECT_TRUE(connectedWhileListed);
    EXPECT_FALSE(terminal.connection().connected());
    EXPECT_TRUE(opened.isNull()) << "destroyed when it returns";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

} // namespace
