/*
 * Logs a user in against the kul table and then turns the same window into the main menu.
 * FormCreate loads the local connection file into the value boxes; Button6Click picks the server,
 * connects, and lets checkUser compare the typed name and password. A successful check saves the
 * settings, fills the shared terminal and calls showMenu. The connection is open only during an
 * attempt, since endAttempt closes it before the menu's screens are used.
 */
#include "app/LoginForm.h"

#include <QPixmap>

#include "core/FormRegistry.h"
#include "app/Screens.h"
#include "core/Settings.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"

// The pictures are compiled into a static library, whose resource
// initialiser the linker would otherwise leave out.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace {
// Compared with the text of the combo box, so it must stay identical to that box's first item.
const QString Local = QStringLiteral("Yerel");
const QString LocalFile = QStringLiteral("server.txt");
const QString RemoteFile = QStringLiteral("uzak.txt");
// Active caption colour of the terminal's classic window theme.
constexpr int ActiveCaptionColor = 0x6A240A;
constexpr int White = 16777215;

// The value itself is not used: initialising it registers the form during static initialisation.
[[maybe_unused]] const bool registered = core::registerForm<TForm1>();
} // namespace

TForm1::TForm1(core::Terminal& terminal, QWidget* owner)
    : tk::Form(owner),
      terminal(terminal),
      ibc1(terminal.connection()),
      ibt1(terminal.transaction()),
      ib1(ibc1, QStringLiteral("ib1")) {
    QString accountProblem;
    // The connection logs in with this database account. The name and password typed on the form
    // are a separate matter, checked by checkUser against a table row.
    const core::DatabaseAccount account = core::DatabaseAccount::load(&accountProblem);
    ibc1.setUserName(account.user);
    ibc1.setPassword(account.password);
    ibc1.afterConnect = [this] { ibc1AfterConnect(); };
    ib1.readOnly = true;

    createControls();
    if (!accountProblem.isEmpty())
        tk::showError(accountProblem);
    // FormCreate throws when the local connection file is missing or short, hence the guard; the
    // controls it fills must exist by then.
    tk::runGuarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    // The terminal's connection outlives the form.
    ibc1.afterConnect = nullptr;
}

void TForm1::createControls() {
    setCaption(QStringLiteral("Tezmol Mobil App"));
    setClientSize(236, 267);
    setColor(ActiveCaptionColor);
    centreOnScreen();

    auto label = [this](const QString& caption, int x, int y, int w, int h) {
        auto* l = new tk::Label(this, caption);
        tk::place(l, x, y, w, h);
        tk::setFont(l, QStringLiteral("Tahoma"), 11, true);
        tk::setFontColor(l, White);
        return l;
    };
    auto edit = [this](const QString& text, int x, int y, int w, int h) {
        auto* e = new tk::Edit(this, text);
        tk::place(e, x, y, w, h);
        tk::setFont(e, QStringLiteral("Calibri"), 12);
        return e;
    };
    auto menuButton = [this](const QString& caption, int x, int y, int w, int h) {
        auto* b = new tk::Button(this, caption);
        tk::place(b, x, y, w, h);
        tk::setFont(b, QStringLiteral("Arial"), 11);
        // Menu buttons stay hidden until showMenu, and inMenu() reads the login state from the
        // visibility of one of them.
        b->setVisible(false);
        return b;
    };

    Label1 = label(QStringLiteral("Kullanıcı Adı:"), 8, 8, 70, 13);
    Edit1 = edit(QStringLiteral("ADMIN"), 8, 24, 80, 21);
    Label5 = label(QStringLiteral("Şifre:"), 98, 7, 29, 13);
    Edit4 = edit(QStringLiteral("Edit4"), 96, 24, 80, 21);
    Edit4->setPasswordChar(QLatin1Char('*'));
    Button6 = new tk::Button(this, QStringLiteral("Gir"));
    tk::place(Button6, 179, 24, 53, 22);
    Label2 = label(QStringLiteral("Sunucu:"), 9, 48, 44, 13);
    cb1 = new tk::ComboBox(this, tk::ComboBox::Style::DropDownList);
    tk::place(cb1, 8, 48, 136, 21);
    cb1->addItem(QStringLiteral("Yerel"));
    cb1->addItem(QStringLiteral("Uzak"));
    // Index 0 is the local choice, which matches the file FormCreate loads.
    cb1->setItemIndex(0);

    Button7 = menuButton(QStringLiteral("Cari Ekranlar"), 8, 48, 118, 24);
    Button2 = menuButton(QStringLiteral("Ürün Tanımı"), 8, 80, 118, 25);
    Button3 = menuButton(QStringLiteral("Ürün Fiyat/Stok Sor"), 9, 112, 118, 24);
    Button1 = menuButton(QStringLiteral("Stok Sayım"), 8, 144, 118, 25);
    Button4 = menuButton(QStringLiteral("Ürün Alımı"), 8, 176, 118, 25);
    Button5 = menuButton(QStringLiteral("Ürün Satış"), 8, 208, 118, 25);

    initResources();
    Image1 = new tk::Image(this);
    tk::place(Image1, 144, 48, 88, 204);
    Image1->setPicture(QPixmap(QStringLiteral(":/app/login.jpg")));

    // Value carriers: never shown, they hold the settings lines.
    Edit5 = edit(QString(), 69, 230, 144, 18);
    Label3 = label(QStringLiteral("Server IP:"), 12, 230, 56, 13);
    Edit3 = edit(QString(), 69, 253, 144, 18);
    Label4 = label(QStringLiteral("DB Adı:"), 28, 254, 39, 13);
    Edit2 = edit(QString(), 152, 212, 80, 21);
    ListBox1 = new tk::ListBox(this);
    tk::place(ListBox1, 112, 184, 64, 20);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit5, Label3, Edit3, Label4, Edit2, ListBox1})
        w->setVisible(false);

    Button6->onClick = [this] { Button6Click(); };
    Edit1->onKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Edit4->onKeyPress = [this](QChar& key) { Edit4KeyPress(key); };
    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    Button3->onClick = [this] { Button3Click(); };
    Button4->onClick = [this] { Button4Click(); };
    Button5->onClick = [this] { Button5Click(); };
    Button7->onClick = [this] { Button7Click(); };
    onClose = [this] { FormClose(); };

    setTabOrder(Edit1, Edit4);
    setTabOrder(Edit4, Button6);
    setTabOrder(Button6, cb1);
}

