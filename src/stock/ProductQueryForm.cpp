/*
 * Looks up a typed or scanned barcode and shows one product with its stock and purchase prices.
 * Enter in Edit1 closes the previous lookup and opens ib1, whose after-open handler fills the
 * labels and opens ib2 for the grid with the same product id. Closing ib1 takes ib2 with it, and
 * the after-close handlers drop the terminal's connection, so it is held while a product is on
 * view. The query handlers are set before the controls exist, which works because no query opens
 * until a key press.
 */
#include "stock/ProductQueryForm.h"

#include "core/FormRegistry.h"
#include "stock/ProductLookup.h"
#include "stock/PurchasePrices.h"
#include "toolkit/Dialogs.h"

namespace {
constexpr int Red = 255;

// Initialising this constant is what registers the form, at static initialisation; nothing here
// reads its value.
[[maybe_unused]] const bool registered = core::registerForm<TForm4>();
} // namespace

TForm4::TForm4(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ib2(terminal.connection(), QStringLiteral("ib2")) {
    ib1.readOnly = true;
    // A short prefix can match many products, and the stock is summed for each row read, so a
    // larger packet would cost needless sums.
    ib1.packetSize = 1;  // the screen shows the first product found
    ib2.readOnly = true;
    ib2.packetSize = 100;
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.beforeClose = [this] { ib1BeforeClose(); };
    ib1.afterClose = [this] { ib1AfterClose(); };
    ib2.afterClose = [this] { ib2AfterClose(); };

    createControls();
    // Runs last, because FormCreate touches DBGrid2 and Label5, which createControls makes.
    tk::runGuarded([this] { FormCreate(); });
}

TForm4::~TForm4() = default;

void TForm4::createControls() {
    setCaption(QStringLiteral("Ürün Sorgulama"));
    setClientSize(238, 268);
    tk::setFont(this, QStringLiteral("Calibri"), 11);
    centreOnScreen();

    auto label = [this](const QString& caption, int x, int y, int w, int h, bool bold) {
        auto* l = new tk::Label(this, caption);
        tk::place(l, x, y, w, h);
        tk::setFont(l, QStringLiteral("Calibri"), 11, bold);
        return l;
    };
    auto valueLabel = [&](int x, int y) {
        tk::Label* l = label(QStringLiteral("000"), x, y, 18, 13, false);
        tk::setFontColor(l, Red);
        return l;
    };

    Label1 = label(QStringLiteral("Barkod Okutun:"), 0, 0, 77, 14, true);
    tk::setFont(Label1, QStringLiteral("Calibri"), 12, true);
    Edit1 = new tk::Edit(this);
    tk::place(Edit1, 0, 16, 200, 21);
    SpeedButton1 = new tk::FlatButton(this, QStringLiteral("Ç"));
    tk::place(SpeedButton1, 208, 7, 30, 30);
    tk::setFont(SpeedButton1, QStringLiteral("Arial"), 13, true);
    Label2 = label(QStringLiteral("Ürün Adı:"), 4, 45, 46, 14, true);
    Label7 = valueLabel(72, 45);
    Label6 = label(QStringLiteral("Satış Fiyatı:"), 4, 61, 58, 14, true);
    Label8 = valueLabel(80, 61);
    Label4 = label(QStringLiteral("Stok Ad.:"), 166, 61, 44, 14, true);
    Label5 = valueLabel(168, 80);
    Label3 = label(QStringLiteral("Alış Bilgileri:"), 4, 80, 62, 14, true);

    Datasource1 = new tk::DataSource(ib1, this);
    Datasource1->autoEdit = false;
    Datasource2 = new tk::DataSource(ib2, this);
    Datasource2->autoEdit = false;
    DBGrid2 = new tk::DBGrid(this, *Datasource2);
    tk::place(DBGrid2, 0, 97, 240, 170);
    tk::setFont(DBGrid2, QStringLiteral("MS Sans Serif"), 11);
    DBGrid2->setTitleFont(QStringLiteral("MS Sans Serif"), 11);
    DBGrid2->setRowIndicator(true);
    // The columns take 100 + 65 + 35 = 200 of the grid's 240 pixels, which leaves 40 for the row
    // indicator and a vertical scroll bar; wider columns would have no bar to reach them by.
    DBGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The columns stand with their titles from the start; a found product
    // binds them to its purchase rows.
    stock::addPurchasePriceColumns(*DBGrid2);

    Edit1->onKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Edit1->setScanBox(true);
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    onShow = [this] { FormShow(); };
    onClose = [this] { FormClose(); };
}

void TForm4::FormCreate() {
    DBGrid2->setDefaultRowHeight(15);
    Label5->setCaption(QStringLiteral("0"));
}

void TForm4::FormShow() { Edit1->setFocus(); }

void TForm4::Edit1KeyPress(QChar& key) {
    if (key != QChar(13))
        return;
    key = QChar();
    // Shorter than a barcode's start: left selected, so that the next scan
    // replaces it instead of following it.
    if (Edit1->text().size() < 3) {
        Edit1->selectAll();
        return;
    }
    // Closing an open ib1 closes ib2 and then disconnects, so the new lookup starts without the
    // last product's rows. Nothing in this form connects again explicitly; that is left to open.
    ib1.close();
    ib1.setSql(QStringLiteral("select uid, ubarkod, uad, obrk2, usonsatfiy, ") + stock::stockOnHandColumn() +
               QStringLiteral(" from urunler where ") + stock::barcodeCondition(stock::BarcodeMatch::Prefix));
    stock::bindBarcode(ib1, stock::BarcodeMatch::Prefix, Edit1->text());
    stock::bindStockKinds(ib1);
    ib1.open();
    // Emptied only after open, because ib1AfterOpen quotes the typed text in its not-found
    // message.
    Edit1->clear();
    Edit1->setFocus();
}

void TForm4::ib1AfterOpen() {
    if (ib1.isEmpty()) {
        tk::showFailedScan(Edit1->text() + QStringLiteral(":Barkodlu ürün yok.."));
        ib1.close();
        return;
    }
    Label7->setCaption(ib1.fieldByName(QStringLiteral("uad")).asString());
    Label8->setCaption(ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());

    Label5->setCaption(QString::number(ib1.fieldByName(stock::StockOnHandColumn).asInteger()));
    // ib2 was closed along with the previous ib1, so the close inside showPurchasePrices meets no
    // open result; if it did, ib2AfterClose would disconnect while ib1 is still in use.
    stock::showPurchasePrices(ib2, *DBGrid2, ib1.fieldByName(QStringLiteral("uid")).asInteger());
}

void TForm4::ib1BeforeClose() { ib2.close(); }

void TForm4::ib1AfterClose() { terminal.connection().disconnect(); }

void TForm4::ib2AfterClose() { terminal.connection().disconnect(); }

void TForm4::SpeedButton1Click() { close(); }

void TForm4::FormClose() {
    ib2.close();
    ib1.close();
}
