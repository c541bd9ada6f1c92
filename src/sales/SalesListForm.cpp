#include "sales/SalesListForm.h"

#include "core/FormRegistry.h"
#include "invoice/InvoiceFirm.h"
#include "invoice/StartInvoice.h"
#include "data/QueryTools.h"
#include "data/Journal.h"
#include "sales/SaleClosing.h"
#include "sales/SalesLinesOpener.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

namespace {

constexpr int LightBlue = 16768405;
constexpr int Red = 255;

// Every list of the screen selects these columns, so that the grid, the
// labels and the header's insert and update statements find the same fields.
const QString HeaderList = QStringLiteral(
    "select sattarihi,SATAK, SATALAN1, SATALAN2, SATALAN3, SATALAN4, SATALAN5, SATALAN6, "
    "SATARATOPLAM,SATEKISKONTO, SATEKISKYUZDE, SATFATNO, SATFIRMAADI, SATFIRMAID, SATGENELTOP,"
    "SATID, SATISKTOPLAM, SATKDV1, SATKDV2, SATKDV3, SATKDVT1, SATKDVT2,SATKDVT3, SATKDVTOP, "
    "SATKUL, SATOTVTOP, SATSATAN, SATSATANAK,SATTIP, SATTIPI, SATTOPLAM, SATVADETARIHI,"
    "cast(sattarihi as varchar(10)) sattarihi2 from sbaslik");
const QString OpenHeaders = HeaderList + QStringLiteral(" where satak='A'order by satid");
const QString ClosedHeaders = HeaderList + QStringLiteral(" where satak='K'order by satid");
const QString CustomerHeaders = HeaderList + QStringLiteral(" where SATFIRMAADI = :SATFIRMAADI order by satid");
// A sale is handed over by its id: the desktop may give another header the
// same number.
const QString NewSaleHeader = HeaderList + QStringLiteral(" where satid = :SATID order by satid");
// The sales lines screen opens this itself, so it has no ordering of its own.
const QString SingleHeader = HeaderList + QStringLiteral(" where satid = :SATID");

const QString HeaderInsert = QStringLiteral(
    "insert into sbaslik (SATAK, SATALAN1, SATALAN2, SATALAN3, SATALAN4, SATALAN5, SATALAN6, "
    "SATARATOPLAM, SATEKISKONTO, SATEKISKYUZDE, SATFATNO, SATFIRMAADI, SATFIRMAID, SATGENELTOP, "
    "SATID, SATISKTOPLAM, SATKDV1, SATKDV2, SATKDV3, SATKDVT1, SATKDVT2, SATKDVT3, SATKDVTOP, "
    "SATKUL, SATOTVTOP, SATSATAN, SATSATANAK, SATTARIHI, SATTIP, SATTIPI, SATTOPLAM, SATVADETARIHI) "
    "values (:SATAK, :SATALAN1, :SATALAN2, :SATALAN3, :SATALAN4, :SATALAN5, :SATALAN6, "
    ":SATARATOPLAM, :SATEKISKONTO, :SATEKISKYUZDE, :SATFATNO, :SATFIRMAADI, :SATFIRMAID, :SATGENELTOP, "
    ":SATID, :SATISKTOPLAM, :SATKDV1, :SATKDV2, :SATKDV3, :SATKDVT1, :SATKDVT2, :SATKDVT3, :SATKDVTOP, "
    ":SATKUL, :SATOTVTOP, :SATSATAN, :SATSATANAK, :SATTARIHI, :SATTIP, :SATTIPI, :SATTOPLAM, :SATVADETARIHI)");
const QString HeaderUpdate = QStringLiteral(
    "update sbaslik set SATAK = :SATAK, SATALAN1 = :SATALAN1, SATALAN2 = :SATALAN2, "
    "SATALAN3 = :SATALAN3, SATALAN4 = :SATALAN4, SATALAN5 = :SATALAN5, SATALAN6 = :SATALAN6, "
    "SATARATOPLAM = :SATARATOPLAM, SATEKISKONTO = :SATEKISKONTO, SATEKISKYUZDE = :SATEKISKYUZDE, "
    "SATFATNO = :SATFATNO, SATFIRMAADI = :SATFIRMAADI, SATFIRMAID = :SATFIRMAID, "
    "SATGENELTOP = :SATGENELTOP, SATID = :SATID, SATISKTOPLAM = :SATISKTOPLAM, SATKDV1 = :SATKDV1, "
    "SATKDV2 = :SATKDV2, SATKDV3 = :SATKDV3, SATKDVT1 = :SATKDVT1, SATKDVT2 = :SATKDVT2, "
    "SATKDVT3 = :SATKDVT3, SATKDVTOP = :SATKDVTOP, SATKUL = :SATKUL, SATOTVTOP = :SATOTVTOP, "
    "SATSATAN = :SATSATAN, SATSATANAK = :SATSATANAK, SATTARIHI = :SATTARIHI, SATTIP = :SATTIP, "
    "SATTIPI = :SATTIPI, SATTOPLAM = :SATTOPLAM, SATVADETARIHI = :SATVADETARIHI "
    "where SATID = :OLD_SATID");
const QString HeaderDelete = QStringLiteral("delete from sbaslik where satid = :OLD_satid");

const invoice::HeaderColumns SaleHeader{.table = QStringLiteral("sbaslik"),
                                        .id = QStringLiteral("SATID"),
                                        .number = QStringLiteral("SATFATNO"),
                                        .state = QStringLiteral("SATAK"),
                                        .user = QStringLiteral("SATKUL"),
                                        .firmId = QStringLiteral("SATFIRMAID"),
                                        .firmName = QStringLiteral("SATFIRMAADI"),
                                        .journalDocument = QStringLiteral("satis_id"),
                                        .journalStarted = QStringLiteral("yeni satış"),
                                        .journalFirm = QStringLiteral("satış firması"),
                                        .journalRemoved = QStringLiteral("boş satış silindi")};

const QString ClosedCannotChange = QStringLiteral("Kapalı Faturayı Değiştiremezsiniz");

// A header total as the list shows it: "0.TL" for a null amount.
QString totalText(const data::Field& amount) {
    return tk::floatToStr(amount.asCurrency()) + QStringLiteral(".TL");
}

using data::locate;
using data::SuspendedControls;

[[maybe_unused]] const bool registered = core::registerForm<TForm6>();
} // namespace