void TForm1::loadSettings(const QString& bareName) {
    QString problem;
    const QStringList lines = core::ConnectionFile::load(bareName, &problem);
    ListBox1->setItems(lines);
    // The order is the line order of the file: host, user, password, database path, slip path.
    // checkUser saves in the same order, so the two must change together.
    tk::Edit* const boxes[] = {Edit5, Edit1, Edit4, Edit3, Edit2};
    // Both limits are needed: a short file has fewer lines than boxes, and a long one has more.
    // LineCount must not exceed the five boxes.
    for (int i = 0; i < lines.size() && i < core::ConnectionFile::LineCount; ++i)
        boxes[i]->setText(lines[i]);
    if (lines.size() < core::ConnectionFile::LineCount)
        throw tk::FileError(core::ConnectionFile::shortText(bareName, static_cast<int>(lines.size())));
    // Reported last, so a file with enough lines has filled every box before its problem stops the
    // caller.
    if (!problem.isEmpty())
        throw tk::FileError(problem);
}

void TForm1::FormCreate() {
    // Read before the connection settings, which stop here when missing.
    tk::setFailedScanBell(core::failedScanBellWanted());
    ibc1.disconnect();
    ib1.close();
    // When this throws, the host name below is not set; Button6Click sets it again from the list
    // before connecting.
    loadSettings(LocalFile);
    ibc1.setHostName(Edit5->text());
}

void TForm1::Button6Click() {
    // The remote choice reads its file on each click, while the local one relies on what is
    // already loaded.
    if (cb1->text() != Local) {
        ibc1.disconnect();
        ib1.close();
        loadSettings(RemoteFile);
        ibc1.setHostName(ListBox1->items().value(0));
        ibc1.setDatabaseName(Edit3->text());
    } else {
        ibc1.setDatabaseName(Edit3->text());
        // The list is empty when the local file gave no lines at start. Going on would pass an
        // empty host, which selects the embedded engine instead of reporting the missing settings.
        if (ListBox1->count() == 0)
            throw tk::FileError(core::ConnectionFile::unusableText(LocalFile));
        ibc1.setHostName(ListBox1->items().value(0));
    }
    try {
        // Not an attachment kept from an earlier attempt: whether the server
        // answers is what this step finds out.
        ibc1.connectFresh();
    } catch (const tk::AppError&) {
        // The server's own text would tell nothing more to the user and may
        // carry the database path; the store's standard message says it all.
    }
    // The exception was swallowed above, so this test alone decides whether the attempt goes on.
    if (!ibc1.connected()) {
        tk::showMessage(QStringLiteral("Sunucu Bağlantınız YOK..\n\rAğ ayarlarınızı kontrol edin"));
        return;
    }

    // Whatever the attempt comes to, a database error included, it leaves
    // no transaction open and the connection closed.
    try {
        checkUser();
    } catch (...) {
        // A second failure while closing is dropped, so that the error rethrown is the one that
        // ended the check.
        try {
            endAttempt();
        } catch (...) {
        }
        throw;
    }
    // After a successful login checkUser has already called endAttempt, so it must tolerate a
    // query and a connection that are closed.
    endAttempt();
}

