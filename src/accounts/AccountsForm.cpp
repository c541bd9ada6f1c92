/*
 * Runs the accounts screen: it searches the firms in cari, edits or adds one, shows its carikart
 * movements with their totals, and enters payments. ib1 holds the firms and ib2 the movements of
 * the firm current in ib1; opening ib2 works out the totals through ckhes, and closing ib1 closes
 * ib2. Saves go out by applyUpdates and then through commitOrReadBack, which settles whether a
 * commit without an answer was kept. The queries may be closed after that, so firmLeft_ and
 * statementShown_ remember what was on screen, and showFirmAgain and showStatementAgain bring it
 * back.
 */
#include "accounts/AccountsForm.h"

#include <QDate>
#include <QTime>

#include "core/FormRegistry.h"
#include "data/LikePattern.h"
#include "accounts/AccountsJournal.h"
#include "data/Journal.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"
#include "base/Errors.h"
#include "base/Regional.h"

namespace {

constexpr int FormColor = 16768405;
constexpr int Red = 255;

const QString Zero = QStringLiteral("0");
const QString Currency = QStringLiteral(".TL");
// These two words are stored in CKODTIP and matched there by movementTotal, so a changed spelling
// would drop the rows already stored from the totals.
const QString Paid = QStringLiteral("Borç");
const QString Bought = QStringLiteral("Alacak");

// Columns the screen writes back, as the desktop program's own forms do.
const QStringList FirmColumns = {
    QStringLiteral("CADI"),       QStringLiteral("CADRES"),     QStringLiteral("CCEP"),
    QStringLiteral("CEPOSTA"),    QStringLiteral("CFAX"),       QStringLiteral("CFIRMAADI"),
    QStringLiteral("CGRUP1"),     QStringLiteral("CGRUP2"),     QStringLiteral("CGRUP3"),
    QStringLiteral("CID"),        QStringLiteral("CIL"),        QStringLiteral("CILCE"),
    QStringLiteral("CISKONTO"),   QStringLiteral("CNOT"),       QStringLiteral("CRISKLIMIT"),
    QStringLiteral("CSOYADI"),    QStringLiteral("CTCKIMLIKNO"), QStringLiteral("CTEL"),
    QStringLiteral("CTIP"),       QStringLiteral("CVERGIDAIRE"), QStringLiteral("CVERGINO"),
    QStringLiteral("CYETKILI"),
};
// The insert and update of a movement name just these columns: a field that Button7Click sets but
// that is missing here would not reach the table.
const QStringList MovementColumns = {
    QStringLiteral("CHMFID"), QStringLiteral("CKAK"),    QStringLiteral("CKID"),
    QStringLiteral("CKMFAD"), QStringLiteral("CKODTIP"), QStringLiteral("CKTARIH"),
    QStringLiteral("CKTIP"),  QStringLiteral("CKTIPDETAY"), QStringLiteral("CKTUTAR"),
};

// The key is among the columns set, so it needs two parameters: in CARIKART, :CKID carries the
// value to store and :OLD_CKID finds the row by the value it had.
QString updateStatement(const QString& table, const QStringList& columns, const QString& key) {
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(table, sets.join(QStringLiteral(", ")), key);
}

QString insertStatement(const QString& table, const QStringList& columns) {
    QStringList params;
    for (const QString& c : columns)
        params << QLatin1Char(':') + c;
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

QString deleteStatement(const QString& table, const QString& key) {
    return QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key);
}

// Day, month and year digits with the device's date separator between them,
// so that the short date that the box is given on entry fits it.
QString dateMask() {
    // The first character of the format that is no letter is the separator: dd/MM/yyyy gives
    // 99/99/9999;_ and a format of letters alone keeps the dot.
    QChar separator = QLatin1Char('.');
    for (const QChar c : tk::regional().shortDateFormat)
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    return QStringLiteral("99") + separator + QStringLiteral("99") + separator + QStringLiteral("9999;_");
}

// Initialised at program start for its effect, the registering of the form; nothing reads the
// value.
[[maybe_unused]] const bool registered = core::registerForm<TForm9>();
} // namespace

