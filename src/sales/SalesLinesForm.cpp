#include "sales/SalesLinesForm.h"

#include <QCoreApplication>
#include <QIcon>
#include <QScopedValueRollback>

#include <cmath>
#include <memory>

#include "accounts/StatementOpener.h"
#include "core/FormRegistry.h"
#include "data/LikePattern.h"
#include "data/QueryTools.h"
#include "sales/LineHistory.h"
#include "sales/PreviousSalesForm.h"
#include "sales/SalesLinesOpener.h"
#include "sales/SalesListForm.h"
#include "stock/ProductLookup.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

// The button pictures are compiled into a static library, whose resource
// initialiser the linker would otherwise leave out.
static void initResources() { Q_INIT_RESOURCE(sales); }

namespace {

constexpr int LightBlue = 16768405;
constexpr int Yellow = 65535;
constexpr int White = 16777215;
constexpr int Red = 255;
constexpr int FormLeft = 3;
constexpr int FormTop = 20;

const QString Enter = QString(QChar(13));

// The products found: sale and purchase prices at two places, as the grid
// and the price box show them, and the stock on hand the screen shows of
// the first, read in the same answer.
QString productSelect() {
    return QStringLiteral("select uid, ubarkod, obrk2, uad, cast(usonalfiyat as numeric(10,2)) usonalfiyat, ukod, "
                          "ubirim, ukdvmatrah, uotv, uakpas, cast(usonsatfiy as numeric(10,2)) usonsatfiy, ugrup1, "
                          "ugrup2, ") +
           stock::stockOnHandColumn() + QStringLiteral(" from urunler");
}

const QString LinesSelect = QStringLiteral(
    "select SFATAK, cast(sfatalmaliyet as numeric(10,2)) sfatalmaliyet, "
    "cast(SFATARATOPLAM as numeric(10,2)) sfataratoplam, SFATBASID, SFATBIRIM, SFATID, SFATISK2, "
    "SFATISK3, SFATISKTOPLAM, SFATIST1, SFATKDV, SFATKDVTOPLAM, SFATMIKTAR, SFATOTV, SFATOTVTOPLAM, "
    "SFATTAR, cast(SFATTOPLAM as numeric(10,2)) sfattoplam, cast(sfattutar as numeric(10,2)) sfattutar, "
    "SFATUGR1, SFATUGR2, SFATUID, SFATURUNAD, SFATURUNBARKOD, SFATURUNKOD from sfatdetay "
    "where sfatbasid = :SFATBASID");

invoice::LinesTable salesLines() {
    return {.table = QStringLiteral("sfatdetay"),
            .idColumn = QStringLiteral("SFATID"),
            .linkColumn = QStringLiteral("SFATBASID"),
            .columns = {QStringLiteral("SFATAK"), QStringLiteral("SFATARATOPLAM"), QStringLiteral("SFATUID"),
                        QStringLiteral("SFATBASID"), QStringLiteral("SFATBIRIM"), QStringLiteral("SFATID"),
                        QStringLiteral("SFATISK2"), QStringLiteral("SFATISK3"), QStringLiteral("SFATISKTOPLAM"),
                        QStringLiteral("SFATIST1"), QStringLiteral("SFATKDV"), QStringLiteral("SFATKDVTOPLAM"),
                        QStringLiteral("SFATMIKTAR"), QStringLiteral("SFATOTV"), QStringLiteral("SFATOTVTOPLAM"),
                        QStringLiteral("SFATTOPLAM"), QStringLiteral("SFATTUTAR"), QStringLiteral("SFATURUNAD"),
                        QStringLiteral("SFATURUNBARKOD"), QStringLiteral("SFATURUNKOD"),
                        QStringLiteral("SFATALMALIYET"), QStringLiteral("SFATUGR1"), QStringLiteral("SFATUGR2")},
            .select = LinesSelect,
            // The lines carry the sale's number; a number the desktop gave
            // two headers is refused rather than written under either.
            .header = {.table = QStringLiteral("sbaslik"),
                       .linkColumn = QStringLiteral("satfatno"),
                       .openCondition = QStringLiteral("satak = 'A'"),
                       .notOpenText = &sales::saleNotOpenText},
            .journal = {.headerId = QStringLiteral("satid"),
                        .document = QStringLiteral("satis_id"),
                        .product = QStringLiteral("SFATUID"),
                        .added = QStringLiteral("satış satırı eklendi"),
                        .removed = QStringLiteral("satış satırı silindi"),
                        .changed = QStringLiteral("satış satırı değişti"),
                        .described = {{"SFATURUNAD", "ürün"},
                                      {"SFATMIKTAR", "miktar"},
                                      {"SFATTUTAR", "fiyat", core::Shown::Amount}}}};
}

const QString NoProduct = QStringLiteral("Bu Ad/Barkodda Ürün Yok?");
const QString ProductsClosed = QStringLiteral("Ürünler Tablosu aktif değil..");
const QString ConfirmClose = QStringLiteral(
    "Satışı Kapatmak istediğinizden Eminmisiniz?\n\rFaturayı El Terminalinden açamazsınız. PC den açmanız gerekir..");
const QString ConfirmPrint = QStringLiteral("Yazıcı Onayı?\n\rSatış içeriği Yazdırılsınmı?");

// The lines are always opened from a sales list that stays beneath them; made
// on their own, they bring a list of their own, which goes with them.
std::unique_ptr<tk::Form> createWithList(core::Terminal& terminal, QWidget* owner) {
    auto* list = new TForm6(terminal, owner);
    auto lines = std::make_unique<TForm8>(terminal, owner, *list);
    list->setParent(lines.get(), list->windowFlags());
    return lines;
}

[[maybe_unused]] const bool registered = core::registerForm<TForm8>(&createWithList);
} // namespace

