#include "toolkit/Widgets.h"

#include <QApplication>
#include <QCollator>
#include <QHash>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "toolkit/CaptionRoom.h"
#include "toolkit/Dialogs.h"
#include "toolkit/HandheldLook.h"

namespace tk {

namespace {

QList<Form*>& registry() {
    static QList<Form*> forms;
    return forms;
}

// Upper case by Turkish rules: i becomes İ and ı becomes I.
QChar turkishUpper(QChar c) {
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QString up = turkish.toUpper(QString(c));
    return up.size() == 1 ? up[0] : c;
}

// The character the component library hands to a key-press handler, or
// QChar() for keys that are not characters (arrows, function keys).
QChar keyChar(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint())
        return t[0];
    return QChar();
}

QHash<const QWidget*, QPointer<Edit>>& activeEdits() {
    static QHash<const QWidget*, QPointer<Edit>> edits;
    return edits;
}

// Focus that moves because another window (a message box, a screen opened
// over this one) became active is not the user leaving a control.
bool windowSwitch(Qt::FocusReason r) { return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason; }

} // namespace

QColor colorFromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

int bgrFromColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void place(QWidget* w, int left, int top, int width, int height) {
    const QSize hint = w->sizeHint();
    w->setGeometry(left, top, width < 0 ? hint.width() : width, height < 0 ? hint.height() : height);
}

void setFont(QWidget* w, const QString& family, int pixelSize, bool bold) {
    addHandheldFonts();
    QFont f = w->font();
    f.setFamily(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    w->setFont(f);
    if (auto* label = qobject_cast<Label*>(w))
        label->setText(label->text());   // re-size to the new font
}

void setBackground(QWidget* w, int bgr) {
    QPalette p = w->palette();
    const QColor c = colorFromBgr(bgr);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setFontColor(QWidget* w, int bgr) {
    QPalette p = w->palette();
    const QColor c = colorFromBgr(bgr);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// --- Form -------------------------------------------------------------------

Form::Form(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    registry().append(this);
}

Form::~Form() { registry().removeOne(this); }

void Form::setClientSize(int width, int height) { setFixedSize(width, height); }

void Form::setColor(int bgr) { setBackground(this, bgr); }

void Form::setPosition(int left, int top) {
    havePosition_ = true;
    centre_ = false;
    position_ = QPoint(left, top);
    move(position_);
}

void Form::centreOnScreen() {
    centre_ = true;
    havePosition_ = false;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// QDialog::exec() would enter its loop even when a show handler has already
// closed the form, and wait for ever; this loop is only entered for a form
// that is still open.
int Form::showModal() {
    QPointer<Form> alive(this);
    // The screen beneath takes the input again when this one is done: the
    // scanner types into whatever window is active.
    const QPointer<QWidget> opener = QApplication::activeWindow();
    struct GiveBack {
        const QPointer<QWidget>& opener;
        ~GiveBack() {
            if (opener && opener->isVisible())
                opener->activateWindow();
        }
    } giveBack{opener};
    setResult(0);
    setAttribute(Qt::WA_ShowModal, true);
    show();
    if (alive && isVisible() && !closed_) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (!alive)
            return QDialog::Rejected;
        loop_ = nullptr;
    }
    if (!alive)
        return QDialog::Rejected;
    setAttribute(Qt::WA_ShowModal, false);
    return result();
}

QList<Form*> Form::openForms() { return registry(); }

void Form::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    closed_ = false;
    // The size may have been set after the place was chosen.
    if (centre_)
        centreOnScreen();
    else if (havePosition_)
        move(position_);
    runGuarded(onShow);
}

void Form::closeEvent(QCloseEvent* e) {
    // Already inside done(): let that finish the close.
    if (closed_ && isVisible()) {
        e->accept();
        return;
    }
    QDialog::closeEvent(e);
}

// The handheld's forms do nothing on Escape: a dialog would reject itself,
// closing a screen in the middle of a sale or ending the program from the
// menu. A control that uses the key (a grid cancelling its row edit, a key
// handler) has had it before it reaches the form.
void Form::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Form::done(int r) {
    runClose();
    QDialog::done(r);
    if (loop_)
        loop_->exit();
}

void Form::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    runGuarded(onPaint);
}

bool Form::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        runGuarded(onActivate);
    return handled;
}

// Every way out of the form (close(), done(), the title bar's close box)
// arrives at done(); the close handler runs once per showing.
void Form::runClose() {
    if (closed_)
        return;
    closed_ = true;
    runGuarded(onClose);
}