TForm6::TForm6(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal), ib1(terminal.connection(), QStringLiteral("ib1")), ibc(terminal.connection(), QStringLiteral("ibc")) {
    setUpQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm6::~TForm6() = default;

void TForm6::setUpQueries() {
    ib1.setSql(QStringLiteral("select * from sbaslik"));
    ib1.insertSql = HeaderInsert;
    ib1.updateSql = HeaderUpdate;
    ib1.deleteSql = HeaderDelete;
    ib1.keyField = QStringLiteral("SATID");
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.afterClose = [this] { ib1AfterClose(); };
    ib1.afterScroll = [this] { ib1AfterScroll(); };

    ibc.readOnly = true;
    ibc.setSql(QStringLiteral("select * from cari"));
}

void TForm6::createControls() {
    setCaption(QStringLiteral("Satış Faturaları"));
    setClientSize(233, 261);
    setColor(LightBlue);
    centreOnScreen();
    tk::setFont(this, QStringLiteral("Arial Narrow"), 11);

    auto label = [this](const QString& caption, int x, int y, bool value) {
        auto* l = new tk::Label(this, caption);
        tk::setFont(l, QStringLiteral("Arial"), 11);
        if (value)
            tk::setFontColor(l, Red);
        tk::place(l, x, y);
        return l;
    };
    auto button = [this](const QString& caption, int x, int y, int w, int h) {
        auto* b = new tk::Button(this, caption);
        tk::setFont(b, QStringLiteral("Arial"), 11);
        tk::place(b, x, y, w, h);
        return b;
    };

    Button1 = button(QStringLiteral("Satışlar"), 1, 0, 57, 24);
    rb1 = new tk::RadioButton(this, QStringLiteral("Açık"), true);
    tk::place(rb1, 59, 2, 38, 19);
    rb2 = new tk::RadioButton(this, QStringLiteral("Kapalı"));
    tk::place(rb2, 97, 2, 45, 19);
    Button2 = button(QStringLiteral("Yeni Satış"), 152, 1, 80, 46);
    ComboBox1 = new tk::ComboBox(this, tk::ComboBox::Style::DropDownList, true);
    tk::place(ComboBox1, 1, 24, 148, 23);

    DataSource1 = new tk::DataSource(ib1, this);
    DBGrid1 = new tk::DBGrid(this, *DataSource1);
    tk::place(DBGrid1, 1, 48, 231, 131);
    tk::setFont(DBGrid1, QStringLiteral("Calibri Light"), 9);
    DBGrid1->setRowSelect(true);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGrid1->addColumn(QStringLiteral("SATFATNO"), QStringLiteral("Sat.No"), 35);
    DBGrid1->addColumn(QStringLiteral("SATFIRMAADI"), QStringLiteral("Firma Adı"), 115);
    DBGrid1->addColumn(QStringLiteral("SATTARIHI"), QStringLiteral("Sat.Tar."), 55);

    Label1 = label(QStringLiteral("Satış No:"), 1, 181, false);
    Label4 = label(QStringLiteral("00"), 54, 181, true);
    Label3 = label(QStringLiteral("Satış Top:"), 126, 181, false);
    Label6 = label(QStringLiteral("00"), 182, 181, true);
    Label2 = label(QStringLiteral("Firma ID/Adı:"), 1, 196, false);
    Label8 = label(QStringLiteral("00"), 64, 197, true);
    Label5 = label(QStringLiteral("00"), 83, 197, true);
    Label7 = label(QStringLiteral("Fat.İskonto:"), 0, 210, false);
    Edit1 = new tk::Edit(this, QStringLiteral("0"));
    tk::place(Edit1, 59, 210, 33, 22);
    Button5 = button(QStringLiteral("Kaydet"), 96, 210, 44, 22);
    Button5->setEnabled(false);
    Button3 = button(QStringLiteral("Fatura İçeriği"), 152, 198, 75, 34);
    Button3->setEnabled(false);
    // A long firm name runs on over the button's upper edge rather than
    // disappearing beneath it.
    Label5->raise();

    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    Button3->onClick = [this] { Button3Click(); };
    Button5->onClick = [this] { Button5Click(); };
    ComboBox1->onChange = [this] { ComboBox1Change(); };
}

void TForm6::FormCreate() {
    DBGrid1->setDefaultRowHeight(15);
    ComboBox1->clear();
    Edit1->clear();

    ibc.open();
    ibc.last();
    const int n = ibc.recordCount();
    ibc.first();
    for (int i = 0; i < n; ++i) {
        ComboBox1->addItem(ibc.fieldByName(QStringLiteral("cfirmaadi")).asString());
        ibc.next();
    }
    ibc.close();
}

void TForm6::showListedHeader() {
    Label4->setCaption(ib1.fieldByName(QStringLiteral("satfatno")).asString());
    Label5->setCaption(ib1.fieldByName(QStringLiteral("satfirmaadi")).asString());
    Label8->setCaption(ib1.fieldByName(QStringLiteral("satfirmaid")).asString());
    Label6->setCaption(totalText(ib1.fieldByName(QStringLiteral("sattoplam"))));
}

void TForm6::Button1Click() {
    // The disconnect closes the list without reading the rest of it.
    data::Connection& ibc1 = terminal.connection();
    ibc1.disconnect();

    ib1.close();
    ib1.setSql(rb1->isChecked() ? OpenHeaders : ClosedHeaders);

    ibc1.connect();
    ib1.open();
    showListedHeader();
}

void TForm6::ComboBox1Change() {
    // The disconnect closes the list without reading the rest of it.
    data::Connection& ibc1 = terminal.connection();
    ibc1.disconnect();

    ib1.close();
    ib1.setSql(CustomerHeaders);
    ib1.paramByName(QStringLiteral("SATFIRMAADI")).setAsString(ComboBox1->text());

    ibc1.connect();
    ib1.open();
    showListedHeader();
}

void TForm6::ib1AfterScroll() {
    Label4->setCaption(ib1.fieldByName(QStringLiteral("satfatno")).asString());
    Label5->setCaption(ib1.fieldByName(QStringLiteral("satfirmaadi")).asString());
    Label8->setCaption(ib1.fieldByName(QStringLiteral("satfirmaid")).asString());
    Label6->setCaption(totalText(ib1.fieldByName(QStringLiteral("satgeneltop"))));
    Edit1->setText(ib1.fieldByName(QStringLiteral("satekiskyuzde")).asString());
    Button3->setEnabled(ib1.fieldByName(QStringLiteral("satak")).asString() != QStringLiteral("K"));
}

void TForm6::ib1AfterOpen() {
    Button3->setEnabled(true);
    Button5->setEnabled(true);
    Edit1->setEnabled(true);
}

void TForm6::ib1AfterClose() {
    Button3->setEnabled(false);
    Button5->setEnabled(false);
    Edit1->setEnabled(false);
}

void TForm6::Button5Click() {
    if (ib1.active() && ib1.fieldByName(QStringLiteral("satak")).asString() == QStringLiteral("A")) {
        // The percent converts as the column takes it, so that a text that is
        // no whole number is refused before anything is sent.
        ib1.edit();
        QVariant percent;
        try {
            ib1.fieldByName(QStringLiteral("SATEKISKYUZDE")).setAsString(Edit1->text());
            percent = ib1.fieldByName(QStringLiteral("SATEKISKYUZDE")).value();
        } catch (...) {
            ib1.cancel();
            throw;
        }
        ib1.cancel();
        // Only the percent, and only while the header is open: another
        // terminal may have closed the sale since it was listed.
        const QVariant satId = ib1.fieldByName(QStringLiteral("SATID")).value();
        const QVariant shown = ib1.fieldByName(QStringLiteral("SATEKISKYUZDE")).shownValue();
        const QString key = data::Journal::newKey();
        try {
            if (!sales::setHeaderDiscount(terminal.connection(), satId, percent, shown, key)) {
                // Another terminal or the desktop stored a percent since the
                // list was read: it stays, and the list shows it.
                tk::showMessage(data::RowChangedElsewhere::text());
                ib1.refresh();
                if (locate(ib1, QStringLiteral("SATID"), satId.toLongLong()))
                    ib1AfterScroll();
                return;
            }
        } catch (const sales::SaleNotOpen& e) {
            tk::showMessage(e.message());
            // The list shows the headers as stored: the closed one leaves
            // the list of open ones, or shows closed and lets no one in, and
            // the labels follow the row that is current now.
            ib1.refresh();
            if (!ib1.isEmpty())
                ib1AfterScroll();
            return;
        } catch (...) {
            showDiscountIfStored(satId, percent, key);
            throw;
        }
        ib1.refresh();
    } else {
        tk::showMessage(ClosedCannotChange);
    }
}

void TForm6::showDiscountIfStored(const QVariant& satId, const QVariant& percent, const QString& key) {
    // A commit whose answer was lost may have been kept all the same: the
    // list is read again on the sale, so that the clerk sees the percent
    // stored instead of saving it a second time in the dark.
    try {
        if (!sales::headerDiscountStored(terminal.connection(), satId, percent, key))
            return;
        if (!ib1.active())
            ib1.open();
        else
            ib1.refresh();
        if (locate(ib1, QStringLiteral("SATID"), satId.toLongLong()))
            ib1AfterScroll();
    } catch (const std::exception&) {
        // The error of "Kaydet" itself is the one to show.
    }
}

void TForm6::Button2Click() {
    {
        const SuspendedControls suspended{&ib1, &ibc};

        // The customer first: nothing is stored for a sale without one.
        const std::optional<invoice::InvoiceFirm> customer = invoice::pickedInvoiceFirm(ibc, ComboBox1->text());
        if (!customer)
            return;

        const std::optional<invoice::StartedInvoice> started = invoice::startInvoice(
            terminal, ib1, OpenHeaders, SaleHeader, *customer,
            [](data::Query& header) { header.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("PEŞİN")); },
            [&](data::Query& header) {
                header.fieldByName(QStringLiteral("SATEKISKYUZDE")).setValue(customer->discount);
                Edit1->setText(customer->discountText);
            });
        if (!started)
            return;
        ib1.close();
        ib1.setSql(NewSaleHeader);
        ib1.paramByName(QStringLiteral("SATID")).setAsInteger(started->id);
        ib1.open();

        ComboBox1->setItemIndex(-1);
    }
    Button3Click();
}

