#include "stock/ProductCardForm.h"

#include <QScopedValueRollback>
#include <memory>

#include "core/FormRegistry.h"
#include "stock/ProductCardOpener.h"
#include "data/Journal.h"
#include "data/QueryTools.h"
#include "stock/ProductLookup.h"
#include "stock/StockJournal.h"
#include "stock/PurchasePrices.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

namespace {

constexpr int LightBlue = 16768405;
constexpr int Yellow = 65535;
constexpr int White = 16777215;
constexpr int Red = 255;

// The product as the card reads and writes it.
const QString ProductSelect = QStringLiteral(
    "select uid, ubarkod, obrk2, uad, uakpas, ugrup1, ugrup2, ugrup3, usonalfiyat, usonsatfiy from urunler");
const QString ProductInsert = QStringLiteral(
    "insert into URUNLER (UID, UBARKOD, OBRK2, UAD, UAKPAS, UGRUP1, UGRUP2, UGRUP3, USONALFIYAT, USONSATFIY) "
    "values (:UID, :UBARKOD, :OBRK2, :UAD, :UAKPAS, :UGRUP1, :UGRUP2, :UGRUP3, :USONALFIYAT, :USONSATFIY)");
const QString ProductDelete = QStringLiteral("delete from URUNLER where UID = :OLD_UID");
// A new product is stored with what the card has set for it, the barcode and
// the passive flag; the columns it leaves out take the database's defaults.
const QString NewProductInsert = QStringLiteral("insert into URUNLER (UBARKOD, UAKPAS) values (:UBARKOD, :UAKPAS)");
// A product added from the card is passive until someone makes it active.
const QString NewProductFlag = QStringLiteral("P");

const QString ShelfInsert = QStringLiteral(
    "insert into RAFBARKODU (RFBRKDNO, RFBRKDURAD, RFBRKID, RFSATFIY, RFURID) "
    "values (:RFBRKDNO, :RFBRKDURAD, :RFBRKID, :RFSATFIY, :RFURID)");

const QString TooShort = QStringLiteral("En az 5 Karakter girmelisiniz..");
const QString AskNewProduct = QStringLiteral("Bu Barkodda/İsimde Ürün Yok..\n\rYeni ürün eklemek istiyormusunuz?");
const QString SeveralProducts = QStringLiteral("Birden çok ürün bulundu..");
const QString TooLong = QStringLiteral("Barkod en fazla %1 karakter olabilir..");
const QString ConfirmCaption = QStringLiteral("Onay");
const QString AskShelfBarcode = QStringLiteral("Raf Barkodu Eklensinmi?");
const QString ShelfBarcodeExists = QStringLiteral("Bu ürün Zaten Eklenmiş..");
const QString NoActiveProduct = QStringLiteral("Aktif Kayıt Yok Yada Stok Adedi Girmediniz..");
// A product found through its second barcode is not found again by its main
// one; writing the searched code as its main barcode would corrupt it.
const QString NotSavedSecondBarcode = QStringLiteral(
    "Ürün ana barkoduyla bulunamadı, kaydedilmedi..\n\r"
    "İkinci barkoduyla bulunan ürün bu ekrandan kaydedilemez.");




[[maybe_unused]] const bool registered = core::registerForm<TForm3>();
} // namespace

namespace stock {

void openProductCard(core::Terminal& terminal, QWidget* owner, const QString& barcode) {
    tk::showModalForm(std::make_unique<TForm3>(terminal, owner), [&](TForm3& card) {
        card.Edit1->setText(barcode);
        tk::runGuarded([&card] { card.Button2Click(); });
    });
}

void openProductCard(core::Terminal& terminal, QWidget* owner) {
    tk::showModalForm(std::make_unique<TForm3>(terminal, owner));
}

} // namespace stock