// --- Label ------------------------------------------------------------------

// A pixel above and below the text: the handheld sizes a label to its font's
// full line, which holds the dots of İ and Ö that Qt's line leaves outside.
Label::Label(QWidget* parent, const QString& caption) : QLabel(parent) {
    setContentsMargins(0, 1, 0, 1);
    setText(caption);
}

void Label::setText(const QString& text) {
    QLabel::setText(text);
    if (autoSize_)
        resize(sizeHint());
}

void Label::setAutoSize(bool on) {
    autoSize_ = on;
    if (on)
        resize(sizeHint());
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        runGuarded(onClick);
}

// --- Edit -------------------------------------------------------------------

Edit::Edit(QWidget* parent, const QString& text) : QLineEdit(text, parent) {
    setColor(color_);
    connect(this, &QLineEdit::textChanged, this, [this] { runGuarded(onChange); });
}

void Edit::setColor(int bgr) {
    color_ = bgr;
    QPalette p = palette();
    p.setColor(QPalette::Base, colorFromBgr(bgr));
    setPalette(p);
}

void Edit::setUpperCase(bool on) { upper_ = on; }

namespace {

// A line edit takes its echo character from its style, which draws a dot of
// its own choosing; the box echoes the character it was given.
class EchoStyle : public QProxyStyle {
public:
    explicit EchoStyle(QChar echo) : QProxyStyle(createHandheldStyle()), echo_(echo) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return echo_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar echo_;
};

} // namespace

void Edit::setPasswordChar(QChar c) {
    passwordChar_ = c;
    QStyle* const previous = style();
    if (c.isNull()) {
        setStyle(QApplication::style());
        setEchoMode(QLineEdit::Normal);
    } else {
        auto* echo = new EchoStyle(c);
        echo->setParent(this);
        setStyle(echo);
        setEchoMode(QLineEdit::Password);
    }
    if (dynamic_cast<EchoStyle*>(previous))
        delete previous;
}

// Enter and exit follow the control that is active within its form. A
// message box or a screen shown over the form takes the keyboard away without
// the user leaving the box, and gives it back without entering it anew (the
// scan boxes empty themselves on entry, which must not happen then).
void Edit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    becomeActive();
}

void Edit::setFocus() {
    QLineEdit::setFocus();
    // On an inactive form the focus-in waits for the form's activation.
    if (!hasFocus() && isVisible() && window()->focusWidget() == this)
        becomeActive();
}

void Edit::becomeActive() {
    QPointer<Edit>& active = activeEdits()[window()];
    if (active == this)
        return;
    if (Edit* previous = active) {   // lost the focus while its form was inactive
        active = nullptr;
        runGuarded(previous->onExit);
    }
    activeEdits()[window()] = this;
    runGuarded(onEnter);
}

void Edit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (windowSwitch(e->reason()))
        return;
    if (activeEdits().value(window()) == this)
        activeEdits().remove(window());
    runGuarded(onExit);
}

void Edit::keyPressEvent(QKeyEvent* e) {
    const QChar typed = keyChar(e);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar key = typed;
    if (upper_ && key.isLetter())
        key = turkishUpper(key);
    if (onKeyPress) {
        const auto boxesBefore = dialogsShown();
        bool finished = false;
        runGuarded(
            [&] {
                onKeyPress(key);
                finished = true;
            },
            failureBell_ && typed == QChar(13) ? OnFailure::Bell : OnFailure::Quiet);
        if (!finished)   // a handler that failed swallows its key
            key = QChar();
        if (scanBox_ && typed == QChar(13) && dialogsShown() != boxesBefore && !text().isEmpty())
            selectAll();
    }
    if (key.isNull()) {
        e->accept();
        return;
    }
    if (key == typed) {
        QLineEdit::keyPressEvent(e);
    } else if (key == QChar(8)) {
        backspace();
    } else if (key == QChar(13) || key == QChar(27)) {
        // Not typed; nothing in an edit box reacts to them.
    } else {
        insert(QString(key));
    }
    // Enter must not travel on to the form and press a button there.
    e->accept();
}

MaskEdit::MaskEdit(QWidget* parent, const QString& qtMask) : Edit(parent) { setInputMask(qtMask); }

// --- Buttons ----------------------------------------------------------------

Button::Button(QWidget* parent, const QString& caption) : QPushButton(caption, parent) {
    // A dialog presses its default button on Enter in any edit box; the
    // screens use Enter in their boxes for their own steps.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this,
            [this] { runGuarded(onClick, failureBell_ ? OnFailure::Bell : OnFailure::Quiet); });
}