namespace sales {

invoice::LinesTable linesTable() { return salesLines(); }

void showSalesLines(TForm6& list, const QString& fatNo, const QString& firmaAdi, const QString& firmaId) {
    tk::showModalForm(std::make_unique<TForm8>(list.terminal, nullptr, list), [&](TForm8& form) {
        form.setCaption(fatNo + QStringLiteral("./.") + firmaAdi);
        form.Label6->setCaption(fatNo);
        form.Edit3->setText(firmaId);
    });
}

} // namespace sales

TForm8::TForm8(core::Terminal& terminal, QWidget* owner, TForm6& list)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ib2(terminal.connection(), QStringLiteral("ib2")),
      lines(terminal, ib2, salesLines()),
      slip(terminal.connection()),
      ckhes(slip.balanceQuery()),
      ibp(slip.requestQuery()),
      closing(terminal, list.ib1),
      list_(list) {
    closing.onStatus = [this](const QString& text) { paintStatus(text); };
    setUpQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm8::~TForm8() = default;

void TForm8::setUpQueries() {
    ib1.packetSize = 3;
    ib1.readOnly = true;
    ib1.setSql(QStringLiteral("select * from urunler"));
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.afterClose = [this] { ib1AfterClose(); };

    ib2.afterOpen = [this] { ib2AfterOpen(); };
    ib2.afterPost = [this] { ib2AfterPost(); };
    ib2.afterClose = [this] { ib2AfterClose(); };
}

void TForm8::createControls() {
    setCaption(QStringLiteral("Satış İçeriği"));
    setClientSize(241, 270);
    setColor(LightBlue);

    auto label = [this](const QString& caption, int x, int y, int w, int h, int px = 11, bool bold = false) {
        auto* l = new tk::Label(this, caption);
        tk::setFont(l, QStringLiteral("Arial"), px, bold);
        tk::place(l, x, y, w, h);
        return l;
    };
    auto edit = [this](int x, int y, int w, int h) {
        auto* e = new tk::Edit(this);
        tk::place(e, x, y, w, h);
        return e;
    };
    auto button = [this](const QString& caption, int x, int y, int w, int h) {
        auto* b = new tk::Button(this, caption);
        tk::place(b, x, y, w, h);
        return b;
    };
    auto grid = [this](tk::DataSource& source, int x, int y, int w, int h) {
        auto* g = new tk::DBGrid(this, source);
        tk::place(g, x, y, w, h);
        g->setTitleFont(QStringLiteral("Calibri"), 11);
        tk::setFont(g, QStringLiteral("Calibri Light"), 9);
        g->setRowSelect(true);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setFrameShape(QFrame::NoFrame);
        return g;
    };

    rb1 = new tk::RadioButton(this, QStringLiteral("Barkod"), true);
    tk::place(rb1, -1, -3, 52, 17);
    rb2 = new tk::RadioButton(this, QStringLiteral("Ürün Adı"));
    tk::place(rb2, -1, 12, 59, 17);
    Edit1 = edit(60, 2, 105, 21);
    Edit1->setUpperCase(true);
    Label7 = label(QStringLiteral("St:"), 168, 2, 14, 14, 11, true);
    Label9 = label(QStringLiteral("0"), 170, 14, 6, 14, 11, true);
    initResources();
    BitBtn1 = new tk::BitButton(this, QString());   // prints the slip
    BitBtn1->setIcon(QIcon(QStringLiteral(":/sales/print.png")));
    tk::place(BitBtn1, 191, 0, 25, 23);
    BitBtn2 = new tk::BitButton(this, QString());   // earlier sales of the product
    BitBtn2->setIcon(QIcon(QStringLiteral(":/sales/history.png")));
    tk::place(BitBtn2, 217, 0, 25, 24);

    Datasource1 = new tk::DataSource(ib1, this);
    DBGrid1 = grid(*Datasource1, 0, 29, 243, 67);
    DBGrid1->addColumn(QStringLiteral("ubarkod"), QStringLiteral("Barkod"), 70);
    DBGrid1->addColumn(QStringLiteral("uad"), QStringLiteral("Ürün Adı"), 130);
    DBGrid1->addColumn(QStringLiteral("usonsatfiy"), QStringLiteral("Ad.Fiy"), 26, Qt::AlignRight);

    Label2 = label(QStringLiteral("Adet:"), 3, 101, 22, 12, 9);
    Edit2 = edit(28, 101, 29, 21);
    Label8 = label(QStringLiteral("Sat.F.:"), 64, 101, 28, 12, 9);
    Edit5 = edit(93, 101, 36, 21);
    Button6 = button(QStringLiteral(","), 132, 105, 16, 15);
    Button1 = button(QStringLiteral("+"), 151, 99, 22, 23);
    tk::setFont(Button1, QStringLiteral("Arial"), 21, true);
    Button1->setToolTip(QStringLiteral("Ürün Ekle"));
    Button2 = button(QStringLiteral("-"), 172, 99, 23, 23);
    tk::setFont(Button2, QStringLiteral("Arial"), 21, true);
    Button2->setToolTip(QStringLiteral("Ürün Çıkar"));
    Label1 = label(QStringLiteral("Toplam:"), 200, 99, 36, 14, 9);
    // The running total reaches the form's edge: in the smaller of the
    // screen's two label sizes a total in the ten thousands still shows whole.
    Label5 = label(QStringLiteral("0"), 202, 111, 6, 14, 9);
    tk::setFontColor(Label5, Red);
    Label3 = label(QStringLiteral("Ürünler:"), 3, 128, 32, 12, 9);
    Label4 = label(QStringLiteral("0"), 40, 128, 6, 14);
    tk::setFontColor(Label4, Red);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Button5 = button(QStringLiteral("hesapla"), 64, 128, 52, 17);
    Label10 = label(QStringLiteral("0"), 73, 130, 6, 14);
    tk::setFontColor(Label10, Red);
    Label10->setVisible(false);
    Label6 = label(QStringLiteral("0"), 102, 130, 6, 14);
    tk::setFontColor(Label6, Red);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setVisible(false);
    Button4 = button(QStringLiteral("Cari Ekr."), 128, 125, 49, 21);
    Button3 = button(QStringLiteral("Sat.Kapat"), 175, 125, 63, 21);

    Datasource2 = new tk::DataSource(ib2, this);
    DBGrid2 = grid(*Datasource2, -1, 146, 243, 113);
    DBGrid2->addColumn(QStringLiteral("sfaturunbarkod"), QStringLiteral("Barkod"), 70);
    DBGrid2->addColumn(QStringLiteral("sfaturunad"), QStringLiteral("Ürün Adı"), 100);
    DBGrid2->addColumn(QStringLiteral("sfatmiktar"), QStringLiteral("Ad."), 21, Qt::AlignRight);
    DBGrid2->addColumn(QStringLiteral("sfattutar"), QStringLiteral("Toplam"), 37, Qt::AlignRight);
    DBGrid2->setColumnEditable(2, true);
    DBGrid2->setColumnEditable(3, true);

    Edit3 = edit(136, 157, 80, 21);
    Edit3->setText(QStringLiteral("Edit3"));
    Edit3->setVisible(false);
    Memo1 = new tk::Memo(this);
    tk::place(Memo1, 24, 176, 208, 90);
    Memo1->setLines({QStringLiteral("MEMO1")});
    Memo1->setVisible(false);
    Memo2 = new tk::Memo(this);
    tk::place(Memo2, 56, 224, 150, 37);
    Memo2->setLines({QStringLiteral("Memo2")});
    Memo2->setVisible(false);
    Memo3 = new tk::Memo(this);
    tk::place(Memo3, 26, 171, 150, 90);
    Memo3->setVisible(false);

    onShow = [this] { FormShow(); };
    onPaint = [this] { FormPaint(); };
    onClose = [this] { FormClose(); };
    Edit1->onEnter = [this] { Edit1Enter(); };
    Edit1->onExit = [this] { Edit1Exit(); };
    Edit1->onKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Edit1->setScanBox(true);
    rb1->onClick = [this] { rb1MouseUp(); };
    rb2->onClick = [this] { rb2MouseUp(); };
    DBGrid1->onCellClick = [this] { DBGrid1CellClick(); };
    Edit2->onEnter = [this] { Edit2Enter(); };
    Edit2->onExit = [this] { Edit2Exit(); };
    Edit2->onKeyPress = [this](QChar& key) { Edit2KeyPress(key); };
    Edit5->onEnter = [this] { Edit5Enter(); };
    Edit5->onExit = [this] { Edit5Exit(); };
    Edit5->onKeyPress = [this](QChar& key) { Edit5KeyPress(key); };
    Button6->onClick = [this] { Button6Click(); };
    Label8->onClick = [this] { Label8Click(); };
    Button1->onClick = [this] { Button1Click(); };
    // A "+" that fails is heard, as a failed scan is.
    Button1->setFailureBell(true);
    Edit5->setFailureBell(true);
    Button2->onClick = [this] { Button2Click(); };
    DBGrid2->onColExit = [this] { DBGrid2ColExit(); };
    lineHistory = new sales::LineHistory(terminal, *this, *DBGrid2, ib2, *Edit1);
    Button5->onClick = [this] { Button5Click(); };
    Button4->onClick = [this] { Button4Click(); };
    BitBtn2->onClick = [this] { BitBtn2Click(); };
    Button3->onClick = [this] { Button3Click(); };
    BitBtn1->onClick = [this] { BitBtn1Click(); };

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit5);
    setTabOrder(Edit5, Button1);
}

