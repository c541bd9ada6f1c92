#pragma once

// What a box told the clerk, read as the results and the table read it.

#include <QString>

namespace storeday {

// A box's text on one line of the results.
QString oneLine(QString text);
// "lost link", "lock conflict", "refused" or "other".
QString errorKind(const QString& text);
bool readsAsTurkish(const QString& text);

} // namespace storeday