TForm9::TForm9(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ib1(terminal.connection(), QStringLiteral("ib1")),
      ib2(terminal.connection(), QStringLiteral("ib2")),
      ckhes(terminal.connection(), QStringLiteral("ckhes")) {
    // The handlers set in createQueries use the pages and labels that createControls makes, so
    // neither ib1 nor ib2 may be opened between these two calls.
    createQueries();
    createControls();
    tk::runGuarded([this] { FormCreate(); });
}

TForm9::~TForm9() {
    // The queries go before the controls their events touch.
    for (data::Query* q : {&ib1, &ib2, &ckhes}) {
        q->afterOpen = nullptr;
        q->beforeClose = nullptr;
        q->afterClose = nullptr;
    }
    // A resize during teardown would reach TabSheet1Resize, which closes ib2; as a member, ib2 is
    // destroyed before the base class and the widgets that it owns.
    TabSheet1->onResize = nullptr;
}

void TForm9::createQueries() {
    ib1.setSql(QStringLiteral("select * from cari"));
    // "Kaydet" writes only the details the clerk changed, each guarded by the
    // value read: what the desktop or another terminal stored meanwhile is
    // never put back.
    ib1.updateMode = data::UpdateMode::WhereChanged;
    // ib1 gets no updateSql, unlike ib2 below: its updates follow updateMode, while inserts and
    // deletes use fixed statements.
    ib1.insertSql = insertStatement(QStringLiteral("CARI"), FirmColumns);
    ib1.deleteSql = deleteStatement(QStringLiteral("CARI"), QStringLiteral("CID"));
    ib1.keyField = QStringLiteral("CID");
    ib1.afterOpen = [this] { ib1AfterOpen(); };
    ib1.beforeClose = [this] { ib1BeforeClose(); };
    ib1.afterClose = [this] { ib1AfterClose(); };

    ib2.setSql(QStringLiteral("select * from carikart"));
    ib2.updateSql = updateStatement(QStringLiteral("CARIKART"), MovementColumns, QStringLiteral("CKID"));
    ib2.insertSql = insertStatement(QStringLiteral("CARIKART"), MovementColumns);
    ib2.deleteSql = deleteStatement(QStringLiteral("CARIKART"), QStringLiteral("CKID"));
    ib2.keyField = QStringLiteral("CKID");
    // A firm's and a payment's writes go with their journal rows; the
    // firm's key is kept for reading back a change whose answer was lost.
    ib1.journalEntry = [this](const data::RowChange& change) {
        firmKey_ = data::Journal::newKey();
        return accounts::firmEntry(change, firmKey_);
    };
    // No key is kept for a payment: Button7Click reads it back by its ckid.
    ib2.journalEntry = &accounts::paymentEntry;
    ib2.setDisplayLabel(QStringLiteral("CKTIPDETAY"), QStringLiteral("Öd.Açıklama"));
    ib2.afterOpen = [this] { ib2AfterOpen(); };

    ckhes.readOnly = true;
}

void TForm9::createControls() {
    setCaption(QStringLiteral("Cari Ekran"));
    setClientSize(243, 265);
    setColor(FormColor);
    centreOnScreen();

    // The grids and edit boxes take these sources by reference, so they are made first.
    // DataSource1 feeds both the firm grid and the boxes of the first page, which therefore show
    // the grid's current firm.
    DataSource1 = new tk::DataSource(ib1, this);
    DataSource2 = new tk::DataSource(ib2, this);

    auto label = [](QWidget* parent, const QString& caption, int x, int y) {
        auto* l = new tk::Label(parent, caption);
        tk::place(l, x, y);
        return l;
    };
    auto button = [](QWidget* parent, const QString& caption, int x, int y, int w, int h) {
        auto* b = new tk::Button(parent, caption);
        tk::place(b, x, y, w, h);
        return b;
    };

    Label1 = label(this, QStringLiteral("Firma Adı:"), 2, 6);
    Edit1 = new tk::Edit(this, QStringLiteral("PAR"));
    tk::place(Edit1, 52, 2, 80, 21);
    // The firm's boxes below turn input to upper case as well, so the search text agrees in case
    // with names entered on this screen.
    Edit1->setUpperCase(true);
    Edit1->setToolTip(QStringLiteral("Firmanın Adını Yazın"));
    Button1 = button(this, QStringLiteral("Ara"), 134, 2, 30, 22);
    Button2 = button(this, QStringLiteral("Yeni Firma"), 166, 2, 56, 22);
    Button3 = button(this, QStringLiteral("Ç"), 224, 2, 18, 22);

    DBGrid1 = new tk::DBGrid(this, *DataSource1);
    tk::place(DBGrid1, 0, 26, 243, 82);
    DBGrid1->addColumn(QStringLiteral("CFIRMAADI"), QStringLiteral("Firma Adı"), 90);
    DBGrid1->addColumn(QStringLiteral("CADI"), QStringLiteral("Yetkili"), 95);
    DBGrid1->addColumn(QStringLiteral("CISKONTO"), QStringLiteral("Ot.İsk."), 35);
    DBGrid1->setRowSelect(true);
    DBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    PageControl1 = new tk::PageControl(this);
    tk::place(PageControl1, 0, 110, 243, 155);
    tk::setFontColor(PageControl1, Red);

    // --- Firma Bilgi
    TabSheet1 = new tk::TabSheet(PageControl1, QStringLiteral("Firma Bilgi"));
    auto dbEdit = [this](const QString& field, int x, int y, int w) {
        auto* e = new tk::DBEdit(TabSheet1, *DataSource1, field);
        tk::place(e, x, y, w, 18);
        e->setUpperCase(true);
        return e;
    };
    Label2 = label(TabSheet1, QStringLiteral("Fir.Adı:"), 2, 4);
    DBEdit1 = dbEdit(QStringLiteral("CFIRMAADI"), 58, 2, 178);
    Label3 = label(TabSheet1, QStringLiteral("İlgili Adı:"), 2, 24);
    DBEdit2 = dbEdit(QStringLiteral("CADI"), 58, 22, 80);
    Label4 = label(TabSheet1, QStringLiteral("Soy:"), 142, 24);
    DBEdit3 = dbEdit(QStringLiteral("CSOYADI"), 166, 22, 70);
    Label5 = label(TabSheet1, QStringLiteral("Adres:"), 2, 44);
    DBEdit4 = dbEdit(QStringLiteral("CADRES"), 58, 42, 178);
    Label6 = label(TabSheet1, QStringLiteral("İli:"), 2, 64);
    DBEdit6 = dbEdit(QStringLiteral("CIL"), 58, 62, 70);
    Label7 = label(TabSheet1, QStringLiteral("Tel:"), 132, 64);
    DBEdit7 = dbEdit(QStringLiteral("CTEL"), 156, 62, 80);
    Label8 = label(TabSheet1, QStringLiteral("Ot.Fatura Altı İskonto (%):"), 2, 86);
    DBEdit5 = dbEdit(QStringLiteral("CISKONTO"), 150, 84, 30);
    Button4 = button(TabSheet1, QStringLiteral("Kaydet"), 184, 82, 52, 24);

    // --- Cari Döküm
    TabSheet2 = new tk::TabSheet(PageControl1, QStringLiteral("Cari Döküm"));
    Button5 = button(TabSheet2, QStringLiteral("Göster"), 2, 2, 50, 22);
    Button6 = button(TabSheet2, QStringLiteral("Yazdır"), 2, 26, 50, 22);
    auto total = [&](tk::Label*& title, tk::Label*& value, const QString& caption, int x, int y) {
        title = label(TabSheet2, caption, x, y);
        value = label(TabSheet2, Zero, x + 44, y);
        tk::setFontColor(value, Red);
    };
    // The label numbers do not follow the order on the page: Label12 shows what was bought and
    // Label11 what was paid. ib2AfterOpen fills them by this pairing.
    total(Label9, Label12, QStringLiteral("Top.Al:"), 58, 2);
    total(Label10, Label11, QStringLiteral("Top.Öd:"), 58, 16);
    total(Label13, Label14, QStringLiteral("Toplam:"), 58, 30);
    DBGrid2 = new tk::DBGrid(TabSheet2, *DataSource2);
    tk::place(DBGrid2, 0, 50, 237, 78);
    DBGrid2->addColumn(QStringLiteral("CKTARIH"), QStringLiteral("İş.Tar."), 60);
    DBGrid2->addColumn(QStringLiteral("CKTIP"), QStringLiteral("İş.Tipi"), 50);
    DBGrid2->addColumn(QStringLiteral("CKODTIP"), QStringLiteral("Öd.Tipi"), 50);
    DBGrid2->addColumn(QStringLiteral("CKTUTAR"), QStringLiteral("Tutar"), 45, Qt::AlignRight);
    DBGrid2->setRowSelect(true);
    DBGrid2->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DBGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1 = new tk::Memo(TabSheet2);
    tk::place(Memo1, 150, 2, 80, 40);
    Memo1->setLines({QStringLiteral("Memo1")});
    Memo1->setVisible(false);

    // --- Ödeme Giriş
    TabSheet3 = new tk::TabSheet(PageControl1, QStringLiteral("Ödeme Giriş"));
    Label15 = label(TabSheet3, QStringLiteral("Öd.Tarihi:"), 2, 4);
    medit1 = new tk::MaskEdit(TabSheet3, dateMask());
    tk::place(medit1, 72, 2, 80, 20);
    Label16 = label(TabSheet3, QStringLiteral("Tutar:"), 2, 26);
    Edit2 = new tk::Edit(TabSheet3);
    tk::place(Edit2, 72, 24, 80, 20);
    Label17 = label(TabSheet3, QStringLiteral("Öd.Türü:"), 2, 48);
    cb1 = new tk::ComboBox(TabSheet3, tk::ComboBox::Style::DropDownList);
    tk::place(cb1, 72, 46, 80, 20);
    // The only entry, chosen from the start: Button7Click stores this text in CKODTIP, so what is
    // entered on this page counts as paid.
    cb1->addItem(Paid);
    cb1->setItemIndex(0);
    Label18 = label(TabSheet3, QStringLiteral("Öd.Şekli:"), 2, 70);
    cb2 = new tk::ComboBox(TabSheet3, tk::ComboBox::Style::DropDownList);
    tk::place(cb2, 72, 68, 80, 20);
    for (const char* method : {"Nakit", "K.Kartı", "Havale", "Çek", "Senet"})
        cb2->addItem(QString::fromUtf8(method));
    // No method is preselected, and Button7Click returns to this state after a payment, so that
    // the last clerk's choice does not carry over.
    cb2->setItemIndex(-1);
    Label19 = label(TabSheet3, QStringLiteral("Öd.Açıklama:"), 2, 92);
    Edit3 = new tk::Edit(TabSheet3);
    tk::place(Edit3, 72, 90, 160, 20);
    Button7 = button(TabSheet3, QStringLiteral("Kaydet"), 160, 2, 70, 24);

    // The handlers are attached once all the controls exist, as many of them reach for controls on
    // other pages.
    Edit1->onEnter = [this] { Edit1Enter(); };
    Edit1->onKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    Button3->onClick = [this] { Button3Click(); };
    Button4->onClick = [this] { Button4Click(); };
    Button5->onClick = [this] { Button5Click(); };
    Button6->onClick = [this] { Button6Click(); };
    Button7->onClick = [this] { Button7Click(); };
    TabSheet1->onResize = [this] { TabSheet1Resize(); };
    medit1->onEnter = [this] { medit1Enter(); };
    Edit2->onKeyPress = [this](QChar& key) { Edit2KeyPress(key); };
    onClose = [this] { FormClose(); };

    // Each pair starts with the widget that ended the one before; setTabOrder places the second
    // right after the first, so the chain must be built in this order.
    setTabOrder(medit1, Edit2);
    setTabOrder(Edit2, cb1);
    setTabOrder(cb1, cb2);
    setTabOrder(cb2, Edit3);
    setTabOrder(Edit3, Button7);
}

void TForm9::FormCreate() { PageControl1->setActivePage(TabSheet1); }

void TForm9::Edit1Enter() { Edit1->setFocus(); }

void TForm9::Edit1KeyPress(QChar& key) {
    // Enter searches as the button does. The key is set to null first, which keeps the box from
    // handling it too.
    if (key == QChar(13)) {
        key = QChar();
        Button1Click();
    }
}

void TForm9::Button1Click() {
    ib1.close();
    // This must follow the close: closing runs ib1BeforeClose, which writes the old firm's id
    // here, and showFirmAgain could then go back to a firm of the previous search.
    firmLeft_ = 0;
    statementShown_ = false;
    ib1.setSql(QStringLiteral("select * from cari where cfirmaadi like :FIRMA") + data::LikeEscapeClause);
    // Firms whose name holds the typed text as it stands: a % or _ in it is
    // a letter, not a wildcard. An empty text lists every firm.
    ib1.paramByName(QStringLiteral("FIRMA")).setAsString(data::likeContains(Edit1->text()));
    ib1.open();
}

void TForm9::ib1AfterOpen() { PageControl1->setActivePage(TabSheet1); }

// Read before the close, while the current row is still there. This is the firm that showFirmAgain
// looks for; 0 stands for none.
void TForm9::ib1BeforeClose() { firmLeft_ = ib1.fieldByName(QStringLiteral("cid")).asInteger(); }

// The movements belong to the firm that was current, so they and their totals go with the list.
// statementShown_ stays as it is, so that showStatementAgain can tell that a statement was on
// screen.
void TForm9::ib1AfterClose() {
    ib2.close();
    Label11->setCaption(Zero);
    Label12->setCaption(Zero);
    Label14->setCaption(Zero);
}

// The new row needs an open list to go into, so a search has to come first. It stays in ib1 until
// Button4Click writes it.
void TForm9::Button2Click() {
    if (ib1.active())
        ib1.insert();
}

void TForm9::Button4Click() {
    if (!ib1.active())
        return;
    // Emptied so that the key of an earlier save cannot vouch for this one: if no change passes
    // through journalEntry, the key stays empty and the read-back answers no.
    firmKey_.clear();
    // Asked before applyUpdates, after which the row has its id and looks like any other. A new
    // firm is either still being typed (Insert) or already posted but not yet written, which shows
    // as a pending row without a cid.
    const bool newFirm = ib1.state() == data::QueryState::Insert ||
                         (ib1.updatesPending() && ib1.fieldByName(QStringLiteral("cid")).isNull());
    try {
        ib1.applyUpdates();
    } catch (const data::RowChangedElsewhere& e) {
        // Nothing was written: the firm shows as stored.
        tk::showMessage(e.message());
        ib1.refresh();
        return;
    }
    if (!newFirm) {
        // A change whose answer was lost is told stored by its own journal
        // row: the same details stored by the desktop meanwhile would pass.
        data::commitOrReadBack(
            terminal.transaction(),
            [this] {
                // The refresh runs inside the transaction that made the change, so the rows kept
                // on screen over the commit already show it.
                ib1.refresh();
                terminal.transaction().commitKeepingRows();
            },
            [this] {
                // With no key or with the journal off there is no row to prove the change, and the
                // answer is no.
                data::Journal journal = terminal.journal();
                return !firmKey_.isEmpty() && journal.on() && journal.stored(firmKey_);
            });
        // ib1 is closed here if the link was lost; ib1BeforeClose has then noted the firm to
        // return to.
        if (!ib1.active())
            showFirmAgain();
        return;
    }
    // A new firm whose commit went unanswered is read back by the id the
    // database gave it: a card that was kept shows as stored, so that
    // "Kaydet" again, or the firm typed again, makes no second card.
    const QVariant firm = ib1.fieldByName(QStringLiteral("cid")).value();
    data::commitOrReadBack(
        terminal.transaction(),
        [this] {
            ib1.refresh();
            terminal.transaction().commitKeepingRows();
        },
        [&] {
            return data::rowExists(terminal.connection(), QStringLiteral("select cid from cari where cid = :KEY"),
                                   firm);
        });
    if (!ib1.active()) {
        // The link went with the commit: the firm shows as stored.
        firmLeft_ = firm.toLongLong();
        showFirmAgain();
    }
}

void TForm9::Button5Click() {
    if (!showFirmAgain())
        return;
    // Closed before its statement is replaced. The open below runs ib2AfterOpen, so the totals are
    // worked out anew each time the statement is shown.
    ib2.close();
    ib2.setSql(QStringLiteral("select * from carikart where chmfid = :CHMFID"));
    ib2.paramByName(QStringLiteral("CHMFID")).setAsString(ib1.fieldByName(QStringLiteral("cid")).asString());
    ib2.open();
    // Set only after the open has succeeded, as showStatementAgain takes it as leave to open the
    // statement by itself.
    statementShown_ = true;
}

// Makes ib1 usable again after a lost link by running the last search once more and returning to
// the firm left. The answer is false when no firm was left or when the list no longer holds it.
bool TForm9::showFirmAgain() {
    if (ib1.active())
        return true;
    // Copied because a close of ib1 overwrites firmLeft_.
    const qint64 firm = firmLeft_;
    if (firm == 0)
        return false;
    // Opening the firms turns to their page; the clerk stays where he was.
    tk::TabSheet* page = PageControl1->activePage();
    ib1.open();
    PageControl1->setActivePage(page);
    // The statement, the totals and a payment all take their firm from the current row of ib1, so
    // opening the list is not enough: the row must be the same firm again.
    return data::locate(ib1, QStringLiteral("CID"), firm);
}

// Reopens a statement that the clerk had on screen, but does not open one he never asked for.
// Button5Click calls showFirmAgain a second time, which returns at once because ib1 is open by
// then.
bool TForm9::showStatementAgain() {
    if (ib2.active())
        return true;
    if (!statementShown_ || !showFirmAgain())
        return false;
    Button5Click();
    return ib2.active();
}

// Sums the current firm's movements of one kind. The kind picks the rows; borc and alacak are two
// names for the same sum, so column only says which name to read. Rows of 10 and 5.25 give 15.25.
double TForm9::movementTotal(const QString& kind, const QString& column) {
    ckhes.close();
    ckhes.setSql(QStringLiteral("select chmfid, ckodtip, sum(cktutar) as borc, sum(cktutar) as alacak from carikart"
                                " where ckodtip = :CKODTIP and chmfid = :CHMFID group by chmfid, ckodtip"));
    ckhes.paramByName(QStringLiteral("CKODTIP")).setAsString(kind);
    ckhes.paramByName(QStringLiteral("CHMFID")).setAsString(ib1.fieldByName(QStringLiteral("cid")).asString());
    ckhes.open();
    // Grouping over no rows returns no row at all, so a firm without movements of this kind would
    // have no field to read; it counts as 0.
    const double sum = ckhes.isEmpty() ? 0.0 : ckhes.fieldByName(column).asFloat();
    ckhes.close();
    return tk::roundTo2(sum);
}

// Needs ib1 on the firm whose movements were opened, since movementTotal reads the id there.
void TForm9::ib2AfterOpen() {
    Label11->setCaption(tk::floatToStr(movementTotal(Paid, QStringLiteral("borc"))));
    Label12->setCaption(tk::floatToStr(movementTotal(Bought, QStringLiteral("alacak"))));
    // The balance is worked from the texts shown, so that it agrees with them.
    Label14->setCaption(tk::floatToStr(tk::strToFloat(Label11->caption()) - tk::strToFloat(Label12->caption())));
    // The currency is added last, as the captions are read back as numbers for the balance. With
    // 150 paid and 200 bought the balance is -50, shown as -50.TL; below zero means more bought
    // than paid.
    Label11->setCaption(Label11->caption() + Currency);
    Label12->setCaption(Label12->caption() + Currency);
    Label14->setCaption(Label14->caption() + Currency);
    ckhes.close();
}

void TForm9::Button6Click() {
    auto text = [this](const char* column) { return ib1.fieldByName(QString::fromLatin1(column)).asString(); };
    const QString lineBreak = QStringLiteral("\n\r");
    Memo1->setLines({
        tk::dateToStr(QDate::currentDate()) + QLatin1Char(' ') + tk::timeToStr(QTime::currentTime()),
        lineBreak,
        QStringLiteral("Fir.No:") + text("cid") + QStringLiteral("/  Fir.ADI:") + text("cfirmaadi"),
        lineBreak,
        QStringLiteral("Yetkili:") + text("cadi") + QLatin1Char(' ') + text("csoyadi") + QStringLiteral("       TEL:") +
            text("ctel") + QStringLiteral("   ") + text("ccep"),
        QString(),
        QStringLiteral("Adres :") + text("cadres"),
        QString(),
        QString(),
    });
}

// Runs whenever the box is entered and replaces what it held, so a different date has to be typed
// after entering.
void TForm9::medit1Enter() { medit1->setText(tk::dateToStr(QDate::currentDate())); }

void TForm9::Edit2KeyPress(QChar& key) {
    // Backspace, Enter, digits and both decimal signs pass; a minus or a letter is swallowed with
    // a beep. Keys are judged singly, so 1,2,3 gets through and the whole text is left to
    // strToAmount.
    const bool passes = key == QChar(8) || key == QChar(13) || key == QLatin1Char('.') || key == QLatin1Char(',') ||
                        (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
    if (!passes) {
        key = QChar();
        tk::beep();
    }
}

void TForm9::Button7Click() {
    // The payment is inserted into ib2, so the statement must be open. If the clerk has not shown
    // one, the click ends here and the boxes keep their text.
    if (!showStatementAgain())
        return;
    const QString firmId = ib1.fieldByName(QStringLiteral("cid")).asString();
    if (firmId.isEmpty()) {
        // A new firm has no id until it is saved: its payment would belong
        // to no account at all.
        tk::showMessage(QStringLiteral("Önce firmayı kaydedin.."));
        return;
    }
    ib2.insert();
    try {
        // The id is stored as text, the same form in which Button5Click and movementTotal look for
        // it. The firm's name beside it is a copy, so renaming the firm later leaves this row's
        // name as it was.
        ib2.fieldByName(QStringLiteral("chmfid")).setAsString(firmId);
        ib2.fieldByName(QStringLiteral("ckmfad")).setAsString(ib1.fieldByName(QStringLiteral("cfirmaadi")).asString());
        ib2.fieldByName(QStringLiteral("cktarih")).setAsDate(tk::strToDate(medit1->text()));
        // An empty box leaves CKTUTAR unset instead of having strToAmount read an empty text;
        // sum() passes over nulls in the totals.
        if (!Edit2->text().trimmed().isEmpty())
            ib2.fieldByName(QStringLiteral("cktutar")).setAsFloat(tk::strToAmount(Edit2->text()));
        ib2.fieldByName(QStringLiteral("ckodtip")).setAsString(cb1->text());
        ib2.fieldByName(QStringLiteral("cktip")).setAsString(cb2->text());
        ib2.fieldByName(QStringLiteral("cktipdetay")).setAsString(Edit3->text());
        ib2.fieldByName(QStringLiteral("ckak")).setAsString(QStringLiteral("a"));
    } catch (...) {
        // A half-filled payment must not ride along with the next save.
        ib2.cancel();
        throw;
    }
    // post ends the editing of the row within ib2; applyUpdates sends it to the database together
    // with its journal row. Other connections see neither until the commit below.
    ib2.post();
    ib2.applyUpdates();
    // Read before the commit, as a lost link may close ib2 and the read-back needs the id to look
    // for.
    const QVariant payment = ib2.fieldByName(QStringLiteral("ckid")).value();
    data::commitOrReadBack(
        terminal.transaction(),
        [this] {
            ib2.refresh();
            terminal.transaction().commitKeepingRows();
        },
        [&] {
            return data::rowExists(terminal.connection(),
                                   QStringLiteral("select ckid from carikart where ckid = :KEY"), payment);
        });

    // An exception from a step above skips all that follows, so the boxes keep what the clerk
    // typed.
    tk::showMessage(QStringLiteral("Ödeme İşlendi."));

    medit1->clear();
    Edit2->clear();
    cb2->setItemIndex(-1);
    Edit3->clear();
    // The page is turned before the statement is opened, because showFirmAgain, if it has to
    // reopen the firms, goes back to the page that was active when it began. Opening the statement
    // anew also brings the totals up to date with this payment.
    PageControl1->setActivePage(TabSheet2);
    Button5Click();
}

// The statement is dropped for good here: with statementShown_ cleared, a payment needs the clerk
// to show the statement again first.
void TForm9::TabSheet1Resize() {
    ib2.close();
    statementShown_ = false;
}

// Closing ib1 already closes ib2 through ib1AfterClose. Both go before the form does, since
// FormClose cuts the connection they read from.
void TForm9::Button3Click() {
    ib1.close();
    ib2.close();
    close();
}

// Reached through onClose, so the link is dropped when the form closes by another way than the
// button too. The connection is the terminal's, not this form's own.
void TForm9::FormClose() {
    terminal.connection().disconnect();
}