TForm3::TForm3(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ib3(terminal.connection(), QStringLiteral("ib3")),
      ibq(terminal.connection(), QStringLiteral("ibq")),
      ibstok(terminal.connection(), QStringLiteral("ibstok")),
      stockEntry(ibstok),
      ib4(terminal.connection(), QStringLiteral("ib4")),
      ib2(terminal.connection(), QStringLiteral("ib2")) {
    createQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

// The pages may still be hidden while the form's widgets go, after the
// queries their handlers close are gone.
TForm3::~TForm3() {
    TabSheet2->onShow = nullptr;
    TabSheet2->onHide = nullptr;
}

void TForm3::createQueries() {
    ib1.packetSize = 5;
    ib1.setSql(ProductSelect + QStringLiteral(" where uid = :UID"));
    ib1.paramByName(QStringLiteral("UID")).setAsInteger(0);
    ib1.insertSql = ProductInsert;
    // A save writes only the columns the clerk changed, each guarded by the
    // value read: a price or name the desktop or another terminal stored
    // meanwhile is never put back.
    ib1.updateMode = data::UpdateMode::WhereChanged;
    ib1.deleteSql = ProductDelete;
    ib1.keyField = QStringLiteral("UID");
    ib1.beforeOpen = [this] { ib1BeforeOpen(); };
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.afterPost = [this] { ib1AfterPost(); };
    ib1.afterClose = [this] { ib1AfterClose(); };
    // A typed text too long for its column is refused by the box's caption.
    ib1.setDisplayLabel(QStringLiteral("UAD"), QStringLiteral("Ürün Adı"));
    ib1.setDisplayLabel(QStringLiteral("UGRUP1"), QStringLiteral("Ürün Grup1"));
    ib1.setDisplayLabel(QStringLiteral("UGRUP2"), QStringLiteral("Ürün Grup2"));
    ib1.setDisplayLabel(QStringLiteral("UGRUP3"), QStringLiteral("Ürün Grup3"));
    ib1.setDisplayLabel(QStringLiteral("UAKPAS"), QStringLiteral("Stok Aktif/Pasif"));

    ibq.insertSql = ShelfInsert;
    ibq.keyField = QStringLiteral("RFBRKID");
    // Each product write and shelf barcode goes with its journal row; the
    // product's key is kept for reading back a save whose answer was lost.
    ib1.journalEntry = [this](const data::RowChange& change) {
        cardKey_ = data::Journal::newKey();
        return stock::productCardEntry(change, cardKey_);
    };
    ibq.journalEntry = &stock::shelfBarcodeEntry;
    ibq.setDisplayLabel(QStringLiteral("RFBRKDURAD"), QStringLiteral("Ürün Adı"));
    ibq.setDisplayLabel(QStringLiteral("RFSATFIY"), QStringLiteral("Sat.Fiy"));

    ibstok.afterClose = [this] { ibstokAfterClose(); };

    ib2.readOnly = true;
    ib2.packetSize = 100;
}

void TForm3::createControls() {
    setCaption(QStringLiteral("Tezmol: Ürün Tn.Stok Gir."));
    setClientSize(241, 265);
    setColor(LightBlue);
    tk::setFont(this, QStringLiteral("Calibri"), 11);
    centreOnScreen();

    auto label = [](QWidget* parent, const QString& caption, int x, int y, bool bold = false) {
        auto* l = new tk::Label(parent, caption);
        tk::setFont(l, QStringLiteral("Calibri"), 11, bold);
        tk::place(l, x, y);
        return l;
    };
    auto edit = [](QWidget* parent, int x, int y, int w, int h) {
        auto* e = new tk::Edit(parent);
        tk::place(e, x, y, w, h);
        return e;
    };
    auto button = [](QWidget* parent, const QString& caption, int x, int y, int w, int h) {
        auto* b = new tk::Button(parent, caption);
        tk::place(b, x, y, w, h);
        return b;
    };
    auto groupList = [](QWidget* parent, int x, int y, int w, bool sorted) {
        auto* c = new tk::ComboBox(parent, tk::ComboBox::Style::DropDown, sorted);
        c->setUpperCase(true);
        tk::place(c, x, y, w, 21);
        return c;
    };

    Label1 = label(this, QStringLiteral("Barkod:"), 2, 5, true);
    Edit1 = edit(this, 44, 2, 112, 21);
    Edit1->setText(QStringLiteral("86933575"));
    Button2 = button(this, QStringLiteral("Ara"), 158, 1, 48, 23);
    SpeedButton1 = new tk::FlatButton(this, QStringLiteral("Ç"));
    tk::place(SpeedButton1, 211, 0, 30, 30);
    tk::setFont(SpeedButton1, QStringLiteral("Arial"), 13, true);
    SpeedButton1->setToolTip(QStringLiteral("Çıkış"));
    Label2 = label(this, QStringLiteral("Ürün Adı:"), 2, 29, true);
    Label8 = label(this, QStringLiteral("0"), 56, 29);
    DBText1 = label(this, QString(), 104, 29);
    tk::setFontColor(DBText1, Red);
    Button1 = button(this, QStringLiteral("Kaydet"), 158, 25, 48, 23);
    Edit4 = edit(this, 2, 49, 237, 21);
    Edit4->setUpperCase(true);

    PageControl1 = new tk::PageControl(this);
    tk::place(PageControl1, 0, 73, 241, 192);
    PageControl1->setEnabled(false);

    TabSheet1 = new tk::TabSheet(PageControl1, QStringLiteral("Ürün Bilgisi"));
    Label4 = label(TabSheet1, QStringLiteral("Ürün Grup1:"), 2, 5);
    ComboBox1 = groupList(TabSheet1, 70, 2, 162, true);
    Label5 = label(TabSheet1, QStringLiteral("Ürün Grup2:"), 2, 28);
    ComboBox2 = groupList(TabSheet1, 70, 25, 162, true);
    Label6 = label(TabSheet1, QStringLiteral("Ürün Grup3:"), 2, 51);
    ComboBox3 = groupList(TabSheet1, 70, 48, 162, true);
    Label11 = label(TabSheet1, QStringLiteral("Stok Aktif/Pasif:"), 2, 74);
    ComboBox4 = groupList(TabSheet1, 86, 71, 38, false);
    ComboBox4->addItem(QStringLiteral("A"));
    ComboBox4->addItem(QStringLiteral("P"));
    temizle = button(TabSheet1, QStringLiteral("Temizle"), 127, 70, 48, 23);
    RafBrkd = button(TabSheet1, QStringLiteral("Raf Barkodu"), 176, 70, 58, 23);
    Label12 = label(TabSheet1, QStringLiteral("Al.Fiy:"), 2, 97);
    Edit2 = edit(TabSheet1, 38, 94, 60, 21);
    Edit2->setUpperCase(true);
    Button4 = button(TabSheet1, QStringLiteral(","), 99, 96, 16, 17);
    Label13 = label(TabSheet1, QStringLiteral("Sat.Fiy:"), 119, 97);
    Edit3 = edit(TabSheet1, 158, 94, 58, 21);
    Edit3->setUpperCase(true);
    Button5 = button(TabSheet1, QStringLiteral(","), 217, 96, 16, 17);
    Label10 = label(TabSheet1, QStringLiteral("İlk Stok Giriş:"), 2, 119);
    Edit6 = edit(TabSheet1, 2, 135, 47, 21);
    Edit6->setUpperCase(true);
    Button3 = button(TabSheet1, QStringLiteral("Stok Ekle"), 51, 134, 60, 23);
    tk::setFont(Button3, QStringLiteral("Calibri"), 11, true);
    Label9 = label(TabSheet1, QStringLiteral("Label9"), 114, 118, true);
    Label9->setAutoSize(false);
    Label9->setWordWrap(true);
    Label9->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tk::place(Label9, 114, 118, 120, 48);
    tk::setFontColor(Label9, Red);

    TabSheet2 = new tk::TabSheet(PageControl1, QStringLiteral("St/Al.Durum"));
    Panel2 = new tk::Panel(TabSheet2);
    tk::place(Panel2, 0, 0, 235, 166);
    Button6 = button(Panel2, QStringLiteral("St.Adet:"), 2, 2, 56, 23);
    Button6->setEnabled(false);
    Label7 = label(Panel2, QStringLiteral("00000"), 62, 6, true);
    tk::setFontColor(Label7, Red);
    const QString countHint = QStringLiteral(
        "Reyondaki Adeti Girin: Sistemdeki stoğu eşitlemek için stok adeti eklenecek yada çıkarılacaktır..");
    Label3 = label(Panel2, QStringLiteral("Stok Düzelt:"), 2, 32, true);
    Label3->setToolTip(countHint);
    Edit5 = edit(Panel2, 68, 28, 41, 21);
    Edit5->setToolTip(countHint);
    Button7 = button(Panel2, QStringLiteral("+"), 112, 27, 25, 23);
    Datasource2 = new tk::DataSource(ibstok, this);
    Datasource3 = new tk::DataSource(ib2, this);
    Datasource3->autoEdit = false;
    DBGrid2 = new tk::DBGrid(Panel2, *Datasource3);
    tk::place(DBGrid2, 1, 53, 233, 112);
    tk::setFont(DBGrid2, QStringLiteral("MS Sans Serif"), 11);
    DBGrid2->setTitleFont(QStringLiteral("MS Sans Serif"), 11);
    DBGrid2->setRowIndicator(true);
    DBGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stock::addPurchasePriceColumns(*DBGrid2);

    history = std::make_unique<stock::ProductHistory>(terminal, *PageControl1, [this] {
        bool whole = false;
        const qint64 id = Label8->caption().toLongLong(&whole);
        return cardState == 1 && whole ? QVariant(id) : QVariant();
    });
    // The clerk reads the page with the barcode box still ready: the next
    // scan goes there, not into the tab bar, and is not cleared by the box's
    // entry as a tap on it clears the card.
    history->onShown = [this] {
        const QScopedValueRollback quiet(Edit1->onEnter, std::function<void()>());
        Edit1->setFocus();
        Edit1->setColor(Yellow);
        Edit1->selectAll();
    };

    PageControl1->setActivePage(TabSheet1);

    onShow = [this] { FormShow(); };
    onClose = [this] { FormClose(); };
    Edit1->onEnter = [this] { Edit1Enter(); };
    Edit1->onExit = [this] { Edit1Exit(); };
    Edit1->onKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Edit1->setScanBox(true);
    Edit2->onEnter = [this] { Edit2Enter(); };
    Edit3->onEnter = [this] { Edit3Enter(); };
    Button2->onClick = [this] { Button2Click(); };
    Button1->onClick = [this] { Button1Click(); };
    RafBrkd->onClick = [this] { RafBrkdClick(); };
    temizle->onClick = [this] { temizleClick(); };
    Button4->onClick = [this] { Button4Click(); };
    Button5->onClick = [this] { Button5Click(); };
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    TabSheet2->onShow = [this] { TabSheet2Show(); };
    TabSheet2->onHide = [this] { TabSheet2Hide(); };
    Button7->onClick = [this] { Button7Click(); };
    Button3->onClick = [this] { Button3Click(); };
    Edit6->onKeyPress = [this](QChar& key) { Edit6KeyPress(key); };

    setTabOrder(Edit1, Edit4);
    setTabOrder(Edit4, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, ComboBox3);
    setTabOrder(ComboBox3, ComboBox4);
    setTabOrder(ComboBox4, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Button1);
}

// --- Opening and closing the screen ------------------------------------------

void TForm3::FormCreate() {
    PageControl1->setActivePage(TabSheet1);
    cardState = 0;
    loadGroups(1, ComboBox1);
    loadGroups(2, ComboBox2);
    loadGroups(3, ComboBox3);
    ib3.close();
}

void TForm3::loadGroups(int level, tk::ComboBox* list) {
    ib3.close();
    ib3.setSql(QStringList{QStringLiteral("select * from urungrup"), QStringLiteral("where ugrupno = :UGRUPNO")});
    ib3.paramByName(QStringLiteral("UGRUPNO")).setAsString(QStringLiteral("GRUP%1").arg(level));
    ib3.open();
    ib3.last();
    const int n = ib3.recordCount();
    ib3.first();
    list->clear();
    // The list is sorted, so the empty choice stays first.
    list->addItem(QString());
    for (int i = 0; i < n; ++i) {
        list->addItem(ib3.fieldByName(QStringLiteral("ugrupadi")).asString());
        ib3.next();
    }
}

// The menu opens the card ready for a scan. An opener whose search left a
// product on the card shows it with the focus in the name box, since entering
// the barcode box would clear it.
void TForm3::FormShow() {
    if (focusWidget())
        return;
    if (cardState == 0)
        Edit1->setFocus();
    else
        Edit4->setFocus();
}

void TForm3::SpeedButton1Click() {
    terminal.connection().disconnect();
    close();
}

void TForm3::FormClose() {
    ib1.close();
    ib2.close();
    ib3.close();
    ib4.close();
    ibstok.close();
}

// --- The barcode box and the search ------------------------------------------

void TForm3::Edit1Enter() {
    Edit1->setColor(Yellow);
    Edit1->setFocus();
    temizleClick();
}

void TForm3::Edit1Exit() { Edit1->setColor(White); }

void TForm3::Edit1KeyPress(QChar& key) {
    if (key != QChar(13))
        return;
    key = QChar();
    Button2Click();
}

void TForm3::Edit2Enter() { Edit2->setFocus(); }

void TForm3::Edit3Enter() { Edit3->setFocus(); }

void TForm3::Button2Click() {
    cardState = 0;
    productShown_ = false;
    searchedBarcode = Edit1->text();
    PageControl1->setActivePage(TabSheet1);
    Edit6->clear();
    if (searchedBarcode.isEmpty() || searchedBarcode.toUtf8().size() < 5) {
        tk::showMessage(TooShort);
        // Selected, so that the next scan replaces it rather than adding to it.
        Edit1->selectAll();
        return;
    }

    TabSheet1->repaint();
    ib1.close();
    ib1.setSql(ProductSelect + QStringLiteral(" where ") + stock::barcodeCondition(stock::BarcodeMatch::Exact));
    stock::bindBarcode(ib1, stock::BarcodeMatch::Exact, Edit1->text());
    ib1.open();
    if (!ib1.active())
        return;   // several products: the open event said so
    ib1.last();

    if (ib1.recordCount() == 1) {
        showProduct();
        productShown_ = true;
        cardState = 1;
        Label7->setCaption(QString::number(stock::stockOnHand(ib4, Label8->caption())));
        ib4.close();
        Label9->setCaption(QStringLiteral("Ürün Bulundu"));
        terminal.connection().disconnect();
        // The box keeps the focus: the next scan is another product's
        // barcode, to replace this one, not to be added to its end.
        Edit1->selectAll();
        return;
    }

    // The search repeated after adding a product finds the row just stored;
    // should it not, asking again would store another one, and again.
    if (addingProduct_)
        return;
    // A barcode longer than the column would be stored cut short, and the
    // product then never found by the barcode that was scanned.
    if (const int longest = ib1.fieldByName(QStringLiteral("ubarkod")).size(); searchedBarcode.size() > longest) {
        tk::showMessage(TooLong.arg(longest));
        Edit1->selectAll();
        return;
    }
    if (!tk::askAfterFailedScan(AskNewProduct)) {
        temizleClick();
        PageControl1->setEnabled(false);
        return;
    }
    Label9->setCaption(QStringLiteral("Ürün Bulunamadı"));
    cardState = 2;
    TabSheet1->repaint();
    Edit1->clear();
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
    Edit4->clear();
    ComboBox1->setText(QString());
    ComboBox2->setText(QString());
    ComboBox3->setText(QString());
    ComboBox4->setText(NewProductFlag);
    PageControl1->setEnabled(true);
    productShown_ = true;
    // The database gives the row its id.
    {
        const QScopedValueRollback newProduct(ib1.insertSql, NewProductInsert);
        ib1.insert();
        ib1.fieldByName(QStringLiteral("ubarkod")).setAsString(searchedBarcode);
        ib1.fieldByName(QStringLiteral("uakpas")).setAsString(NewProductFlag);
        ib1.post();
        ib1.applyUpdates();
    }
    terminal.transaction().commitKeepingRows();
    Edit1->setText(searchedBarcode);
    Edit4->setFocus();
    terminal.connection().disconnect();
    // The search again loads the new row for editing.
    {
        const QScopedValueRollback adding(addingProduct_, true);
        Button2Click();
    }
    Label9->setCaption(QStringLiteral("Ürün Eklendi"));
}

void TForm3::showProduct() {
    auto text = [this](const char* column) { return ib1.fieldByName(QString::fromLatin1(column)).asString(); };
    Label8->setCaption(text("uid"));
    Edit4->setText(text("uad"));
    Edit2->setText(text("usonalfiyat"));
    Edit3->setText(text("usonsatfiy"));
    ComboBox1->setText(text("ugrup1"));
    ComboBox2->setText(text("ugrup2"));
    ComboBox3->setText(text("ugrup3"));
    ComboBox4->setText(text("uakpas"));
    shown_ = boxTexts();
}

std::vector<std::pair<QString, QString>> TForm3::boxTexts() const {
    return {{QStringLiteral("uad"), Edit4->text()},          {QStringLiteral("usonalfiyat"), Edit2->text()},
            {QStringLiteral("usonsatfiy"), Edit3->text()},   {QStringLiteral("ugrup1"), ComboBox1->text()},
            {QStringLiteral("ugrup2"), ComboBox2->text()},   {QStringLiteral("ugrup3"), ComboBox3->text()},
            {QStringLiteral("uakpas"), ComboBox4->text()}};
}

bool TForm3::writeChangedBoxes() {
    // The product as stored now, against what the card showed of it: a box
    // the clerk changed whose column another writer changed too is a
    // conflict, and nothing is written.
    const auto now = boxTexts();
    std::vector<std::pair<QString, QString>> changed;
    for (size_t i = 0; i < now.size() && i < shown_.size(); ++i) {
        if (now[i].second == shown_[i].second)
            continue;
        if (ib1.fieldByName(now[i].first).asString() != shown_[i].second)
            return false;
        changed.push_back(now[i]);
    }
    if (changed.empty())
        return true;
    ib1.edit();
    try {
        for (const auto& [column, text] : changed)
            ib1.fieldByName(column).setAsString(text);
    } catch (...) {
        ib1.cancel();
        throw;
    }
    ib1.post();
    ib1.applyUpdates();
    return true;
}

void TForm3::showChangedElsewhere() {
    tk::showMessage(data::RowChangedElsewhere::text());
    rereadByMainBarcode();
    if (ib1.active() && !ib1.isEmpty())
        showProduct();
}

// --- The product query's events ------------------------------------------------

void TForm3::ib1BeforeOpen() { Label7->setCaption(QStringLiteral("0")); }

void TForm3::ib1AfterOpen() {
    ib1.last();
    if (ib1.recordCount() == 1) {
        cardState = 1;
        PageControl1->setEnabled(true);
        Label8->setCaption(ib1.fieldByName(QStringLiteral("uid")).asString());
    } else if (ib1.recordCount() > 1) {
        tk::showMessage(SeveralProducts);
        ib1.close();
    }
}

void TForm3::ib1AfterPost() { terminal.transaction().commitKeepingRows(); }

void TForm3::ib1AfterClose() { terminal.connection().disconnect(); }

void TForm3::ibstokAfterClose() { terminal.connection().disconnect(); }

// --- Saving --------------------------------------------------------------------

void TForm3::rereadByMainBarcode() {
    ib1.close();
    ib1.setSql(ProductSelect + QStringLiteral(" where ubarkod = :UBARKOD"));
    ib1.paramByName(QStringLiteral("UBARKOD")).setAsString(searchedBarcode);
    ib1.open();
}

void TForm3::writeProduct() {
    auto column = [this](const char* name) -> data::Field& { return ib1.fieldByName(QString::fromLatin1(name)); };
    column("ubarkod").setAsString(searchedBarcode);
    column("uad").setAsString(Edit4->text());
    column("usonsatfiy").setAsString(Edit3->text());
    column("usonalfiyat").setAsString(Edit2->text());
    column("ugrup1").setAsString(ComboBox1->text());
    column("ugrup2").setAsString(ComboBox2->text());
    column("ugrup3").setAsString(ComboBox3->text());
    column("uakpas").setAsString(ComboBox4->text());
}

void TForm3::offerShelfBarcode() {
    if (tk::askYesNo(ConfirmCaption, AskShelfBarcode))
        RafBrkdClick();
}

// A cleared card keeps cardState and Label8 of the product it showed, for the
// stock page; its empty boxes must not be written over that product.
void TForm3::Button1Click() {
    if (!productShown_) {
        Edit1->setFocus();
        return;
    }
    if (cardState == 1 && !Label8->caption().isEmpty()) {
        terminal.connection().disconnect();
        rereadByMainBarcode();
        if (!ib1.active())
            return;   // several products: the open event said so
        ib1.first();
        if (ib1.isEmpty()) {
            // Nothing is written, and the card keeps what the user typed.
            tk::showMessage(NotSavedSecondBarcode);
            return;
        }
        bool written = false;
        cardKey_.clear();
        try {
            written = writeChangedBoxes();
        } catch (const data::RowChangedElsewhere&) {
        }
        if (!written) {
            showChangedElsewhere();
            return;
        }
        // A save whose answer was lost is told stored by its own journal
        // row: the same values stored by the desktop meanwhile would pass.
        data::commitOrReadBack(
            terminal.transaction(), [this] { terminal.transaction().commitKeepingRows(); },
            [this] {
                data::Journal journal = terminal.journal();
                return !cardKey_.isEmpty() && journal.on() && journal.stored(cardKey_);
            });
        offerShelfBarcode();
        PageControl1->setEnabled(false);
        tk::showMessage(QStringLiteral("Ürün Kaydedildi"));
        temizleClick();
        Label8->setCaption(QString());
    }
    if (cardState == 2 && !Label8->caption().isEmpty()) {
        terminal.connection().disconnect();
        rereadByMainBarcode();
        if (!ib1.active())
            return;
        if (ib1.isEmpty()) {
            ib1.insert();
            writeProduct();
            ib1.post();
            ib1.applyUpdates();
            terminal.transaction().commitKeepingRows();
            PageControl1->setEnabled(false);
            offerShelfBarcode();
            tk::showMessage(QStringLiteral("Ürün Eklendi"));
            temizleClick();
            Label8->setCaption(QString());
        }
    }
    Edit1->setFocus();
}

// --- Shelf barcode ---------------------------------------------------------------

void TForm3::RafBrkdClick() {
    // A cleared card has no barcode, name or price left to label the shelf with.
    if (productShown_ && !Edit1->text().isEmpty()) {
        ibq.close();
        ibq.setSql(QStringLiteral("select * from rafbarkodu where rfbrkdno = :RFBRKDNO"));
        ibq.paramByName(QStringLiteral("RFBRKDNO")).setAsString(searchedBarcode);
        ibq.open();
        ibq.last();
        if (ibq.recordCount() > 0) {
            tk::showMessage(ShelfBarcodeExists);
        } else {
            ibq.insert();
            ibq.fieldByName(QStringLiteral("RFURID")).setAsString(Label8->caption());
            ibq.fieldByName(QStringLiteral("RFBRKDNO")).setAsString(Edit1->text());
            ibq.fieldByName(QStringLiteral("RFBRKDURAD")).setAsString(Edit4->text());
            ibq.fieldByName(QStringLiteral("RFSATFIY")).setAsString(Edit3->text());
            ibq.post();
            ibq.applyUpdates();
            terminal.transaction().commitKeepingRows();
            ibq.close();
            Label9->setCaption(QStringLiteral("Ürün Eklendi:") + Edit4->text());
        }
    }
    Edit1->setFocus();
}

// --- Clearing and the half-unit buttons --------------------------------------------

void TForm3::temizleClick() {
    ib1.close();
    ib2.close();
    ib3.close();
    ib4.close();
    ibstok.close();
    productShown_ = false;
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    ComboBox1->setText(QString());
    ComboBox2->setText(QString());
    ComboBox3->setText(QString());
    ComboBox4->setText(QString());
    Edit1->setFocus();
}

void TForm3::Button4Click() {
    if (Label8->caption() == QStringLiteral("0"))
        return;
    Edit2->setText(Edit2->text() + QStringLiteral(",5"));
    Edit2->setFocus();
}

void TForm3::Button5Click() {
    if (Label8->caption() == QStringLiteral("0"))
        return;
    Edit3->setText(Edit3->text() + QStringLiteral(",5"));
    Edit3->setFocus();
}

// --- The stock page ------------------------------------------------------------------

void TForm3::TabSheet2Show() {
    if (cardState != 1)
        return;
    terminal.connection().disconnect();
    Label7->setCaption(QString::number(stock::stockOnHand(ib4, Label8->caption())));
    ib4.close();

    DBGrid2->setDefaultRowHeight(15);
    stock::showPurchasePrices(ib2, *DBGrid2, tk::strToInt(Label8->caption()));
}

void TForm3::TabSheet2Hide() {
    ib4.close();
    ib2.close();
}

stock::MovedProduct TForm3::productShown() {
    auto product = [this](const char* column) { return ib1.fieldByName(QString::fromLatin1(column)).asString(); };
    return {product("uid"), product("uad"), product("ubarkod")};
}

// The difference is not taken from the label, which may be stale (another
// terminal sold meanwhile, an earlier correction on this page) or empty, nor
// from a read before the write, which a closing committed in between would
// make stale: the insert works it out from the stock as it runs.
void TForm3::Button7Click() {
    if (cardState != 1 || Edit5->text().isEmpty()) {
        tk::showMessage(NoActiveProduct);
        return;
    }
    const qint64 counted = tk::strToInt(Edit5->text());

    terminal.connection().disconnect();
    stockEntry.prepare();
    ib1.open();
    if (!ib1.active())
        return;   // several products: the open event said so
    if (ib1.isEmpty()) {
        tk::showMessage(NoActiveProduct);
        return;
    }

    const stock::StockEntry::Booked correction = stockEntry.correct(productShown(), counted);
    terminal.transaction().commitKeepingRows();
    Label7->setCaption(QString::number(counted));
    if (correction.id.isNull()) {
        // The stock already was what was counted.
        ib1.close();
        return;
    }

    tk::showMessage(QStringLiteral("Stok Farkı Ayarlandı:") + correction.quantity);
    Edit5->clear();
    ib1.close();
    ibstok.close();
    temizleClick();
}

// --- Initial stock ---------------------------------------------------------------------

void TForm3::Button3Click() {
    [this] {
        if (cardState != 1 || Edit6->text().isEmpty()) {
            tk::showMessage(NoActiveProduct);
            return;
        }
        stockEntry.prepare();
        rereadByMainBarcode();
        if (!ib1.active())
            return;
        if (ib1.isEmpty()) {
            tk::showMessage(NoActiveProduct);
            return;
        }
        const stock::StockEntry::Booked initial =
            stockEntry.book(stock::InitialStockDocument, stock::StockIn, productShown(),
                            [this](data::Field& quantity) { quantity.setAsString(Edit6->text()); });
        // Closing the product ends the connection, which commits.
        stockEntry.keep(initial.id, [this] {
            ib1.close();
            terminal.transaction().commitKeepingRows();
        });
        ibstok.close();
        Label9->setCaption(QStringLiteral("Stok Eklendi"));
        terminal.connection().disconnect();
    }();
    Edit1->setFocus();
}

void TForm3::Edit6KeyPress(QChar& key) {
    if (key != QChar(13))
        return;
    key = QChar();
    Button3Click();
}
