/*
 * Lists purchase headers by open or closed state or by firm, starts new ones and passes the
 * current one to the purchase lines screen. The listing and starting go through list_, which works
 * on ib1 and ibc with the statements and column names in PurchaseList. The events of ib1 keep the
 * labels, the firm box and the content button in step with the current row. The content button, a
 * double tap and a newly started invoice all meet in Button3Click, which takes the id and firm
 * name from ib1.
 */
#include "purchase/PurchaseListForm.h"

#include "core/FormRegistry.h"
#include "invoice/ListLook.h"
#include "purchase/PurchaseLinesOpener.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

namespace {

// Every list of the screen selects these columns, so that the grid, the
// labels and the header's insert and update statements find the same fields.
const QString HeaderList = QStringLiteral(
    "select alid,alfatno,alfatfirmaadi,alfatfirmaid,alfatak,alfatkul,alfatgeneltop,"
    "cast(alfattarihi as varchar(10)) alfattarihi2 from alfatbaslik");

// Leaves out alfatgeneltop, so a header stored through it gets no total from here and totalText
// has to cope with null.
const QString HeaderInsert = QStringLiteral(
    "insert into alfatbaslik (ALFATAK, ALFATFIRMAADI, ALFATFIRMAID, ALFATNO, ALID, alfatkul) "
    "values (:ALFATAK, :ALFATFIRMAADI, :ALFATFIRMAID, :ALFATNO, :ALID, :alfatkul)");
// Total and date are not set, so saving a header leaves both as stored. The row is matched by
// OLD_ALID, a parameter separate from the ALID being written.
const QString HeaderUpdate = QStringLiteral(
    "update alfatbaslik set ALFATAK = :ALFATAK, ALFATFIRMAADI = :ALFATFIRMAADI, ALFATFIRMAID = :ALFATFIRMAID, "
    "ALFATKUL = :ALFATKUL, ALFATNO = :ALFATNO, ALID = :ALID where ALID = :OLD_ALID");
const QString HeaderDelete = QStringLiteral("delete from alfatbaslik where ALID = :OLD_ALID");

// Has to stay below the four statements: constants of one file are initialised in order, and this
// one takes their values. The header columns named here are all selected by HeaderList; alis_id
// belongs to the journal instead.
const invoice::ListTable PurchaseList{
    .select = HeaderList, .insert = HeaderInsert, .update = HeaderUpdate, .remove = HeaderDelete,
    .columns = {.table = QStringLiteral("alfatbaslik"), .id = QStringLiteral("ALID"), .number = QStringLiteral("ALFATNO"),
                .state = QStringLiteral("ALFATAK"), .user = QStringLiteral("ALFATKUL"),
                .firmId = QStringLiteral("ALFATFIRMAID"), .firmName = QStringLiteral("ALFATFIRMAADI"),
                .journalDocument = QStringLiteral("alis_id"), .journalStarted = QStringLiteral("yeni alış"),
                .journalFirm = QStringLiteral("alış firması"), .journalRemoved = QStringLiteral("boş alış silindi")}};

// A header's grand total as the list shows it; a null total, which every
// header made on the terminal has, shows ".TL" alone.
QString totalText(const data::Field& amount) {
    // Tested before converting, so that a missing total stays distinct from a stored zero, which
    // still shows its figure before ".TL".
    if (amount.isNull())
        return QStringLiteral(".TL");
    return tk::floatToStr(amount.asFloat()) + QStringLiteral(".TL");
}

// Only the effect of the call counts: it runs while the program's static objects are initialised,
// and the value is not read.
[[maybe_unused]] const bool registered = core::registerForm<TForm5>();
} // namespace

