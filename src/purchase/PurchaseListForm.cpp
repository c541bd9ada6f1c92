#include "purchase/PurchaseListForm.h"

#include "core/FormRegistry.h"
#include "invoice/InvoiceFirm.h"
#include "invoice/StartInvoice.h"
#include "data/QueryTools.h"
#include "purchase/PurchaseLinesOpener.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

namespace {

constexpr int LightBlue = 16768405;
constexpr int Red = 255;

// Every list of the screen selects these columns, so that the grid, the
// labels and the header's insert and update statements find the same fields.
const QString HeaderList = QStringLiteral(
    "select alid,alfatno,alfatfirmaadi,alfatfirmaid,alfatak,alfatkul,alfatgeneltop,"
    "cast(alfattarihi as varchar(10)) alfattarihi2 from alfatbaslik");
const QString OpenHeaders = HeaderList + QStringLiteral(" where alfatak='A'order by alid");
const QString ClosedHeaders = HeaderList + QStringLiteral(" where alfatak='K'order by alid");
const QString SupplierHeaders = HeaderList + QStringLiteral(" where alfatfirmaadi = :ALFATFIRMAADI order by alid");
// The new header alone, by the id the database gave it: an invoice number
// typed on the desktop side may equal it.
const QString NewHeader = HeaderList + QStringLiteral(" where alid = :ALID order by alid");

const QString HeaderInsert = QStringLiteral(
    "insert into alfatbaslik (ALFATAK, ALFATFIRMAADI, ALFATFIRMAID, ALFATNO, ALID, alfatkul) "
    "values (:ALFATAK, :ALFATFIRMAADI, :ALFATFIRMAID, :ALFATNO, :ALID, :alfatkul)");
const QString HeaderUpdate = QStringLiteral(
    "update alfatbaslik set ALFATAK = :ALFATAK, ALFATFIRMAADI = :ALFATFIRMAADI, ALFATFIRMAID = :ALFATFIRMAID, "
    "ALFATKUL = :ALFATKUL, ALFATNO = :ALFATNO, ALID = :ALID where ALID = :OLD_ALID");
const QString HeaderDelete = QStringLiteral("delete from alfatbaslik where ALID = :OLD_ALID");

const invoice::HeaderColumns PurchaseHeader{.table = QStringLiteral("alfatbaslik"),
                                            .id = QStringLiteral("ALID"),
                                            .number = QStringLiteral("ALFATNO"),
                                            .state = QStringLiteral("ALFATAK"),
                                            .user = QStringLiteral("ALFATKUL"),
                                            .firmId = QStringLiteral("ALFATFIRMAID"),
                                            .firmName = QStringLiteral("ALFATFIRMAADI"),
                                            .journalDocument = QStringLiteral("alis_id"),
                                            .journalStarted = QStringLiteral("yeni alış"),
                                            .journalFirm = QStringLiteral("alış firması"),
                                            .journalRemoved = QStringLiteral("boş alış silindi")};


// A header's grand total as the list shows it; a null total, which every
// header made on the terminal has, shows ".TL" alone.
QString totalText(const data::Field& amount) {
    if (amount.isNull())
        return QStringLiteral(".TL");
    return tk::floatToStr(amount.asFloat()) + QStringLiteral(".TL");
}

[[maybe_unused]] const bool registered = core::registerForm<TForm5>();
} // namespace

