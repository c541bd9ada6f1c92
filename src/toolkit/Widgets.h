#pragma once

// The controls the screens are built from, on Qt Widgets. Each keeps the
// component library's vocabulary: a caption, a place given as left, top,
// width, height in pixels, colours as BGR colour numbers (65535 yellow,
// 16777215 white, 16768405 light blue), and event handlers as std::function
// members that run through tk::runGuarded.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>

namespace tk {

// A colour number of the component library (0x00BBGGRR).
QColor colorFromBgr(int bgr);
int bgrFromColor(const QColor& c);

// Places a control: left, top, width, height in pixels. width/height < 0
// keep the control's own size hint.
void place(QWidget* w, int left, int top, int width = -1, int height = -1);
// Font by family and pixel size, bold optional.
void setFont(QWidget* w, const QString& family, int pixelSize, bool bold = false);
void setBackground(QWidget* w, int bgr);
void setFontColor(QWidget* w, int bgr);

// A screen. Created with an owner, shown modally, destroyed by its opener.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* owner);
    ~Form() override;

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    QString caption() const { return windowTitle(); }
    void setClientSize(int width, int height);
    void setColor(int bgr);
    // Left, top on the screen; the form stays there when shown.
    void setPosition(int left, int top);
    void centreOnScreen();

    // Shows the form modally and returns when it is closed.
    int showModal();

    std::function<void()> onShow;      // FormShow
    std::function<void()> onActivate;  // FormActivate
    std::function<void()> onPaint;     // FormPaint
    // FormClose: runs when the form closes, whatever closed it.
    std::function<void()> onClose;

    // Every form currently open (created and not destroyed), oldest first.
    static QList<Form*> openForms();
    // True from the moment the form starts closing until it is shown again.
    bool isClosing() const { return closed_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    void runClose();
    QEventLoop* loop_ = nullptr;
    bool closed_ = false;
    bool centre_ = false;
    bool havePosition_ = false;
    QPoint position_;
};

// Opens a screen the way the menu and the lists do: `prepare` lets the opener
// put in what it hands over, then the screen shows modally and is destroyed
// when the modal display returns, however it ended.
template <class F, class Prepare>
void showModalForm(std::unique_ptr<F> form, Prepare&& prepare) {
    prepare(*form);
    form->showModal();
}

template <class F>
void showModalForm(std::unique_ptr<F> form) {
    form->showModal();
}

class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& caption = {});
    QString caption() const { return text(); }
    void setCaption(const QString& c) { setText(c); }
    // Hides QLabel::setText so that an auto-sized label grows with its text.
    void setText(const QString& text);
    // On by default, as value labels size themselves to what they show.
    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool autoSize_ = true;
};

class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent, const QString& text = {});
    void setColor(int bgr);
    int color() const { return color_; }
    void setUpperCase(bool on);               // CharCase = upper
    void setPasswordChar(QChar c);            // '*' echoes each character as *
    QChar passwordChar() const { return passwordChar_; }
    // Puts the focus in the box. On a form that is not the active window
    // at that moment (a message box has closed, and the window system gives
    // the form its activation back only later) the box is entered at once
    // all the same, as on an active form: its enter handler runs here, in
    // the order of the handler that moved the focus, and not after that
    // handler has written what the entry would empty.
    void setFocus();
    using QLineEdit::setFocus;
    std::function<void()> onEnter;            // focus came in
    std::function<void()> onExit;             // focus went out
    std::function<void()> onChange;           // text changed by the user or the program
    // Sees each typed character (Enter is QChar(13), Backspace QChar(8));
    // setting it to QChar() discards the key.
    std::function<void(QChar& key)> onKeyPress;
    // A box the scanner types into: when handling its Enter showed a box (a
    // scan that found nothing, or an error), the text left in it is
    // selected, so that the next scan replaces it instead of being glued to
    // it.
    // Scan boxes also sound the failed scan's bell with the error box of
    // their Enter.
    void setScanBox(bool on) { scanBox_ = on; failureBell_ = on; }
    // The error box of this box's Enter sounds the failed scan's bell: a box
    // whose Enter scans, or adds the line as "+" does.
    void setFailureBell(bool on) { failureBell_ = on; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Makes the box the one active in its form, leaving the one that was.
    void becomeActive();
    int color_ = 16777215;
    bool upper_ = false;
    QChar passwordChar_;
    bool scanBox_ = false;
    bool failureBell_ = false;
};

// An edit box with an input mask ("!99/99/0000;1;_" style as Qt masks).
class MaskEdit : public Edit {
    Q_OBJECT
public:
    MaskEdit(QWidget* parent, const QString& qtMask);
};

class Button : public QPushButton {
    Q_OBJECT
public:
    Button(QWidget* parent, const QString& caption);
    QString caption() const { return text(); }
    void setCaption(const QString& c) { setText(c); }
    std::function<void()> onClick;
    // The error box of a click sounds the failed scan's bell, as a "+" that
    // fails does.
    void setFailureBell(bool on) { failureBell_ = on; }

protected:
    void keyPressEvent(QKeyEvent* e) override;   // Enter presses the focused button

private:
    bool failureBell_ = false;
};

// Flat (speed) button, e.g. the "Ç" that closes a screen.
class FlatButton : public QToolButton {
    Q_OBJECT
public:
    FlatButton(QWidget* parent, const QString& caption);
    QString caption() const { return text(); }
    std::function<void()> onClick;
};

// Picture button: a button with a glyph and a caption.
class BitButton : public Button {
    Q_OBJECT
public:
    using Button::Button;
};

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    enum class Style { DropDownList, DropDown };   // fixed pick list / free typing
    ComboBox(QWidget* parent, Style style = Style::DropDownList, bool sorted = false);
    QString text() const;
    void setText(const QString& t);       // picks the item if present; free text for DropDown
    void clear();                         // items and text
    void addItem(const QString& item);    // keeps the list sorted when sorted
    QStringList items() const;
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int i);             // does not run onChange
    void setUpperCase(bool on);           // typed letters in upper case (DropDown)
    // Runs when the user picks an item or types, never when the program sets it.
    std::function<void()> onChange;
    std::function<void()> onSelect;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool sorted_;
    bool upper_ = false;
    bool programmatic_ = false;
};

class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    RadioButton(QWidget* parent, const QString& caption, bool checked = false);
    std::function<void()> onClick;
    std::function<void()> onMouseUp;   // the button was released under the mouse

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(QWidget* parent, const QString& caption, bool checked = false);
    std::function<void()> onClick;
};

class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent);
    QStringList lines() const;
    void setLines(const QStringList& l);
    void addLine(const QString& l);
};

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);
    QStringList items() const;
    void setItems(const QStringList& l);
};

class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent);
};

class Image : public QLabel {
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
    void setPicture(const QPixmap& p);   // stretched to the control
};

class PageControl;
class TabSheet : public QWidget {
    Q_OBJECT
public:
    TabSheet(PageControl* owner, const QString& caption);
    std::function<void()> onShow;
    // The page was turned away from, or its screen hidden.
    std::function<void()> onHide;
    std::function<void()> onResize;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent);
    TabSheet* activePage() const;
    void setActivePage(TabSheet* page);    // does not run onChange
    // Runs when the user turns to another page.
    std::function<void()> onChange;

private:
    bool programmatic_ = false;
};

} // namespace tk
