/*
 * Builds the lists' labels, buttons and grids on one form, which is coloured and centred first;
 * callers get each control back and none is remembered here.
 */
#include "invoice/ListLook.h"

#include "toolkit/CaptionRoom.h"

namespace invoice {

namespace {
// Red sits in the lowest byte: 149 + 221 * 256 + 255 * 65536 = 16768405, and 255 alone is pure
// red.
constexpr int LightBlue = 16768405;
constexpr int Red = 255;
} // namespace

ListLook::ListLook(tk::Form& form) : form_(form) {
    form_.setColor(LightBlue);
    form_.centreOnScreen();
}

tk::Label* ListLook::label(const QString& caption, int x, int y, bool value) const {
    auto* l = new tk::Label(&form_, caption);
    tk::setFont(l, QStringLiteral("Arial"), 11);
    // Only captions have their row kept clear; values just turn red.
    if (value)
        tk::setFontColor(l, Red);
    else
        tk::keepRowClearForCaption(l);
    tk::place(l, x, y);
    return l;
}

tk::Button* ListLook::button(const QString& caption, int x, int y, int w, int h) const {
    auto* b = new tk::Button(&form_, caption);
    tk::setFont(b, QStringLiteral("Arial"), 11);
    tk::place(b, x, y, w, h);
    return b;
}

tk::DBGrid* ListLook::grid(tk::DataSource& source, int x, int y, int w, int h) const {
    auto* g = new tk::DBGrid(&form_, source);
    tk::place(g, x, y, w, h);
    tk::setFont(g, QStringLiteral("Calibri Light"), 9);
    g->setRowSelect(true);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return g;
}

} // namespace invoice