// list_ is built from ib1 and ibc, so both must be declared before it in the class; members are
// initialised in declaration order, whatever the order written here.
TForm5::TForm5(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ibc(terminal.connection(), QStringLiteral("ibc")),
      list_(terminal, ib1, ibc, PurchaseList) {
    // The handlers set here use labels, the firm box and Button3, so ib1 must not be opened before
    // createControls has made them. FormCreate comes last for the same reason: it fills ComboBox1.
    setUpQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm5::~TForm5() = default;

void TForm5::setUpQueries() {
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.afterClose = [this] { ib1AfterClose(); };
    ib1.afterScroll = [this] { ib1AfterScroll(); };
}

void TForm5::createControls() {
    setCaption(QStringLiteral("Alış Faturası Girişi"));
    setClientSize(234, 262);
    const invoice::ListLook look(*this);

    auto radio = [this](const QString& caption, int x, int y, int w, int h, bool checked) {
        auto* r = new tk::RadioButton(this, caption, checked);
        tk::setFont(r, QStringLiteral("Arial Narrow"), 11);
        tk::place(r, x, y, w, h);
        return r;
    };

    Button1 = look.button(QStringLiteral("Alışlar"), 0, -1, 59, 24);
    rb1 = radio(QStringLiteral("Açık"), 62, 4, 38, 19, true);
    rb2 = radio(QStringLiteral("Kapalı"), 102, 4, 45, 19, false);
    Button2 = look.button(QStringLiteral("Yeni Alış"), 152, 0, 80, 46);
    ComboBox1 = new tk::ComboBox(this, tk::ComboBox::Style::DropDownList);
    tk::setFont(ComboBox1, QStringLiteral("Calibri"), 13);
    tk::place(ComboBox1, 1, 24, 148, 23);

    DataSource1 = new tk::DataSource(ib1, this);
    DataSource1->autoEdit = false;
    DBGrid1 = look.grid(*DataSource1, 1, 48, 231, 130);
    DBGrid1->addColumn(QStringLiteral("ALID"), QStringLiteral("Alış No"), 40);
    DBGrid1->addColumn(QStringLiteral("ALFATFIRMAADI"), QStringLiteral("Firma Adı"), 115);
    DBGrid1->addColumn(QStringLiteral("alfattarihi2"), QStringLiteral("Al.Tar."), 55);

    Label1 = look.label(QStringLiteral("Alış No:"), 3, 179, false);
    Label4 = look.label(QStringLiteral(".."), 52, 181, true);
    Label2 = look.label(QStringLiteral("Firma Adı:"), 3, 193, false);
    Label5 = look.label(QStringLiteral(".."), 52, 195, true);
    Label3 = look.label(QStringLiteral("Alış Top.:"), 120, 179, false);
    Label6 = look.label(QStringLiteral(".."), 168, 179, true);
    Button3 = look.button(QStringLiteral("Fatura İçeriği"), 128, 207, 75, 34);
    // Stays disabled until ib1 opens, since there is no header to show before that.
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
    list_.fillFirms(*ComboBox1);
}

// The labels hold copies of the current row, so whatever lists or scrolls has to call this again.
void TForm5::showCurrentHeader() {
    Label4->setCaption(ib1.fieldByName(QStringLiteral("alfatno")).asString());
    Label5->setCaption(ib1.fieldByName(QStringLiteral("alfatfirmaadi")).asString());
    Label6->setCaption(totalText(ib1.fieldByName(QStringLiteral("alfatgeneltop"))));
}

void TForm5::Button1Click() {
    // One flag carries the choice of both radio buttons: true for "Açık", false for "Kapalı".
    list_.listByState(rb1->isChecked());
    showCurrentHeader();
}

void TForm5::ComboBox1Change() {
    list_.listFirm(ComboBox1->text());
    showCurrentHeader();
}

void TForm5::ib1AfterScroll() {
    showCurrentHeader();
    // Every mark but 'K' counts as open, so 'A' enables both controls and 'K' disables them. The
    // lines screen's openCondition draws the same line; change the two together.
    const bool open = ib1.fieldByName(QStringLiteral("alfatak")).asString() != QStringLiteral("K");
    ComboBox1->setEnabled(open);
    Button3->setEnabled(open);
}

void TForm5::ib1AfterOpen() {
    // Enabled without looking at the row; the decision for a single header is made in
    // ib1AfterScroll.
    Button3->setEnabled(true);
    ComboBox1->setEnabled(true);
}

void TForm5::ib1AfterClose() {
    Button3->setEnabled(false);
    ComboBox1->setEnabled(false);
}

void TForm5::Button2Click() {
    // The empty arguments add nothing of the purchase's own to the new header. On success the
    // lines open for the row current in ib1, so this relies on the new header being that row.
    if (list_.startForPickedFirm(*ComboBox1, {}, {}))
        Button3Click();
}

void TForm5::Button3Click() {
    if (!list_.headerInHand())
        return;
    // Both texts are taken before the modal screen runs. That screen shares this connection and
    // disconnects it on closing, so do not count on ib1 still being open after this call.
    purchase::openPurchaseLines(terminal, ib1.fieldByName(QStringLiteral("alid")).asString(),
                                ib1.fieldByName(QStringLiteral("alfatfirmaadi")).asString());
}

// For a header marked 'K' the lines screen finds it not open in its FormShow and turns read-only,
// so this way in only lets the clerk look.
void TForm5::DBGrid1DblClick() {
    // Opens even a closed header, whose "Fatura İçeriği" is disabled.
    if (ib1.active())
        Button3Click();
}

void TForm5::SpeedButton1Click() { close(); }

void TForm5::FormClose() {
    // Must come before the disconnect, as a transaction cannot be committed once its connection
    // has ended.
    terminal.transaction().commit();
    terminal.connection().disconnect();
}
