#pragma once

// The look both invoice lists share: a light blue form, captions in Arial
// with the values beside them in red, Arial buttons, and a grid of headers
// in Calibri Light picked a whole row at a time. Each list places its own.

#include <QString>

#include "datacontrols/DataControls.h"
#include "toolkit/Widgets.h"

namespace invoice {

class ListLook {
public:
    // Colours `form` and centres it.
    explicit ListLook(tk::Form& form);

    // A caption, or with `value` a value the list fills in (red).
    tk::Label* label(const QString& caption, int x, int y, bool value) const;
    tk::Button* button(const QString& caption, int x, int y, int w, int h) const;
    // The header grid, without columns yet.
    tk::DBGrid* grid(tk::DataSource& source, int x, int y, int w, int h) const;

private:
    tk::Form& form_;
};

} // namespace invoice
