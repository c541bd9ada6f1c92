/*
 * Turns a row change into one line of text for the journal. rowChanges() walks the caller's
 * columns in their order and sends an update's old and new value through valueChange(), an
 * insert's or a deletion's single value straight to shownValue(). Whether something changed is
 * judged on the shown texts, not on the raw values.
 */
#include "core/JournalText.h"

#include <QDate>
#include <QStringList>

#include "base/Regional.h"

namespace core {

namespace {
const QString Arrow = QStringLiteral(" → ");
}

QString shownValue(const QVariant& value, Shown shown) {
    if (!value.isValid() || value.isNull())
        return {};
    // A text that holds a number is formatted too; one that doesn't convert falls through to the
    // switch and is shown as it is.
    if (shown == Shown::Amount) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok)
            return tk::formatFloat(QStringLiteral("0.00"), v);
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return tk::dateToStr(value.toDate());
    case QMetaType::QDateTime:
        return tk::dateToStr(value.toDateTime().date()) + QLatin1Char(' ') +
               tk::timeToStr(value.toDateTime().time());
    case QMetaType::Double:
    case QMetaType::Float:
        return tk::floatToStr(value.toDouble());
    default:
        return value.toString();
    }
}

QVariant journalId(const QVariant& value) {
    bool whole = false;
    // Going through text accepts both 42 and " 42 "; an empty text or "2.5" fails and gives null.
    const qint64 n = value.toString().trimmed().toLongLong(&whole);
    return whole ? QVariant(n) : QVariant();
}

QString valueChange(const QString& label, const QVariant& before, const QVariant& after, Shown shown) {
    const QString was = shownValue(before, shown);
    const QString is = shownValue(after, shown);
    // Amounts of 10.001 and 10.002 both read as 10.00, so no change is reported.
    if (was == is)
        return {};
    return label + QLatin1Char(' ') + was + Arrow + is;
}

QString rowChanges(const data::RowChange& change, const std::vector<JournalColumn>& columns) {
    QStringList parts;
    for (const JournalColumn& c : columns) {
        const QString column = QString::fromLatin1(c.column);
        const QString label = QString::fromUtf8(c.label);
        if (change.kind == data::ChangeKind::Update) {
            const QString part = valueChange(label, change.before(column), change.now(column), c.shown);
            if (!part.isEmpty())
                parts << part;
            continue;
        }
        const QString value =
            shownValue(change.kind == data::ChangeKind::Insert ? change.now(column) : change.before(column), c.shown);
        if (!value.isEmpty())
            parts << label + QLatin1Char(' ') + value;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace core
