#include "purchase/PurchaseLinesForm.h"

#include "core/FormRegistry.h"
#include "data/QueryTools.h"
#include "stock/ProductCardOpener.h"
#include "stock/ProductLookup.h"
#include "stock/StockJournal.h"
#include "data/Journal.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

namespace {

constexpr int LightBlue = 16768405;
constexpr int Yellow = 65535;
constexpr int White = 16777215;
constexpr int Red = 255;
constexpr int FormLeft = 3;
constexpr int FormTop = 20;

const QChar Enter = QChar(13);

// Both searches select the same columns, so that the grid, the price boxes
// and the product's update statement find the same fields.
const QString ProductSelect = QStringLiteral(
    "select uid, ubarkod, obrk2, uad, usonalfiyat, ukod, ubirim, ukdvmatrah, uotv, uakpas, usonsatfiy "
    "from urunler");

const QString LinesSelect = QStringLiteral("select * from alfatdetay where alfbasid = :ALFBASID");

QString purchaseNotOpenText(invoice::HeaderState state) {
    return state == invoice::HeaderState::Gone ? QStringLiteral("Bu alış faturası silinmiş..")
                                               : QStringLiteral("Bu alış faturası kapatılmış..");
}

invoice::LinesTable purchaseLines() {
    return {.table = QStringLiteral("alfatdetay"),
            .idColumn = QStringLiteral("ALFID"),
            .linkColumn = QStringLiteral("ALFBASID"),
            .columns = {QStringLiteral("ALFID"), QStringLiteral("ALFBASID"), QStringLiteral("ALFURUNKOD"),
                        QStringLiteral("ALFURUNBARKOD"), QStringLiteral("ALFURUNAD"), QStringLiteral("ALFMIKTAR"),
                        QStringLiteral("ALFBIRIM"), QStringLiteral("ALFKDV"), QStringLiteral("ALFOTV"),
                        QStringLiteral("ALFTUTAR"), QStringLiteral("ALFATARATOPLAM"), QStringLiteral("ALFIST1"),
                        QStringLiteral("ALFISK2"), QStringLiteral("ALFISK3"), QStringLiteral("ALFISKTOPLAM"),
                        QStringLiteral("ALFKDVTOPLAM"), QStringLiteral("ALFOTVTOPLAM"), QStringLiteral("ALFTOPLAM"),
                        QStringLiteral("ALFATAK"), QStringLiteral("ALFATUID")},
            .select = LinesSelect,
            // The desktop marks a purchase it has booked 'K'; the list takes
            // every other mark for open.
            .header = {.table = QStringLiteral("alfatbaslik"),
                       .linkColumn = QStringLiteral("alid"),
                       .openCondition = QStringLiteral("coalesce(alfatak, '') <> 'K'"),
                       .notOpenText = &purchaseNotOpenText},
            .journal = {.headerId = QStringLiteral("alid"),
                        .document = QStringLiteral("alis_id"),
                        .product = QStringLiteral("ALFATUID"),
                        .added = QStringLiteral("alış satırı eklendi"),
                        .removed = QStringLiteral("alış satırı silindi"),
                        .changed = QStringLiteral("alış satırı değişti"),
                        .described = {{"ALFURUNAD", "ürün"},
                                      {"ALFMIKTAR", "miktar"},
                                      {"ALFTUTAR", "fiyat", core::Shown::Amount}}}};
}

const QString UnknownProduct = QStringLiteral("Bu Barkodda Ürün Yok\n\rYeni ürün eklemek istiyormusunuz?");
const QString ChangeSalePrice = QStringLiteral("Satış Fiyatı Değişsin mi?");

QString countText(int lines) { return QStringLiteral("Ür.Say:") + QString::number(lines); }

[[maybe_unused]] const bool registered = core::registerForm<TForm7>();
} // namespace

