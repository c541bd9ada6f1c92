#pragma once

// The look of the handheld where a screen names no font or size of its own:
// its default system font (11-pixel Tahoma) for every control, and compact
// controls - small radio and check indicators, thin button paddings, tab bars
// whose tabs are only as wide as their captions, narrow grid header margins.
// The screens' places and sizes were made for these; with a desktop style's
// larger defaults their captions are cut.

#include <QString>

class QStyle;

namespace tk {

// The family and pixel size of the handheld's default system font.
QString handheldFontFamily();
int handheldFontPixelSize();

// Makes the handheld's fonts known to the font database, or close
// substitutes where the machine lacks them: Tahoma and MS Sans Serif, and
// the Arial and Calibri families the screens name. Runs once however often
// it is called.
void addHandheldFonts();

// Adds the handheld's fonts (a metric-compatible family where the
// machine has one, else a close substitute) and gives the application the
// compact style and the default font. Call once the QApplication exists,
// before any form is created.
void applyHandheldLook();

// A new instance of the compact style, for a control that needs a style of
// its own on top of it.
QStyle* createHandheldStyle();

} // namespace tk
