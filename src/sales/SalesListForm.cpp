#include "sales/SalesListForm.h"

#include "core/FormRegistry.h"
#include "invoice/ListLook.h"
#include "invoice/InvoiceList.h"
#include "data/QueryTools.h"
#include "data/Journal.h"
#include "sales/SaleClosing.h"
#include "sales/SalesLinesOpener.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

namespace {

// Every list of the screen selects these columns, so that the grid, the
// labels and the header's insert and update statements find the same fields.
const QString HeaderList = QStringLiteral(
    "select sattarihi,SATAK, SATALAN1, SATALAN2, SATALAN3, SATALAN4, SATALAN5, SATALAN6, "
    "SATARATOPLAM,SATEKISKONTO, SATEKISKYUZDE, SATFATNO, SATFIRMAADI, SATFIRMAID, SATGENELTOP,"
    "SATID, SATISKTOPLAM, SATKDV1, SATKDV2, SATKDV3, SATKDVT1, SATKDVT2,SATKDVT3, SATKDVTOP, "
    "SATKUL, SATOTVTOP, SATSATAN, SATSATANAK,SATTIP, SATTIPI, SATTOPLAM, SATVADETARIHI,"
    "cast(sattarihi as varchar(10)) sattarihi2 from sbaslik");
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

const invoice::ListTable SaleList{
    .select = HeaderList, .insert = HeaderInsert, .update = HeaderUpdate, .remove = HeaderDelete,
    .columns = {.table = QStringLiteral("sbaslik"), .id = QStringLiteral("SATID"), .number = QStringLiteral("SATFATNO"),
                .state = QStringLiteral("SATAK"), .user = QStringLiteral("SATKUL"),
                .firmId = QStringLiteral("SATFIRMAID"), .firmName = QStringLiteral("SATFIRMAADI"),
                .journalDocument = QStringLiteral("satis_id"), .journalStarted = QStringLiteral("yeni satış"),
                .journalFirm = QStringLiteral("satış firması"), .journalRemoved = QStringLiteral("boş satış silindi")},
    // Each listing on an attachment of its own.
    .freshAttachment = true};

const QString ClosedCannotChange = QStringLiteral("Kapalı Faturayı Değiştiremezsiniz");

// A header total as the list shows it: "0.TL" for a null amount.
QString totalText(const data::Field& amount) {
    return tk::floatToStr(amount.asCurrency()) + QStringLiteral(".TL");
}

using data::locate;

[[maybe_unused]] const bool registered = core::registerForm<TForm6>();
} // namespace

TForm6::TForm6(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal), ib1(terminal.connection(), QStringLiteral("ib1")), ibc(terminal.connection(), QStringLiteral("ibc")),
      list_(terminal, ib1, ibc, SaleList) {
    setUpQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm6::~TForm6() = default;

void TForm6::setUpQueries() {
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.afterClose = [this] { ib1AfterClose(); };
    ib1.afterScroll = [this] { ib1AfterScroll(); };
}

void TForm6::createControls() {
    setCaption(QStringLiteral("Satış Faturaları"));
    setClientSize(233, 261);
    const invoice::ListLook look(*this);
    tk::setFont(this, QStringLiteral("Arial Narrow"), 11);


    Button1 = look.button(QStringLiteral("Satışlar"), 1, 0, 57, 24);
    rb1 = new tk::RadioButton(this, QStringLiteral("Açık"), true);
    tk::place(rb1, 59, 2, 38, 19);
    rb2 = new tk::RadioButton(this, QStringLiteral("Kapalı"));
    tk::place(rb2, 97, 2, 45, 19);
    Button2 = look.button(QStringLiteral("Yeni Satış"), 152, 1, 80, 46);
    ComboBox1 = new tk::ComboBox(this, tk::ComboBox::Style::DropDownList);
    tk::place(ComboBox1, 1, 24, 148, 23);

    DataSource1 = new tk::DataSource(ib1, this);
    DBGrid1 = look.grid(*DataSource1, 1, 48, 231, 131);
    DBGrid1->addColumn(QStringLiteral("SATFATNO"), QStringLiteral("Sat.No"), 35);
    DBGrid1->addColumn(QStringLiteral("SATFIRMAADI"), QStringLiteral("Firma Adı"), 115);
    DBGrid1->addColumn(QStringLiteral("SATTARIHI"), QStringLiteral("Sat.Tar."), 55);

    Label1 = look.label(QStringLiteral("Satış No:"), 1, 181, false);
    Label4 = look.label(QStringLiteral("00"), 54, 181, true);
    Label3 = look.label(QStringLiteral("Satış Top:"), 126, 181, false);
    Label6 = look.label(QStringLiteral("00"), 182, 181, true);
    Label2 = look.label(QStringLiteral("Firma ID/Adı:"), 1, 196, false);
    Label8 = look.label(QStringLiteral("00"), 64, 197, true);
    Label5 = look.label(QStringLiteral("00"), 83, 197, true);
    Label7 = look.label(QStringLiteral("Fat.İskonto:"), 0, 210, false);
    Edit1 = new tk::Edit(this, QStringLiteral("0"));
    tk::place(Edit1, 59, 210, 33, 22);
    Button5 = look.button(QStringLiteral("Kaydet"), 96, 210, 44, 22);
    Button5->setEnabled(false);
    Button3 = look.button(QStringLiteral("Fatura İçeriği"), 152, 198, 75, 34);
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
    Edit1->clear();

    list_.fillFirms(*ComboBox1);
}

void TForm6::showListedHeader() {
    Label4->setCaption(ib1.fieldByName(QStringLiteral("satfatno")).asString());
    Label5->setCaption(ib1.fieldByName(QStringLiteral("satfirmaadi")).asString());
    Label8->setCaption(ib1.fieldByName(QStringLiteral("satfirmaid")).asString());
    Label6->setCaption(totalText(ib1.fieldByName(QStringLiteral("sattoplam"))));
}

void TForm6::Button1Click() {
    list_.listByState(rb1->isChecked());
    showListedHeader();
}

void TForm6::ComboBox1Change() {
    list_.listFirm(ComboBox1->text());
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
    const std::optional<invoice::StartedInvoice> started = list_.startForPickedFirm(
        *ComboBox1,
        [](data::Query& header) { header.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("PEŞİN")); },
        [this](data::Query& header, const invoice::InvoiceFirm& customer) {
            header.fieldByName(QStringLiteral("SATEKISKYUZDE")).setValue(customer.discount);
            Edit1->setText(customer.discountText);
        });
    if (started)
        Button3Click();
}

void TForm6::Button3Click() {
    if (!list_.headerInHand())
        return;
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
