#include "toolkit/HandheldLook.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace tk {

namespace {

// Wine's free fonts are drawn to the metrics of the handheld's Tahoma and
// MS Sans Serif; Debian installs them outside fontconfig's folders.
const char* const wineFontDir = "/usr/share/wine/fonts/";
const char* const wineFonts[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"};

void addFonts();

} // namespace

void addHandheldFonts() {
    static const bool added = [] {
        addFonts();
        return true;
    }();
    (void)added;
}

namespace {

void addFonts() {
    for (const char* file : wineFonts) {
        const QString path = QString::fromLatin1(wineFontDir) + QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    // Where those are missing, and for the families the screens name that
    // have metric-compatible free fonts of their own.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Calibri"), {QStringLiteral("Carlito")});
    QFont::insertSubstitutions(QStringLiteral("Calibri Light"), {QStringLiteral("Carlito")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    // Liberation's narrow face left the family's 2.x releases (Debian 13
    // packages it apart, as fonts-liberation-sans-narrow); without it the
    // machine's default sans would stand in, far wider. Tahoma is the
    // narrower of the faces always at hand.
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"),
                               {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Tahoma")});
}

// The handheld's controls: a 12-pixel round or square indicator three pixels
// before the caption, push buttons with a two-pixel frame and no further
// padding, tabs four pixels wider than their captions on each side, grid
// titles and cells two pixels from the column lines.
class HandheldStyle : public QProxyStyle {
public:
    HandheldStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return 12;
        case PM_RadioButtonLabelSpacing:
        case PM_CheckBoxLabelSpacing:
            return 3;
        case PM_ButtonMargin:
            return 2;
        case PM_ButtonDefaultIndicator:
        case PM_ButtonShiftHorizontal:
        case PM_ButtonShiftVertical:
            return 0;
        case PM_TabBarTabHSpace:
            return 8;
        case PM_TabBarTabVSpace:
            return 4;
        case PM_HeaderMargin:
            return 2;
        case PM_FocusFrameHMargin:   // a grid cell's text two pixels from its lines
            return 1;
        case PM_HeaderDefaultSectionSizeVertical:   // a grid row one line of text high
            return 16;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // A message box's text is read, not selected, as on the handheld; it is
    // then drawn as any label's caption is (below), marks and all.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MessageBox_TextInteractionFlags)
            return Qt::NoTextInteraction;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // A caption is not cut to the box its line is laid out in: the marks
    // above Turkish capitals (Ö, Ü, İ, Ğ) lie above the font's ascent, where
    // a label or button laid out tight on its text would cut them off. The
    // control's own edges still bound what is drawn.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override {
        QProxyStyle::drawItemText(painter, rect, flags | Qt::TextDontClip, palette, enabled, text, textRole);
    }

    // A push button's caption has the whole button less its frame, not the
    // desktop style's inset.
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override {
        if (element == SE_PushButtonContents && option) {
            const int frame = 2;
            return option->rect.adjusted(frame, frame, -frame, -frame);
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

} // namespace

QString handheldFontFamily() { return QStringLiteral("Tahoma"); }

int handheldFontPixelSize() { return 11; }

QStyle* createHandheldStyle() { return new HandheldStyle; }

void applyHandheldLook() {
    addHandheldFonts();
    QApplication::setStyle(createHandheldStyle());
    QFont font(handheldFontFamily());
    font.setPixelSize(handheldFontPixelSize());
    QApplication::setFont(font);
}

} // namespace tk