void TForm6::Button3Click() {
    if (!ib1.active()) {
        tk::showMessage(QStringLiteral("Aktif Kayıt Yok"));
        return;
    }
    if (!terminal.connection().connected())
        terminal.connection().connect();
    if (ib1.fieldByName(QStringLiteral("satak")).asString() != QStringLiteral("A")) {
        tk::showMessage(QStringLiteral("Kapatılmış Faturaya Giremezsiniz."));
        return;
    }
    // The list may be older than the sale: another terminal or the desktop
    // may have closed or deleted it since it was listed, and a closed sale
    // must take no more lines.
    const sales::StoredHeader stored =
        sales::storedHeader(terminal.connection(), ib1.fieldByName(QStringLiteral("SATID")).asString());
    if (stored.state != sales::HeaderState::Open) {
        tk::showMessage(sales::SaleNotOpen(stored.state).message());
        ib1.refresh();
        if (!ib1.isEmpty())
            ib1AfterScroll();
        return;
    }

    const QString fatNo = ib1.fieldByName(QStringLiteral("SATFATNO")).asString();
    const QString firmaAdi = ib1.fieldByName(QStringLiteral("SATFIRMAADI")).asString();
    const QString firmaId = ib1.fieldByName(QStringLiteral("SATFIRMAID")).asString();
    const QVariant satId = ib1.fieldByName(QStringLiteral("SATID")).value();

    ib1.close();
    ib1.setSql(SingleHeader);
    ib1.paramByName(QStringLiteral("SATID")).setValue(satId);

    sales::openSalesLines(*this, fatNo, firmaAdi, firmaId);
}