void Button::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

FlatButton::FlatButton(QWidget* parent, const QString& caption) : QToolButton(parent) {
    setText(caption);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { runGuarded(onClick); });
}

// --- ComboBox ---------------------------------------------------------------

ComboBox::ComboBox(QWidget* parent, Style style, bool sorted) : QComboBox(parent), sorted_(sorted) {
    setEditable(style == Style::DropDown);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!programmatic_)
            runGuarded(onChange);
    });
    connect(this, &QComboBox::activated, this, [this] { runGuarded(onSelect); });
    if (QLineEdit* line = lineEdit()) {
        line->installEventFilter(this);
        connect(line, &QLineEdit::textEdited, this, [this] {
            if (!programmatic_)
                runGuarded(onChange);
        });
    }
}

QString ComboBox::text() const { return currentText(); }

void ComboBox::setText(const QString& t) {
    QScopedValueRollback guard(programmatic_, true);
    const int found = findText(t, Qt::MatchExactly);
    setCurrentIndex(found);
    if (isEditable())
        setEditText(t);
}

void ComboBox::clear() {
    QScopedValueRollback guard(programmatic_, true);
    QComboBox::clear();
    if (isEditable())
        clearEditText();
}

void ComboBox::addItem(const QString& item) {
    QScopedValueRollback guard(programmatic_, true);
    const int before = currentIndex();
    const QString typed = isEditable() ? currentText() : QString();
    int at = count();
    if (sorted_) {
        QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        at = 0;
        while (at < count() && collator.compare(itemText(at), item) <= 0)
            ++at;
    }
    insertItem(at, item);
    // Adding to an empty list picks nothing, whatever QComboBox prefers.
    if (before < 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(typed);
    }
}

QStringList ComboBox::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void ComboBox::setItemIndex(int i) {
    QScopedValueRollback guard(programmatic_, true);
    setCurrentIndex(i);
}

void ComboBox::setUpperCase(bool on) { upper_ = on; }

bool ComboBox::eventFilter(QObject* watched, QEvent* e) {
    if (upper_ && watched == lineEdit() && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        const QChar c = keyChar(key);
        if (c.isLetter() && turkishUpper(c) != c) {
            lineEdit()->insert(QString(turkishUpper(c)));   // reports textEdited itself
            key->accept();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

// --- Other controls -----------------------------------------------------------

RadioButton::RadioButton(QWidget* parent, const QString& caption, bool checked) : QRadioButton(caption, parent) {
    setChecked(checked);
    keepCaptionWhole(this);
    connect(this, &QRadioButton::clicked, this, [this] { runGuarded(onClick); });
}

void RadioButton::mouseReleaseEvent(QMouseEvent* e) {
    QRadioButton::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        runGuarded(onMouseUp);
}

CheckBox::CheckBox(QWidget* parent, const QString& caption, bool checked) : QCheckBox(caption, parent) {
    setChecked(checked);
    keepCaptionWhole(this);
    connect(this, &QCheckBox::clicked, this, [this] { runGuarded(onClick); });
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) { setLineWrapMode(QPlainTextEdit::NoWrap); }

QStringList Memo::lines() const {
    const QString text = toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Memo::setLines(const QStringList& l) { setPlainText(l.join(QLatin1Char('\n'))); }

void Memo::addLine(const QString& l) { setLines(lines() << l); }

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {}

QStringList ListBox::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void ListBox::setItems(const QStringList& l) {
    clear();
    addItems(l);
}

Panel::Panel(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::StyledPanel); }

Image::Image(QWidget* parent) : QLabel(parent) { setScaledContents(true); }

void Image::setPicture(const QPixmap& p) { setPixmap(p); }

TabSheet::TabSheet(PageControl* owner, const QString& caption) : QWidget(owner) {
    const QSignalBlocker quiet(owner);   // building the pages is not the user turning them
    owner->addTab(this, caption);
}

void TabSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous())
        runGuarded(onShow);
}

void TabSheet::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!e->spontaneous())
        runGuarded(onHide);
}

void TabSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    runGuarded(onResize);
}

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
    // The handheld shows every tab whole; a tab behind scroll arrows would
    // take a first tap only to scroll.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!programmatic_)
            runGuarded(onChange);
    });
}

TabSheet* PageControl::activePage() const { return qobject_cast<TabSheet*>(currentWidget()); }

void PageControl::setActivePage(TabSheet* page) {
    QScopedValueRollback guard(programmatic_, true);
    setCurrentWidget(page);
}

} // namespace tk