// --- Opening and closing the screen ------------------------------------------

void TForm8::FormCreate() {
    Label10->setCaption(QString());
    Label5->setCaption(QStringLiteral("0"));
    setPosition(FormLeft, FormTop);
    DBGrid1->setDefaultRowHeight(15);
    DBGrid2->setDefaultRowHeight(15);
    Memo3->setLines(sales::loadSlipSettings(QString::fromLatin1(sales::kPrinterSettingsFile)));
}

void TForm8::FormShow() {
    lines.show(Label6->caption());
    // The total "hesapla" showed, discount and all, stays when the lines
    // come back by themselves: an open sale's slip prints it.
    lines.keepShownOn(this, [this] { showLinesAgain(); });
    Memo2->clear();
    Memo2->setLines(sales::loadSlipSettings(QString::fromLatin1(sales::kFirmSettingsFile)));
    // The clerk scans first: the scanner types into whatever has the focus.
    Edit1->setFocus();
}

void TForm8::FormPaint() {
    if (pos() != QPoint(FormLeft, FormTop))
        setPosition(FormLeft, FormTop);
}

void TForm8::FormClose() {
    // Everything is committed and every query of the connection closes, as
    // at a disconnect; the list's header query then reads the sale again.
    terminal.connection().reconnect();
    list_.ib1.open();
}

