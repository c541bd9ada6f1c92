#include "stock/StockCountForm.h"

#include <QStyledItemDelegate>
#include <limits>

#include "core/FormRegistry.h"
#include "core/JournalText.h"
#include "data/QueryTools.h"
#include "stock/ProductLookup.h"
#include "stock/StockJournal.h"
#include "toolkit/Dialogs.h"
#include "base/Errors.h"
#include "base/Regional.h"

namespace {

constexpr int LightBlue = 16768405;
// Active caption colour of the terminal's classic window theme.
constexpr int ActiveCaptionColor = 0x6A240A;
constexpr int White = 16777215;
constexpr int Red = 255;
constexpr int SectionItemHeight = 13;

const QChar Enter = QChar(13);

// The product as the lookups read it: the columns the product update writes
// back, and no other.
const QString ProductSelect =
    QStringLiteral("select uid, ubarkod, obrk2, uad, usonsatfiy, uakpas, ugrup3 from urunler where ") +
    stock::barcodeCondition(stock::BarcodeMatch::Exact);

const QString ReadingSelect = QStringLiteral("select * from stkokunan where stksymid = :STKSYMID");
const QString ReadingInsert = QStringLiteral(
    "insert into stkokunan (STKBARKOD, STKMIKTAR, STKOKID, STKOKUYAN, STKSYMID) "
    "values (:STKBARKOD, :STKMIKTAR, :STKOKID, :STKOKUYAN, :STKSYMID)");

const QString ShelfBarcodeSelect = QStringLiteral("select * from rafbarkodu where rfurid = :RFURID");
const QString ShelfBarcodeInsert = QStringLiteral(
    "insert into rafbarkodu (RFBRKDNO, RFBRKDURAD, RFBRKID, RFSATFIY, RFURID) "
    "values (:RFBRKDNO, :RFBRKDURAD, :RFBRKID, :RFSATFIY, :RFURID)");

const QString Active = QStringLiteral("A");

// "Gir": the shelf section, and the price when the clerk changed it, guarded
// by the price the scan showed; o_rows 0 when the product has another price
// now (or is gone).
const QString PriceWrite = QStringLiteral(
    "execute block (p_uid type of column urunler.uid = :UID, p_price type of column urunler.usonsatfiy = :PRICE, "
    "p_shown type of column urunler.usonsatfiy = :SHOWN, p_section type of column urunler.ugrup3 = :UGRUP3) "
    "returns (o_rows integer) as begin update urunler set usonsatfiy = :p_price, ugrup3 = :p_section, uakpas = 'A' "
    "where uid = :p_uid and usonsatfiy is not distinct from :p_shown; o_rows = row_count; suspend; end");
const QString SectionWrite = QStringLiteral(
    "execute block (p_uid type of column urunler.uid = :UID, p_section type of column urunler.ugrup3 = :UGRUP3) "
    "returns (o_rows integer) as begin update urunler set ugrup3 = :p_section, uakpas = 'A' where uid = :p_uid; "
    "o_rows = row_count; suspend; end");

const QString NoProduct = QStringLiteral("Bu Barkodda ürün yok..");
const QString ZeroCountNumber = QStringLiteral(
    "Stok Say.No 0 iken\n\rStok Ekleyemezsiniz..\n\rSadece Ürün Fiyat Bilgisi Değiştirebilirsiniz.");
const QString ConfirmReading = QStringLiteral("Stok Sayımı\rStok Sayımı işlenecek.. Eminmisiniz:");
const QString ReadingStored = QStringLiteral("Stok Eklendi..");
const QString ConfirmPrice =
    QStringLiteral("Ürün Bilgisi Değişimi..\rÜrün Satış Fiyatı Güncellenecek..Eminmisiniz?:");
const QString PriceStored = QStringLiteral("Fiyat&Reyon Güncellendi");
const QString NoShelfProduct = QStringLiteral("Bu Barkodda Ürün Bulunamadı");
const QString SeveralProducts = QStringLiteral("Birden Fazla Ürün Bulundu.. Ürünün Barkodları:");
const QString AlreadyListed = QStringLiteral("Bu ürün Zaten Eklenmiş..");
const QString Listed = QStringLiteral("Ürün Eklendi:");


[[maybe_unused]] const bool registered = core::registerForm<TForm2>();
} // namespace

