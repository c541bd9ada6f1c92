#pragma once

// What the journal says a write changed, in the screens' own formats:
// "fiyat 10,00 → 12,00", "miktar 2 → 3", "ad Çay → Çay 500 g".

#include <QString>
#include <QVariant>

#include <vector>

#include "data/Database.h"

namespace core {

enum class Shown { AsIs, Amount };

// One value as a screen shows it: an amount with two decimals, a date as
// dd.MM.yyyy, a number without needless decimals, a text as it is; null
// as nothing.
QString shownValue(const QVariant& value, Shown shown = Shown::AsIs);

// "label old → new"; an empty text when both read the same.
QString valueChange(const QString& label, const QVariant& before, const QVariant& after, Shown shown = Shown::AsIs);

// An id the journal records (a product's, a firm's, a purchase's), from the
// text or number a screen holds it as; null when it is none.
QVariant journalId(const QVariant& value);

// A column of a row and what the clerk calls it.
struct JournalColumn {
    const char* column;
    const char* label;
    Shown shown = Shown::AsIs;
};

// The columns a row change changed, each "label old → new", joined with
// "; ". For an insert, "label value" of each column that has one; for a
// deletion the same of the row as it was.
QString rowChanges(const data::RowChange& change, const std::vector<JournalColumn>& columns);

} // namespace core