// --- The product search ------------------------------------------------------

void TForm8::Edit1Enter() {
    Edit1->clear();
    Edit1->setColor(Yellow);
}

void TForm8::Edit1Exit() { Edit1->setColor(White); }

void TForm8::Edit1KeyPress(QChar& key) {
    if (key != QChar(13))
        return;
    const QString typed = Edit1->text();
    // A scan is at least three characters; shorter is a slip of the finger,
    // left selected so that the next scan replaces it instead of following it.
    if (typed.toUtf8().size() < 3) {
        Edit1->selectAll();
        return;
    }
    if (rb1->isChecked()) {
        ib1.close();
        ib1.setSql(productSelect() + QStringLiteral(" where ") +
                   stock::barcodeCondition(stock::BarcodeMatch::Contains, typed));
        stock::bindBarcode(ib1, stock::BarcodeMatch::Contains, typed);
        stock::bindStockKinds(ib1);
        ib1.open();
    }
    if (rb2->isChecked()) {
        ib1.close();
        ib1.setSql(productSelect() + QStringLiteral(" where uad like :UAD") + data::LikeEscapeClause);
        ib1.paramByName(QStringLiteral("UAD")).setAsString(data::likeContains(typed));
        stock::bindStockKinds(ib1);
        ib1.open();
    }
}