TForm2::TForm2(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ib2(terminal.connection(), QStringLiteral("ib2")),
      ib3(terminal.connection(), QStringLiteral("ib3")),
      ibq(terminal.connection(), QStringLiteral("ibq")),
      ibr(terminal.connection(), QStringLiteral("ibr")) {
    setUpQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm2::~TForm2() = default;

void TForm2::setUpQueries() {
    ib1.insertSql = ReadingInsert;
    ib1.keyField = QStringLiteral("STKOKID");

    // Set from the start, so that storing before any scan finds no product
    // rather than running an empty statement.
    ib2.setSql(ProductSelect);
    ib2.packetSize = 1;  // the screen shows the first product found
    // Only the columns this screen changed are written, by the product's
    // id: writing back every column of the row as it was read would undo a
    // price or name another terminal or the desktop stored meanwhile.
    ib2.updateMode = data::UpdateMode::WhereKeyOnly;
    ib2.keyField = QStringLiteral("UID");
    // A text too long for its column is refused by the caption it is shown under.
    ib2.setDisplayLabel(QStringLiteral("UGRUP3"), QStringLiteral("Reyon"));

    ib3.readOnly = true;

    ibq.insertSql = ShelfBarcodeInsert;
    ibq.keyField = QStringLiteral("RFBRKID");
    ibq.journalEntry = &stock::shelfBarcodeEntry;
    ibq.setDisplayLabel(QStringLiteral("RFBRKDURAD"), QStringLiteral("Ürün Adı"));
    ibq.setDisplayLabel(QStringLiteral("RFSATFIY"), QStringLiteral("Satış Fiy."));

    ibr.readOnly = true;
}

void TForm2::createControls() {
    setCaption(QStringLiteral("KLV+   : Stok Sayım,Fiy.Değ."));
    setClientSize(231, 250);
    setColor(LightBlue);
    tk::setFont(this, QStringLiteral("Calibri"), 11);
    centreOnScreen();

    auto label = [this](const QString& caption, int x, int y, int w, int h, bool bold) {
        auto* l = new tk::Label(this, caption);
        tk::place(l, x, y, w, h);
        tk::setFont(l, QStringLiteral("Calibri"), 11, bold);
        return l;
    };
    auto edit = [this](int x, int y, int w, int h) {
        auto* e = new tk::Edit(this);
        tk::place(e, x, y, w, h);
        return e;
    };
    auto button = [this](const QString& caption, int x, int y, int w, int h, bool bold) {
        auto* b = new tk::Button(this, caption);
        tk::place(b, x, y, w, h);
        tk::setFont(b, QStringLiteral("Calibri"), 11, bold);
        return b;
    };

    Label1 = label(QStringLiteral("Barkod:"), 6, 9, 38, 14, true);
    tk::setFont(Label1, QStringLiteral("Calibri"), 12, true);
    Edit1 = edit(7, 24, 138, 21);
    Label6 = label(QStringLiteral("Stok Say.No:"), 149, 9, 62, 14, true);
    Edit4 = edit(149, 24, 49, 21);
    SpeedButton1 = new tk::FlatButton(this, QStringLiteral("Ç"));
    tk::place(SpeedButton1, 199, 24, 25, 21);
    tk::setFont(SpeedButton1, QStringLiteral("Arial"), 13, true);

    Label3 = label(QStringLiteral("Ürün Adı:"), 6, 48, 61, 16, true);
    tk::setFont(Label3, QStringLiteral("Arial"), 13, true);
    tk::setFontColor(Label3, White);
    tk::setBackground(Label3, ActiveCaptionColor);
    Label4 = label(QString(), 6, 64, 218, 40, true);
    Label4->setAutoSize(false);
    tk::place(Label4, 6, 64, 218, 40);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tk::setFont(Label4, QStringLiteral("Arial"), 11, true);
    tk::setFontColor(Label4, White);
    tk::setBackground(Label4, ActiveCaptionColor);
    Edit5 = edit(115, 54, 80, 21);
    Edit5->setVisible(false);

    Label2 = label(QStringLiteral("Stok Adeti:"), 6, 104, 54, 14, true);
    Edit2 = edit(6, 120, 49, 21);
    Edit2->setText(QStringLiteral("5"));
    Button1 = button(QStringLiteral("Ekle"), 70, 120, 34, 21, true);
    Label7 = label(QStringLiteral("...."), 112, 120, 12, 14, true);
    tk::setFont(Label7, QStringLiteral("Calibri"), 12, true);
    tk::setFontColor(Label7, Red);

    Label5 = label(QStringLiteral("Satış Fiy.:"), 7, 144, 47, 14, true);
    Edit3 = edit(6, 160, 49, 21);
    Edit3->setEnabled(false);
    Label8 = label(QStringLiteral("Reyon:"), 70, 144, 34, 14, true);
    ComboBox1 = new tk::ComboBox(this, tk::ComboBox::Style::DropDownList);
    tk::place(ComboBox1, 70, 160, 81, 19);
    // Item heights come from the delegate's size hint.
    ComboBox1->setItemDelegate(new QStyledItemDelegate(ComboBox1));
    Button2 = button(QStringLiteral("Gir"), 160, 158, 33, 21, true);

    Label9 = label(QStringLiteral("Raf Barkodu:"), 6, 184, 70, 15, false);
    tk::setFont(Label9, QStringLiteral("Calibri"), 13);
    Edit6 = edit(6, 200, 138, 21);
    Button3 = button(QStringLiteral("Ekle"), 152, 200, 35, 25, false);
    Label10 = label(QStringLiteral("0"), 8, 224, 6, 13, false);
    Label11 = label(QStringLiteral("0"), 8, 237, 6, 13, false);
    Label12 = label(QStringLiteral("0"), 56, 224, 6, 13, false);
    Label13 = label(QStringLiteral("0"), 80, 237, 6, 13, false);

    // A failed scan is heard: the clerk looks at the shelf.
    Edit1->setFailureBell(true);
    Edit6->setFailureBell(true);
    Edit1->onEnter = [this] { Edit1Enter(); };
    Edit1->onKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Edit2->onKeyPress = [this](QChar& key) { Edit2KeyPress(key); };
    Button1->onClick = [this] { Button1Click(); };
    Edit3->onKeyPress = [this](QChar& key) { Edit3KeyPress(key); };
    Button2->onClick = [this] { Button2Click(); };
    Edit6->onEnter = [this] { Edit6Enter(); };
    Edit6->onKeyPress = [this](QChar& key) { Edit6KeyPress(key); };
    Button3->onClick = [this] { Button3Click(); };
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    onShow = [this] { FormShow(); };
    onClose = [this] { FormClose(); };
}

void TForm2::FormCreate() {
    ib3.close();
    ib3.setSql(QStringList{QStringLiteral("select * from urungrup"), QStringLiteral("where ugrupno='GRUP3'")});
    ib3.open();
    ib3.last();
    const int n = ib3.recordCount();
    ib3.first();

    // The empty first item lets the user clear a product's shelf section.
    ComboBox1->clear();
    ComboBox1->addItem(QString());
    for (int i = 0; i < n; ++i) {
        ComboBox1->addItem(ib3.fieldByName(QStringLiteral("UGRUPADI")).asString());
        ib3.next();
    }
    for (int i = 0; i < ComboBox1->count(); ++i)
        ComboBox1->setItemData(i, QSize(ComboBox1->width(), SectionItemHeight), Qt::SizeHintRole);

    ib3.close();
    terminal.connection().disconnect();

    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    // No product has been looked up in the shelf-barcode box yet: its "Ekle"
    // must find nothing to add.
    emptyShelfBarcodeLabels();
}

void TForm2::FormShow() { Edit1->setFocus(); }

void TForm2::Edit1Enter() { Label7->setCaption(QString()); }

void TForm2::Edit1KeyPress(QChar& key) {
    if (key != Enter)
        return;
    key = QChar();
    // The status told of the previous product; the box keeps the focus from
    // scan to scan, so entering it has not emptied the line.
    Label7->setCaption(QString());

    terminal.connection().disconnect();
    ib2.close();
    ib2.setSql(ProductSelect);
    stock::bindBarcode(ib2, stock::BarcodeMatch::Exact, Edit1->text());
    ib2.open();

    if (!ib2.isEmpty()) {
        unknownBarcode_.clear();
        Label4->setCaption(ib2.fieldByName(QStringLiteral("uad")).asString());
        Edit5->setText(ib2.fieldByName(QStringLiteral("uid")).asString());
        Edit3->setEnabled(true);
        Edit3->setText(ib2.fieldByName(QStringLiteral("usonsatfiy")).asString());
        shownProduct_ = ib2.fieldByName(QStringLiteral("uid")).value();
        shownPrice_ = ib2.fieldByName(QStringLiteral("usonsatfiy")).value();
        const data::Field* section = ib2.findField(QStringLiteral("ugrup3"));
        shownSection_ = section ? section->value() : QVariant();
        shownPriceText_ = Edit3->text();
        Edit2->clear();
        Edit2->setFocus();
    } else {
        tk::showFailedScan(NoProduct);
        Edit3->setEnabled(false);
        // The barcode stays on view, selected, so that the next scan replaces it.
        unknownBarcode_ = Edit1->text();
        Edit1->setFocus();
        Edit1->selectAll();
    }
    ib2.close();
}

void TForm2::Edit2KeyPress(QChar& key) {
    if (key != Enter)
        return;
    key = QChar();
    if (!Edit2->text().isEmpty())
        Button1Click();
    else if (Edit3->isEnabled())
        Edit3->setFocus();
}

void TForm2::Button1Click() {
    if (Edit4->text() == QStringLiteral("0")) {
        tk::showMessage(ZeroCountNumber);
        return;
    }
    if (!tk::askYesNo(ConfirmReading))
        return;

    terminal.connection().disconnect();
    terminal.connection().connect();
    terminal.transaction().start();

    ib1.close();
    ib1.setSql(ReadingSelect);
    bindCountNumber();
    ib1.open();
    ib1.insert();
    ib1.fieldByName(QStringLiteral("STKSYMID")).setAsString(Edit4->text());
    ib1.fieldByName(QStringLiteral("STKBARKOD")).setAsString(countedBarcode());
    ib1.fieldByName(QStringLiteral("STKMIKTAR")).setAsString(Edit2->text());
    ib1.fieldByName(QStringLiteral("STKOKUYAN")).setAsString(terminal.userName());
    ib1.post();

    // A counted product is one the store has: it becomes active.
    ib2.close();
    ib2.open();
    if (!ib2.isEmpty()) {
        ib2.edit();
        ib2.fieldByName(QStringLiteral("uakpas")).setAsString(Active);
        ib2.post();
    }
    Edit3->setEnabled(false);

    // The reading goes first, and one commit keeps both: a reading the
    // server refuses must not leave the product activated by the next
    // disconnect's commit.
    const QString key = data::Journal::newKey();
    const QVariant product = shownProduct_;
    ib1.journalEntry = [key, product](const data::RowChange& change) {
        return std::optional<data::JournalEntry>(
            {.key = key,
             .action = QStringLiteral("sayım okundu"),
             .productId = product,
             .change = QStringLiteral("miktar ") + change.now(QStringLiteral("STKMIKTAR")).toString()});
    };
    data::allOrNothing(terminal.transaction(), [&] {
        ib1.applyUpdates();
        ib2.applyUpdates();
        const QVariant reading = ib1.fieldByName(QStringLiteral("STKOKID")).value();
        ib2.close();
        ib1.close();
        // A reading whose commit went unanswered is read back before the
        // clerk is told to read again: a reading is never counted twice.
        data::commitOrReadBack(terminal.transaction(), [this] { terminal.transaction().commit(); },
                               [&] {
                                   if (data::Journal journal = terminal.journal(); journal.on())
                                       return journal.stored(key);
                                   return data::rowExists(
                                       terminal.connection(),
                                       QStringLiteral("select stkokid from stkokunan where stkokid = :KEY"), reading);
                               });
    });

    // Ready for the next scan. Entering the box empties the status line, so
    // the status is written after.
    Edit1->setFocus();
    Edit1->selectAll();
    Label7->setCaption(ReadingStored);
}

void TForm2::Edit3KeyPress(QChar& key) {
    if (key != Enter)
        return;
    key = QChar();
    Button2Click();
}

void TForm2::Button2Click() {
    if (!Edit3->isEnabled())
        return;
    if (!tk::askYesNo(ConfirmPrice))
        return;

    ib2.close();
    ib2.open();
    if (ib2.isEmpty()) {
        // The product went or lost its barcode since it was scanned: there is
        // nothing to write the price to, and no success to report.
        ib2.close();
        Edit3->setEnabled(false);
        tk::showMessage(NoProduct);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // The typed price and the section convert as their columns take them;
    // the write goes by its own statement.
    ib2.edit();
    QVariant price;
    QVariant section;
    try {
        ib2.fieldByName(QStringLiteral("usonsatfiy")).setAsString(Edit3->text());
        ib2.fieldByName(QStringLiteral("ugrup3")).setAsString(ComboBox1->text());
        price = ib2.fieldByName(QStringLiteral("usonsatfiy")).value();
        section = ib2.fieldByName(QStringLiteral("ugrup3")).value();
    } catch (...) {
        ib2.cancel();
        throw;
    }
    ib2.cancel();
    ib2.close();

    // The price is written only when the clerk changed the box, and only
    // over the price the scan showed: one the desktop stored since is not
    // put back.
    const bool priceTyped = Edit3->text() != shownPriceText_;
    data::Query write(terminal.connection());
    write.setSql(priceTyped ? PriceWrite : SectionWrite);
    write.paramByName(QStringLiteral("UID")).setValue(shownProduct_);
    write.paramByName(QStringLiteral("UGRUP3")).setValue(section);
    if (priceTyped) {
        write.paramByName(QStringLiteral("PRICE")).setValue(price);
        write.paramByName(QStringLiteral("SHOWN")).setValue(shownPrice_);
    }
    data::allOrNothing(terminal.transaction(), [&] {
        write.execSql();
        if (write.returnedValue(QStringLiteral("o_rows")).toInt() != 0) {
            QStringList changed;
            if (priceTyped)
                changed << core::valueChange(QStringLiteral("fiyat"), shownPrice_, price, core::Shown::Amount);
            changed << core::valueChange(QStringLiteral("reyon"), shownSection_, section);
            changed.removeAll(QString());
            terminal.journal().write({.key = data::Journal::newKey(),
                                      .action = QStringLiteral("fiyat/reyon değişti"),
                                      .productId = shownProduct_,
                                      .change = changed.join(QStringLiteral("; "))});
        }
        terminal.transaction().commit();
    });
    if (write.returnedValue(QStringLiteral("o_rows")).toInt() == 0) {
        showStoredProduct();
        return;
    }

    Edit3->setEnabled(false);
    Label4->setCaption(QString());
    // Entering the barcode box empties the status line, so the status is
    // written after.
    Edit1->setFocus();
    Edit1->selectAll();
    Label7->setCaption(PriceStored);
}

void TForm2::showStoredProduct() {
    // Another writer changed the price since the scan: the clerk sees the
    // product as stored, and "Gir" again writes over that.
    tk::showMessage(data::RowChangedElsewhere::text());
    ib2.close();
    ib2.setSql(ProductSelect);
    stock::bindBarcode(ib2, stock::BarcodeMatch::Exact, Edit1->text());
    ib2.open();
    if (ib2.isEmpty() || ib2.fieldByName(QStringLiteral("uid")).value() != shownProduct_) {
        ib2.close();
        Edit3->setEnabled(false);
        Label4->setCaption(QString());
    } else {
        Label4->setCaption(ib2.fieldByName(QStringLiteral("uad")).asString());
        Edit3->setText(ib2.fieldByName(QStringLiteral("usonsatfiy")).asString());
        shownPrice_ = ib2.fieldByName(QStringLiteral("usonsatfiy")).value();
        const data::Field* section = ib2.findField(QStringLiteral("ugrup3"));
        shownSection_ = section ? section->value() : QVariant();
        shownPriceText_ = Edit3->text();
        ib2.close();
        Edit3->setFocus();
        Edit3->selectAll();
    }
}

void TForm2::Edit6Enter() { Edit6->clear(); }

void TForm2::Edit6KeyPress(QChar& key) {
    emptyShelfBarcodeLabels();
    if (key != Enter)
        return;
    key = QChar();
    if (Edit6->text().size() < 4) {
        // Selected, so that the next scan replaces it rather than adding to it.
        Edit6->selectAll();
        return;
    }

    ibr.close();
    ibr.setSql(ProductSelect);
    stock::bindBarcode(ibr, stock::BarcodeMatch::Exact, Edit6->text());
    ibr.open();
    ibr.last();
    const int found = ibr.recordCount();

    if (found == 1) {
        Label10->setCaption(ibr.fieldByName(QStringLiteral("uid")).asString());
        Label11->setCaption(ibr.fieldByName(QStringLiteral("ubarkod")).asString());
        Label12->setCaption(ibr.fieldByName(QStringLiteral("uad")).asString());
        Label13->setCaption(tk::floatToStr(ibr.fieldByName(QStringLiteral("usonsatfiy")).asFloat()));
        Button3Click();
    } else if (found == 0) {
        tk::showFailedScan(NoShelfProduct);
    } else {
        tk::showFailedScan(SeveralProducts);
        QString barcodes;
        for (ibr.first(); !ibr.eof(); ibr.next())
            barcodes += ibr.fieldByName(QStringLiteral("ubarkod")).asString() + QStringLiteral(" -") +
                        ibr.fieldByName(QStringLiteral("uad")).asString() + QStringLiteral("\n\r");
        tk::showMessage(barcodes);
    }
    ibr.close();
    // Ready for the next scan, which replaces what the box holds.
    Edit6->setFocus();
    Edit6->selectAll();
}

void TForm2::Button3Click() {
    // Whatever comes of it, the next shelf barcode is scanned into its box.
    Edit6->setFocus();
    if (Label10->caption().isEmpty())
        return;

    ibq.close();
    ibq.setSql(ShelfBarcodeSelect);
    ibq.paramByName(QStringLiteral("RFURID")).setAsString(Label10->caption());
    ibq.open();
    ibq.last();
    if (!ibq.isEmpty()) {
        tk::showMessage(AlreadyListed);
        return;
    }

    ibq.insert();
    ibq.fieldByName(QStringLiteral("RFURID")).setAsString(Label10->caption());
    ibq.fieldByName(QStringLiteral("RFBRKDNO")).setAsString(Label11->caption());
    ibq.fieldByName(QStringLiteral("RFBRKDURAD")).setAsString(Label12->caption());
    ibq.fieldByName(QStringLiteral("RFSATFIY")).setAsString(Label13->caption());
    ibq.post();
    ibq.applyUpdates();
    terminal.transaction().commitKeepingRows();

    ibq.close();
    tk::showMessage(Listed + Label12->caption());
    emptyShelfBarcodeLabels();
}

void TForm2::SpeedButton1Click() {
    terminal.connection().disconnect();
    close();
}

void TForm2::FormClose() {
    terminal.transaction().commit();
    terminal.connection().disconnect();
}

void TForm2::bindCountNumber() {
    // An empty count number is stored as no number, and selects no reading.
    data::Param& countNumber = ib1.paramByName(QStringLiteral("STKSYMID"));
    if (Edit4->text().trimmed().isEmpty()) {
        countNumber.clear();
        return;
    }
    // The column holds 32-bit numbers: a longer one is refused as a text that
    // is no number, before the server could answer with an overflow.
    const qint64 number = tk::strToInt(Edit4->text());
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid integer").arg(Edit4->text()));
    countNumber.setAsInteger(number);
}

QString TForm2::countedBarcode() const {
    return Edit1->text() == unknownBarcode_ ? QString() : Edit1->text();
}

void TForm2::emptyShelfBarcodeLabels() {
    for (tk::Label* l : {Label10, Label11, Label12, Label13})
        l->setCaption(QString());
}