TForm5::TForm5(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ibc(terminal.connection(), QStringLiteral("ibc")) {
    setUpQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm5::~TForm5() = default;

void TForm5::setUpQueries() {
    ib1.setSql(QStringLiteral("select * from alfatbaslik"));
    ib1.insertSql = HeaderInsert;
    ib1.updateSql = HeaderUpdate;
    ib1.deleteSql = HeaderDelete;
    ib1.keyField = QStringLiteral("ALID");
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.afterClose = [this] { ib1AfterClose(); };
    ib1.afterScroll = [this] { ib1AfterScroll(); };

    ibc.readOnly = true;
    ibc.setSql(QStringLiteral("select cid,cfirmaadi from cari"));
}

void TForm5::createControls() {
    setCaption(QStringLiteral("Alış Faturası Girişi"));
    setClientSize(234, 262);
    setColor(LightBlue);
    centreOnScreen();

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
    auto radio = [this](const QString& caption, int x, int y, int w, int h, bool checked) {
        auto* r = new tk::RadioButton(this, caption, checked);
        tk::setFont(r, QStringLiteral("Arial Narrow"), 11);
        tk::place(r, x, y, w, h);
        return r;
    };

    Button1 = button(QStringLiteral("Alışlar"), 0, -1, 59, 24);
    rb1 = radio(QStringLiteral("Açık"), 62, 4, 38, 19, true);
    rb2 = radio(QStringLiteral("Kapalı"), 102, 4, 45, 19, false);
    Button2 = button(QStringLiteral("Yeni Alış"), 152, 0, 80, 46);
    ComboBox1 = new tk::ComboBox(this, tk::ComboBox::Style::DropDownList, true);
    tk::setFont(ComboBox1, QStringLiteral("Calibri"), 13);
    tk::place(ComboBox1, 1, 24, 148, 23);

    DataSource1 = new tk::DataSource(ib1, this);
    DataSource1->autoEdit = false;
    DBGrid1 = new tk::DBGrid(this, *DataSource1);
    tk::place(DBGrid1, 1, 48, 231, 130);
    tk::setFont(DBGrid1, QStringLiteral("Calibri Light"), 9);
    DBGrid1->setRowSelect(true);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGrid1->addColumn(QStringLiteral("ALID"), QStringLiteral("Alış No"), 40);
    DBGrid1->addColumn(QStringLiteral("ALFATFIRMAADI"), QStringLiteral("Firma Adı"), 115);
    DBGrid1->addColumn(QStringLiteral("alfattarihi2"), QStringLiteral("Al.Tar."), 55);

    Label1 = label(QStringLiteral("Alış No:"), 3, 179, false);
    Label4 = label(QStringLiteral(".."), 52, 181, true);
    Label2 = label(QStringLiteral("Firma Adı:"), 3, 193, false);
    Label5 = label(QStringLiteral(".."), 52, 195, true);
    Label3 = label(QStringLiteral("Alış Top.:"), 120, 179, false);
    Label6 = label(QStringLiteral(".."), 168, 179, true);
    Button3 = button(QStringLiteral("Fatura İçeriği"), 128, 207, 75, 34);
    Button3->setEnabled(false);
    // A long firm name runs on over the button's upper edge rather than
    // disappearing beneath it.
    Label5->raise();
    SpeedButton1 = new tk::FlatButton(this, QStringLiteral("Ç"));
    tk::setFont(SpeedButton1, QStringLiteral("Arial"), 13, true);
    tk::place(SpeedButton1, 200, 232, 33, 24);

    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    Button3->onClick = [this] { Button3Click(); };
    ComboBox1->onChange = [this] { ComboBox1Change(); };
    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    onClose = [this] { FormClose(); };
}

void TForm5::FormCreate() {
    DBGrid1->setDefaultRowHeight(15);
    ComboBox1->clear();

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

void TForm5::showCurrentHeader() {
    Label4->setCaption(ib1.fieldByName(QStringLiteral("alfatno")).asString());
    Label5->setCaption(ib1.fieldByName(QStringLiteral("alfatfirmaadi")).asString());
    Label6->setCaption(totalText(ib1.fieldByName(QStringLiteral("alfatgeneltop"))));
}

void TForm5::Button1Click() {
    ib1.close();
    ib1.setSql(rb1->isChecked() ? OpenHeaders : ClosedHeaders);
    ib1.open();
    showCurrentHeader();
}

void TForm5::ComboBox1Change() {
    ib1.close();
    ib1.setSql(SupplierHeaders);
    ib1.paramByName(QStringLiteral("ALFATFIRMAADI")).setAsString(ComboBox1->text());
    ib1.open();
    showCurrentHeader();
}

void TForm5::ib1AfterScroll() {
    showCurrentHeader();
    const bool open = ib1.fieldByName(QStringLiteral("alfatak")).asString() != QStringLiteral("K");
    ComboBox1->setEnabled(open);
    Button3->setEnabled(open);
}

void TForm5::ib1AfterOpen() {
    Button3->setEnabled(true);
    ComboBox1->setEnabled(true);
}

void TForm5::ib1AfterClose() {
    Button3->setEnabled(false);
    ComboBox1->setEnabled(false);
}

void TForm5::Button2Click() {
    {
        const data::SuspendedControls suspended{&ib1, &ibc};

        // The supplier first: nothing is stored for an invoice without one.
        const std::optional<invoice::InvoiceFirm> supplier = invoice::pickedInvoiceFirm(ibc, ComboBox1->text());
        if (!supplier)
            return;

        const std::optional<invoice::StartedInvoice> started =
            invoice::startInvoice(terminal, ib1, OpenHeaders, PurchaseHeader, *supplier, {}, {});
        if (!started)
            return;
        const qint64 newId = started->id;

        ib1.close();
        ib1.setSql(NewHeader);
        ib1.paramByName(QStringLiteral("ALID")).setAsInteger(newId);
        ib1.open();

        ComboBox1->setItemIndex(-1);
    }
    Button3Click();
}

void TForm5::Button3Click() {
    if (!ib1.active()) {
        tk::showMessage(QStringLiteral("Aktif Kayıt Yok"));
        return;
    }
    purchase::openPurchaseLines(terminal, ib1.fieldByName(QStringLiteral("alid")).asString(),
                                ib1.fieldByName(QStringLiteral("alfatfirmaadi")).asString());
}

void TForm5::DBGrid1DblClick() {
    // Opens even a closed header, whose "Fatura İçeriği" is disabled.
    if (ib1.active())
        Button3Click();
}

void TForm5::SpeedButton1Click() { close(); }

void TForm5::FormClose() {
    terminal.transaction().commit();
    terminal.connection().disconnect();
}