void TForm8::rb1MouseUp() { Edit1->setFocus(); }

void TForm8::rb2MouseUp() { Edit1->setFocus(); }

void TForm8::ib1AfterOpen() {
    if (ib1.isEmpty()) {
        if (tk::askAfterFailedScan(NoProduct))
            ib1.close();
        return;
    }
    // The grid binds its columns (ubarkod, uad, usonsatfiy) by name on open.
    Edit5->setText(ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
    Edit2->setFocus();
    if (!ib2.active())
        ib2.open();

    Label9->setCaption(QString::number(ib1.fieldByName(stock::StockOnHandColumn).asInteger()));
}

void TForm8::ib1AfterClose() { Label9->setCaption(QStringLiteral("0")); }

// --- Quantity and price --------------------------------------------------------

void TForm8::DBGrid1CellClick() {
    if (!ib1.active())
        return;
    Edit5->setText(ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
    Edit2->setFocus();
}

void TForm8::Edit2Enter() {
    Edit2->setColor(Yellow);
    Edit2->clear();
}

void TForm8::Edit2Exit() { Edit2->setColor(White); }

void TForm8::Edit2KeyPress(QChar& key) {
    if (key == QChar(13))
        Edit5->setFocus();
}

void TForm8::Edit5Enter() { Edit5->setColor(Yellow); }

void TForm8::Edit5Exit() { Edit5->setColor(White); }

void TForm8::Edit5KeyPress(QChar& key) {
    if (key == QChar(13) && !Edit5->text().isEmpty())
        Button1Click();
}

void TForm8::Button6Click() {
    if (!ib1.active())
        return;
    Edit5->setText(Edit5->text() + QStringLiteral(",5"));
    Edit5->setFocus();
}

void TForm8::Label8Click() {
    if (ib1.active())
        tk::showMessage(QStringLiteral("Fiyat : ") + ib1.fieldByName(QStringLiteral("usonalfiyat")).asString());
}

// --- The lines -------------------------------------------------------------------

void TForm8::showLineCountAndTotal() {
    ib2.last();
    Label4->setCaption(QString::number(ib2.recordCount()));
    ib2.first();
    Label5->setCaption(tk::floatToStr(sales::linesTotal(ib2)));
}

void TForm8::ib2AfterOpen() {
    // The grid binds its four columns by name on open.
    showLineCountAndTotal();
}

void TForm8::Button1Click() {
    // A line edit still in the grid is stored on its own, whatever becomes
    // of the new line.
    if (ib2.active() && ib2.state() == data::QueryState::Edit)
        ib2.post();
    if (Edit2->text().isEmpty())
        Edit2->setText(QStringLiteral("0"));
    if (Edit5->text().isEmpty())
        Edit5->setText(QStringLiteral("0"));
    if (!ib1.active() || ib1.isEmpty()) {
        invoice::askToScanAgain(Edit2->text(), *Edit1);
        return;
    }

    try {
        lines.add([this] { fillNewLine(); }, [this] { readyForNextScan(); });
    } catch (const invoice::InvoiceNotOpen& e) {
        showSaleNoLongerOpen(e);
    }
}

void TForm8::fillNewLine() {
    auto product = [this](const char* column) { return ib1.fieldByName(QString::fromLatin1(column)).asString(); };
    auto line = [this](const char* column) -> data::Field& {
        return ib2.fieldByName(QString::fromLatin1(column));
    };
    line("sfatbasid").setAsString(Label6->caption());
    line("sfaturunkod").setAsString(product("ukod"));
    line("sfaturunbarkod").setAsString(product("ubarkod"));
    line("sfaturunad").setAsString(product("uad"));
    line("sfatmiktar").setAsString(Edit2->text());
    line("sfatbirim").setAsString(product("ubirim"));
    line("sfatkdv").setAsString(product("ukdvmatrah"));
    line("sfatotv").setAsString(product("uotv"));
    line("sfattutar").setAsString(Edit5->text());
    line("sfatak").setAsString(product("uakpas"));
    line("sfatuid").setAsString(product("uid"));
    line("sfatugr1").setAsString(product("ugrup1"));
    line("sfatugr2").setAsString(product("ugrup2"));
    line("sfatalmaliyet").setAsString(product("usonalfiyat"));
    // From the price as the line keeps it (the lines query holds it at two
    // places), so that the stored total is quantity times the stored price
    // and the header, the account and the slip agree with it.
    line("sfattoplam").setAsFloat(tk::lineTotal(line("sfatmiktar").asInteger(), line("sfattutar").asFloat()));
}

void TForm8::readyForNextScan() {
    Edit2->setText(QStringLiteral("0"));
    Edit5->setText(QStringLiteral("0"));
    if (ib1.active())
        ib1.close();
    setPosition(FormLeft, FormTop);
    Edit1->setFocus();
}

void TForm8::Button2Click() {
    try {
        if (lines.removeCurrent())
            showLineCountAndTotal();
    } catch (const invoice::InvoiceNotOpen& e) {
        showSaleNoLongerOpen(e);
    }
}

void TForm8::DBGrid2ColExit() {
    if (ib2.state() == data::QueryState::Edit)
        ib2.post();
}

void TForm8::ib2AfterPost() {
    // However the edit was posted (leaving its column, Enter in the cell, a
    // tap on another line, "+"), the line is written once: its quantity,
    // its price and their total in one guarded statement and one commit.
    storeLineEdit();
}

void TForm8::storeLineEdit() {
    const data::Field& quantity = ib2.fieldByName(QStringLiteral("sfatmiktar"));
    const data::Field& price = ib2.fieldByName(QStringLiteral("sfattutar"));
    const QVariant id = ib2.fieldByName(QStringLiteral("sfatid")).value();
    const double oldTotal = ib2.fieldByName(QStringLiteral("sfattoplam")).shownValue().toDouble();
    const double newTotal = tk::lineTotal(quantity.asInteger(), price.asFloat());
    // Only what the clerk changed, each guarded by the value shown: a line
    // another terminal changed meanwhile is not written over.
    const std::vector<invoice::LineChange> changes{
        {QStringLiteral("sfatmiktar"), quantity.value(), true, quantity.shownValue()},
        {QStringLiteral("sfattutar"), price.value(), true, price.shownValue(),
         QStringLiteral("cast(sfattutar as numeric(10,2))")},
        {QStringLiteral("sfattoplam"), newTotal}};
    // The change goes by its own statement, not by the query's.
    ib2.cancelUpdates();
    bool written = false;
    try {
        written = lines.change(id, changes);
    } catch (const invoice::InvoiceNotOpen& e) {
        showSaleNoLongerOpen(e);
        return;
    }
    if (!id.isNull())
        data::locate(ib2, QStringLiteral("sfatid"), id.toLongLong());
    if (!written) {
        tk::showMessage(data::RowChangedElsewhere::text());
        showLineCountAndTotal();
        return;
    }
    Label5->setCaption(tk::floatToStr(tk::roundTo4(tk::strToFloat(Label5->caption())) - tk::roundTo4(oldTotal) +
                                      tk::roundTo4(newTotal)));
}

void TForm8::showLinesAgain() {
    if (ib2.active())
        return;
    const QString shownTotal = Label5->caption();  // may be the discounted one from "hesapla"
    ib2.open();
    Label5->setCaption(shownTotal);
}

void TForm8::ib2AfterClose() {
    if (!closingRuns_)
        terminal.connection().disconnect();
}

// --- Header totals and the closing -------------------------------------------------

void TForm8::paintStatus(const QString& text) {
    Label10->setCaption(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm8::showGrandTotal(double grandTotal) { Label5->setCaption(tk::floatToStr(tk::roundTo4(grandTotal))); }

void TForm8::Button5Click() {
    storePendingLineEdit();
    double grandTotal = 0;
    try {
        grandTotal = closing.writeHeaderTotals(Label6->caption());
    } catch (const sales::SaleNotOpen& e) {
        showSaleNoLongerOpen(e);
        return;
    }
    showGrandTotal(grandTotal);
    terminal.transaction().commitKeepingRows();
}

void TForm8::showSaleNoLongerOpen(const invoice::InvoiceNotOpen& e) {
    // Closed or deleted elsewhere: nothing of this sale may be written from
    // here any more. A closed sale can still have its slip printed.
    tk::showMessage(e.message());
    keepReadOnly(e.state() == sales::HeaderState::Closed);
}

void TForm8::showLinesAfterUndo() {
    try {
        Label10->setCaption(QString());
        ib2.open();
    } catch (const std::exception&) {
        // The closing's own error is the one to show.
    }
}

void TForm8::storePendingLineEdit() {
    showLinesAgain();
    // A line edit still in the grid is a change of the lines, stored and
    // committed on its own whatever happens to the step that follows.
    if (ib2.active() && ib2.state() == data::QueryState::Edit)
        ib2.post();
}

void TForm8::Button3Click() {
    if (!tk::askYesNo(ConfirmClose))
        return;
    storePendingLineEdit();

    double grandTotal = 0;
    try {
        const QScopedValueRollback busy(closingRuns_, true);
        grandTotal = closing.close(Label6->caption());
    } catch (const sales::SaleNotOpen& e) {
        showLinesAfterUndo();
        showSaleNoLongerOpen(e);
        return;
    } catch (...) {
        showWhatTheClosingLeft();
        throw;
    }

    // The slip prints this caption as the sale's total: after the closing it
    // is the grand total the account was charged, discount and all, even
    // when "hesapla" was never pressed.
    showGrandTotal(grandTotal);
    paintStatus(QStringLiteral("İşlemler Tamamlandı"));
    Label10->setCaption(QString());

    if (tk::askYesNo(ConfirmPrint)) {
        try {
            BitBtn1Click();
        } catch (const tk::AppError& e) {
            // The sale is closed and stored, and the terminal never lets the
            // user into a closed sale again: this screen is the only place
            // its slip can still be printed from once the paper, folder or
            // printer is put right.
            tk::showError(e.message());
            keepReadOnly(true);
            return;
        }
    }
    close();
}

void TForm8::showWhatTheClosingLeft() {
    // A closing whose commit went unanswered (the link dropped, the server
    // stopped answering) may have been kept: the screen offers nothing
    // until what is stored says what the sale is now.
    sales::StoredHeader stored;
    try {
        stored = sales::storedHeader(terminal.connection(), closing.headerId());
    } catch (const std::exception&) {
        // Nothing can be read back: the sale may be closed, so nothing may be
        // written from here; the list shows how it stands.
        keepReadOnly(false);
        return;
    }
    switch (stored.state) {
    case sales::HeaderState::Open:
        showLinesAfterUndo();
        break;
    case sales::HeaderState::Closed:
        showLinesAfterUndo();
        showGrandTotal(stored.grandTotal);
        keepReadOnly(true);
        break;
    case sales::HeaderState::Gone:
    case sales::HeaderState::NotUnique:
        keepReadOnly(false);
        break;
    }
}

void TForm8::keepReadOnly(bool printing) {
    for (QWidget* w : std::initializer_list<QWidget*>{rb1, rb2, Edit1, Edit2, Edit5, Label8, DBGrid1, DBGrid2, Button1,
                                                      Button2, Button3, Button4, Button5, Button6, BitBtn2})
        w->setEnabled(false);
    BitBtn1->setEnabled(printing);
    // The print button is for a tap only: with the focus on it, the Enter
    // of the clerk's next scan would print a slip. The focus stays where a
    // scan does nothing.
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    setFocus();
}

// --- Other screens and the slip ------------------------------------------------------

void TForm8::Button4Click() {
    const bool linesShown = ib2.active();
    accounts::openFirmAccount(terminal, nullptr, Edit3->text());
    // The account screen ends the shared connection on closing, which closes
    // the lines; the sale comes back as it was, ready to go on or be closed.
    if (linesShown)
        showLinesAgain();
}

void TForm8::BitBtn2Click() {
    if (!ib1.active()) {
        tk::showMessage(ProductsClosed);
        return;
    }
    tk::showModalForm(std::make_unique<TForm10>(terminal, nullptr), [this](TForm10& form) {
        form.Label2->setCaption(list_.Label8->caption());
        form.Label3->setCaption(list_.Label5->caption());
        form.Label5->setCaption(ib1.fieldByName(QStringLiteral("uad")).asString());
        form.Label6->setCaption(ib1.fieldByName(QStringLiteral("uid")).asString());
        form.setPosition(FormLeft, FormTop);
    });
}

void TForm8::BitBtn1Click() {
    // The slip's lines, its total and the balance must tell the same story:
    // the lines are read again, since another terminal may have added one
    // that the closing charged. A closed sale's total is the grand total its
    // closing charged, read again with the lines: another terminal may have
    // closed it, or the lines shown again since, so the screen's total may
    // be another. An open sale's slip shows the total on the screen.
    const bool linesWereShown = ib2.active();
    storePendingLineEdit();
    if (linesWereShown)
        ib2.refresh();
    const QString saleId = closing.headerId();
    if (const sales::StoredHeader stored = sales::storedHeader(terminal.connection(), saleId);
        stored.state == sales::HeaderState::Closed)
        showGrandTotal(stored.grandTotal);
    sales::SlipInput input;
    input.invoiceNo = Label6->caption();
    input.saleId = saleId;
    input.customerId = Edit3->text();
    input.userName = terminal.userName();
    input.runningTotal = Label5->caption();
    input.slipPath = terminal.slipPath();
    input.printerSettings = Memo3->lines();
    input.firmSettings = Memo2->lines();
    slip.print(input, ib2, list_.ibc);
}