TForm7::TForm7(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ib2(terminal.connection(), QStringLiteral("ib2")),
      lines(terminal, ib2, purchaseLines()) {
    setUpQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm7::~TForm7() = default;

void TForm7::setUpQueries() {
    ib1.packetSize = 3;
    ib1.setSql(ProductSelect);
    // Only the sale price the clerk changed is written, by the product's id
    // and only over the price the scan showed: writing back every column
    // of the row, or writing by the id alone, would undo a price or name
    // another terminal or the desktop stored meanwhile.
    ib1.updateMode = data::UpdateMode::WhereChanged;
    ib1.keyField = QStringLiteral("UID");
    // The sale-price question's write goes with its journal row, whose key
    // reads back a price change whose answer was lost.
    ib1.journalEntry = [this](const data::RowChange& change) {
        priceKey_ = data::Journal::newKey();
        return stock::salePriceEntry(change, Label6->caption(), priceKey_);
    };
    ib1.afterOpen = [this] { ib1AfterOpen(); };

    ib2.afterOpen = [this] { ib2AfterOpen(); };
    ib2.afterClose = [this] { ib2AfterClose(); };
}

void TForm7::createControls() {
    setCaption(QStringLiteral("Alış İçeriği"));
    setClientSize(235, 259);
    setColor(LightBlue);
    tk::setFont(this, QStringLiteral("Calibri Light"), 9);

    auto label = [this](const QString& caption, int x, int y) {
        auto* l = new tk::Label(this, caption);
        tk::place(l, x, y);
        return l;
    };
    auto edit = [this](int x, int y, int w, int h) {
        auto* e = new tk::Edit(this);
        tk::place(e, x, y, w, h);
        return e;
    };
    auto sign = [this](const QString& caption, const QString& hint, int x, int y, int w, int h) {
        auto* b = new tk::Button(this, caption);
        tk::setFont(b, QStringLiteral("Arial"), 21, true);
        b->setToolTip(hint);
        tk::place(b, x, y, w, h);
        return b;
    };
    auto grid = [this](tk::DataSource& source, int x, int y, int w, int h) {
        auto* g = new tk::DBGrid(this, source);
        tk::setFont(g, QStringLiteral("Calibri"), 9);
        tk::place(g, x, y, w, h);
        g->setRowSelect(true);
        return g;
    };

    rb1 = new tk::RadioButton(this, QStringLiteral("Barkod"), true);
    tk::setFont(rb1, QStringLiteral("Calibri Light"), 11);
    tk::place(rb1, 0, 0, 54, 18);
    rb2 = new tk::RadioButton(this, QStringLiteral("Ürün Adı"));
    tk::setFont(rb2, QStringLiteral("Calibri Light"), 11);
    tk::place(rb2, 0, 15, 62, 18);
    Edit1 = edit(62, 4, 92, 20);
    Edit1->setUpperCase(true);
    Label6 = label(QStringLiteral("lb6:"), 160, 2);
    tk::setFontColor(Label6, Red);
    Label6->setVisible(false);
    Label1 = label(QStringLiteral("Alış Top:"), 176, 0);
    tk::setFont(Label1, QStringLiteral("Calibri Light"), 11);
    Label5 = label(QStringLiteral("0"), 176, 13);
    tk::setFont(Label5, QStringLiteral("Calibri Light"), 11);

    DataSource1 = new tk::DataSource(ib1, this);
    DataSource1->autoEdit = false;
    DBGrid1 = grid(*DataSource1, 0, 32, 236, 69);
    DBGrid1->addColumn(QStringLiteral("UBARKOD"), QStringLiteral("Barkod"), 70);
    DBGrid1->addColumn(QStringLiteral("UAD"), QStringLiteral("Ürün Adı"), 130);
    DBGrid1->addColumn(QStringLiteral("USONSATFIY"), QStringLiteral("Ad.Fiy"), 35, Qt::AlignRight);

    Label2 = label(QStringLiteral("Adet"), 14, 103);
    Edit2 = edit(38, 103, 30, 20);
    Label7 = label(QStringLiteral("Al.F.:"), 70, 103);
    Edit4 = edit(94, 103, 33, 20);
    Label8 = label(QStringLiteral("Sat.F.:"), 132, 103);
    Edit5 = edit(158, 103, 35, 20);
    Button1 = sign(QStringLiteral("+"), QStringLiteral("Ürün Ekle"), 194, 104, 22, 27);
    Button2 = sign(QStringLiteral("-"), QStringLiteral("Ürün Çıkar"), 216, 104, 20, 27);
    Label4 = label(QStringLiteral("lb4"), 0, 119);
    tk::setFont(Label4, QStringLiteral("Arial"), 9);
    tk::setFontColor(Label4, Red);

    DataSource2 = new tk::DataSource(ib2, this);
    DataSource2->autoEdit = false;
    DBGrid2 = grid(*DataSource2, 0, 132, 236, 117);
    DBGrid2->addColumn(QStringLiteral("ALFURUNBARKOD"), QStringLiteral("Barkod"), 70);
    DBGrid2->addColumn(QStringLiteral("ALFURUNAD"), QStringLiteral("Ürün Adı"), 110);
    DBGrid2->addColumn(QStringLiteral("ALFMIKTAR"), QStringLiteral("Ad."), 20, Qt::AlignRight);
    DBGrid2->addColumn(QStringLiteral("ALFTUTAR"), QStringLiteral("Top."), 31, Qt::AlignRight);

    onShow = [this] { FormShow(); };
    onClose = [this] { FormClose(); };
    rb1->onClick = [this] { rb1Click(); };
    rb2->onClick = [this] { rb2Click(); };
    Edit1->onEnter = [this] { Edit1Enter(); };
    Edit1->onExit = [this] { Edit1Exit(); };
    Edit1->onKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Edit1->setScanBox(true);
    DBGrid1->onCellClick = [this] { DBGrid1CellClick(); };
    Edit2->onEnter = [this] { Edit2Enter(); };
    Edit2->onKeyPress = [this](QChar& key) { Edit2KeyPress(key); };
    Edit4->onKeyPress = [this](QChar& key) { Edit4KeyPress(key); };
    Edit5->onKeyPress = [this](QChar& key) { Edit5KeyPress(key); };
    Button1->onClick = [this] { Button1Click(); };
    // A "+" that fails is heard, as a failed scan is.
    Button1->setFailureBell(true);
    Edit5->setFailureBell(true);
    Button2->onClick = [this] { Button2Click(); };
    Label1->onClick = [this] { Label1Click(); };

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, Button1);
}

// --- Opening and closing the screen ------------------------------------------

void TForm7::FormCreate() {
    Label5->setCaption(QStringLiteral("0"));
    DBGrid1->setDefaultRowHeight(15);
    DBGrid2->setDefaultRowHeight(15);
    setPosition(FormLeft, FormTop);
}

void TForm7::FormShow() {
    lines.show(Label6->caption());
    lines.keepShownOn(this);
    // A purchase the desktop has booked can be looked at, not changed.
    if (!Label6->caption().isEmpty() && lines.headerState(Label6->caption()) != invoice::HeaderState::Open) {
        keepReadOnly();
        return;
    }
    // The first thing the screen waits for is a scan.
    Edit1->setFocus();
}

void TForm7::FormClose() {
    // Closes the grids without reading the rest of them, and commits.
    terminal.connection().disconnect();
}

void TForm7::Label1Click() { tk::Application::terminate(); }

// --- The product search ------------------------------------------------------

void TForm7::rb1Click() { Edit1->setFocus(); }

void TForm7::rb2Click() { Edit1->setFocus(); }

void TForm7::Edit1Enter() {
    Edit1->setColor(Yellow);
    Edit1->clear();
}

void TForm7::Edit1Exit() { Edit1->setColor(White); }

void TForm7::Edit1KeyPress(QChar& key) {
    const QString typed = Edit1->text();
    // A scan is at least three bytes; shorter is a slip of the finger, left
    // selected on Enter so that the next scan replaces it instead of following it.
    if (typed.toUtf8().size() < 3) {
        if (key == Enter)
            Edit1->selectAll();
        return;
    }
    if (rb1->isChecked() && key == Enter) {
        ib1.close();
        ib1.setSql(ProductSelect + QStringLiteral(" where ") + stock::barcodeCondition(stock::BarcodeMatch::Prefix));
        stock::bindBarcode(ib1, stock::BarcodeMatch::Prefix, typed);
        ib1.open();
    }
    if (rb2->isChecked() && key == Enter) {
        ib1.close();
        // Starting with, not a like pattern, so that the index on the name serves it.
        ib1.setSql(ProductSelect + QStringLiteral(" where uad starting with :UAD"));
        ib1.paramByName(QStringLiteral("UAD")).setAsString(typed);
        ib1.open();
    }
}

void TForm7::awaitScanAgain() {
    Edit1->setFocus();
    Edit1->selectAll();
}

void TForm7::ib1AfterOpen() {
    if (ib1.recordCount() < 1) {
        if (tk::askAfterFailedScan(UnknownProduct)) {
            const bool linesShown = ib2.active();
            // The card searches a scanned barcode itself; a name is no
            // barcode, so for a name the card opens empty, for the scan.
            if (rb1->isChecked())
                stock::openProductCard(terminal, this, Edit1->text());
            else
                stock::openProductCard(terminal, this);
            // The card works on the shared connection and may have ended it,
            // which closes the lines; the screen comes back as it was.
            if (linesShown && !ib2.active())
                ib2.open();
        }
        awaitScanAgain();
        return;
    }
    // The third column shows the last purchase price once a product is found.
    DBGrid1->setColumnField(0, QStringLiteral("ubarkod"));
    DBGrid1->setColumnField(1, QStringLiteral("uad"));
    DBGrid1->setColumnField(2, QStringLiteral("usonalfiyat"));
    Edit5->setText(ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
    Edit4->setText(ib1.fieldByName(QStringLiteral("usonalfiyat")).asString());
    Edit2->setFocus();
    if (!ib2.active())
        ib2.open();
}

void TForm7::DBGrid1CellClick() {
    if (!ib1.active())
        return;
    Edit5->setText(ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
    Edit4->setText(ib1.fieldByName(QStringLiteral("usonalfiyat")).asString());
}

// --- Quantity and prices -------------------------------------------------------

void TForm7::Edit2Enter() { Edit2->clear(); }

void TForm7::Edit2KeyPress(QChar& key) {
    if (key == Enter)
        Edit4->setFocus();
}

void TForm7::Edit4KeyPress(QChar& key) {
    if (key == Enter)
        Edit5->setFocus();
}

void TForm7::Edit5KeyPress(QChar& key) {
    if (key == Enter)
        Button1Click();
}

// --- The lines -------------------------------------------------------------------

void TForm7::showInvoiceTotal() {
    const int at = ib2.recNo();
    const double total = data::sumAmounts(ib2, "alftoplam");
    if (at >= 0)
        ib2.moveTo(at);
    Label5->setCaption(tk::floatToStr(total));
}

void TForm7::ib2AfterOpen() {
    DBGrid2->setColumnField(0, QStringLiteral("alfurunbarkod"));
    DBGrid2->setColumnField(1, QStringLiteral("alfurunad"));
    DBGrid2->setColumnField(2, QStringLiteral("alfmiktar"));
    DBGrid2->setColumnField(3, QStringLiteral("alftutar"));
    // The lines of the first packet.
    Label4->setCaption(countText(ib2.recordCount()));
    showInvoiceTotal();
    ib2.last();
    lines.forgetLineInHand();
}

void TForm7::ib2AfterClose() { terminal.connection().disconnect(); }

void TForm7::Button1Click() {
    if (Edit2->text().isEmpty())
        Edit2->setText(QStringLiteral("0"));
    if (Edit4->text().isEmpty())
        Edit4->setText(QStringLiteral("0"));
    // A line needs a product, and a header to belong to: a line stored
    // without a header id could never be seen again.
    if (Label6->caption().isEmpty())
        return;
    if (!ib1.active() || ib1.recordCount() < 1) {
        invoice::askToScanAgain(Edit2->text(), *Edit1);
        return;
    }

    try {
        lines.add([this] { fillNewLine(); }, [this] { readyForNextScan(); });
    } catch (const invoice::InvoiceNotOpen& e) {
        showInvoiceNoLongerOpen(e.message());
    }
}

void TForm7::fillNewLine() {
    auto product = [this](const char* column) -> data::Field& { return ib1.fieldByName(QString::fromLatin1(column)); };
    auto line = [this](const char* column) -> data::Field& { return ib2.fieldByName(QString::fromLatin1(column)); };
    line("alfbasid").setAsString(Label6->caption());
    line("alfurunkod").setValue(product("ukod").value());
    line("alfurunbarkod").setValue(product("ubarkod").value());
    line("alfurunad").setValue(product("uad").value());
    line("alfbirim").setValue(product("ubirim").value());
    line("alfkdv").setValue(product("ukdvmatrah").value());
    line("alfotv").setValue(product("uotv").value());
    line("alfmiktar").setAsString(Edit2->text());
    line("alftutar").setAsString(Edit4->text());
    line("alfatak").setValue(product("uakpas").value());
    line("alfatuid").setAsString(product("uid").asString());
    // Quantity times the price as the line holds it.
    line("alftoplam").setAsFloat(tk::lineTotal(line("alfmiktar").asInteger(), line("alftutar").asFloat()));

    priceKey_.clear();
    if (Edit5->text() != product("usonsatfiy").asString() && tk::askYesNo(QStringLiteral("Onay"), ChangeSalePrice)) {
        try {
            ib1.edit();
            product("usonsatfiy").setAsString(Edit5->text());
            ib1.post();
            ib1.applyUpdates();
        } catch (const data::RowChangedElsewhere&) {
            // The desktop changed the product since the scan: nothing is
            // written over it, and the box shows the price as stored, for
            // the clerk to decide again; the line waits for "+" again.
            showStoredSalePrice();
            throw;
        } catch (...) {
            // A price that does not convert leaves no product edit behind
            // for the next "+" to store.
            if (ib1.state() == data::QueryState::Edit)
                ib1.cancel();
            throw;
        }
    }
    // A changed sale price is kept on its own, whatever becomes of the line;
    // one whose answer was lost is told stored by its own journal row.
    if (terminal.transaction().workPending())
        data::commitOrReadBack(
            terminal.transaction(), [this] { terminal.transaction().commitKeepingRows(); },
            [this] {
                data::Journal journal = terminal.journal();
                return !priceKey_.isEmpty() && journal.on() && journal.stored(priceKey_);
            });
}

void TForm7::showStoredSalePrice() {
    try {
        const int at = ib1.recNo();
        ib1.refresh();
        if (at >= 0 && at < ib1.recordCount())
            ib1.moveTo(at);
        if (!ib1.isEmpty())
            Edit5->setText(ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
    } catch (const std::exception&) {
        // The refusal is the one to show; the next scan reads the product.
    }
}

void TForm7::readyForNextScan() {
    Edit2->setText(QStringLiteral("0"));
    Edit4->setText(QStringLiteral("0"));
    Edit5->setText(QStringLiteral("0"));
    // Let go, so that "+" again adds nothing: a line whose commit went
    // unanswered may be stored already.
    if (ib1.active())
        ib1.close();
    setPosition(FormLeft, FormTop);
    Edit1->setFocus();
}

bool TForm7::showLinesAgain() {
    if (ib2.active())
        return true;
    const qint64 chosen = lines.lineInHand();
    ib2.open();
    return chosen != 0 && data::locate(ib2, QStringLiteral("ALFID"), chosen);
}

void TForm7::Button2Click() {
    if (!showLinesAgain())
        return;
    // Whatever the answer, the next thing the screen waits for is a scan.
    try {
        if (!lines.removeCurrent([this] { Edit1->setFocus(); }))
            return;
    } catch (const invoice::InvoiceNotOpen& e) {
        showInvoiceNoLongerOpen(e.message());
        return;
    }
    Label4->setCaption(countText(ib2.recordCount()));
    showInvoiceTotal();
}

void TForm7::showInvoiceNoLongerOpen(const QString& message) {
    // Closed or deleted elsewhere: nothing of this purchase may be written
    // from here any more (the lines step shows the lines as stored).
    tk::showMessage(message);
    keepReadOnly();
}

void TForm7::keepReadOnly() {
    for (QWidget* w : std::initializer_list<QWidget*>{rb1, rb2, Edit1, Edit2, Edit4, Edit5, DBGrid1, Button1, Button2})
        w->setEnabled(false);
    // The lines can still be scrolled through.
    DBGrid2->setFocus();
}