void TForm1::checkUser() {
    // An empty name ends the attempt without a message.
    if (Edit1->text().isEmpty())
        return;

    ib1.close();
    ib1.setSql(QStringLiteral("select * from kul where kulad = :KULAD"));
    ib1.paramByName(QStringLiteral("KULAD")).setAsString(Edit1->text());
    ib1.open();
    // If several rows carry the same name, the last one fetched supplies the password that is
    // compared.
    ib1.last();

    if (ib1.isEmpty()) {
        tk::showMessage(QStringLiteral("Bu isimde bir kullanıcı yok.."));
    } else if (ib1.fieldByName(QStringLiteral("KULSIFRE")).asString() != Edit4->text()) {
        tk::showMessage(QStringLiteral("Yanlış Şifre.."));
    } else {
        // The database work ends here, before the settings file is written and the menu appears.
        endAttempt();

        ListBox1->clear();
        ListBox1->setItems({Edit5->text(), Edit1->text(), Edit4->text(), Edit3->text(), Edit2->text()});
        // Saved before the terminal is filled: if saving throws, no user is set and the menu stays
        // hidden. The combo box decides which file receives the lines, so the next load from it
        // brings this user back.
        core::ConnectionFile::save(cb1->text() == Local ? LocalFile : RemoteFile, ListBox1->items());
        terminal.setUserName(Edit1->text());
        terminal.setSlipPath(Edit2->text());
        showMenu();
    }
}

void TForm1::endAttempt() {
    // The query closes before its transaction is committed, and the commit needs the connection
    // still open.
    ib1.close();
    ibt1.commit();
    ibc1.disconnect();
}

void TForm1::showMenu() {
    for (tk::Button* b : {Button1, Button2, Button3, Button4, Button5, Button7})
        b->setVisible(true);
    // Hiding Edit1 does not clear it; its text is still read below for the label.
    for (QWidget* w : std::initializer_list<QWidget*>{Button6, Edit1, Edit4, Label2, cb1})
        w->setVisible(false);
    // The two login captions are reused: the first now says that the user is logged in, the second
    // shows the name. Their sizes are adjusted because the new texts differ in length.
    Label1->setCaption(QStringLiteral("Sisteme Girildi:"));
    Label1->adjustSize();
    Label5->setCaption(Edit1->text());
    Label5->adjustSize();
    terminal.setMenuUser(Label5->caption());
}

void TForm1::Edit1KeyPress(QChar& key) {
    // Character 13 is Enter. Clearing the key keeps it from the edit box once the focus has moved
    // on.
    if (key == QChar(13)) {
        key = QChar();
        Edit4->setFocus();
    }
}

void TForm1::Edit4KeyPress(QChar& key) {
    // Enter in the password box starts the login just as the button does.
    if (key == QChar(13)) {
        key = QChar();
        Button6Click();
    }
}

// The button numbers do not follow the order on screen, so match a button to its screen by the
// caption set in createControls.
void TForm1::Button7Click() { app::openScreen(app::Screen::CurrentAccounts, terminal, this); }
void TForm1::Button2Click() { app::openScreen(app::Screen::ProductCard, terminal, this); }
void TForm1::Button3Click() { app::openScreen(app::Screen::ProductQuery, terminal, this); }
void TForm1::Button1Click() { app::openScreen(app::Screen::StockCount, terminal, this); }
void TForm1::Button4Click() { app::openScreen(app::Screen::Purchases, terminal, this); }
void TForm1::Button5Click() { app::openScreen(app::Screen::Sales, terminal, this); }

// This is the main window, so closing it ends the program.
void TForm1::FormClose() { tk::Application::terminate(); }

void TForm1::ibc1AfterConnect() {}
