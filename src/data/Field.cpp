// Fields: typed access to a column of the current row, with the classic
// conversions between text and numbers or dates under the device's regional
// settings.

#include <QLocale>

#include <cmath>

#include "data/DatabaseImpl.h"
#include "base/Errors.h"
#include "base/Regional.h"

namespace data {

namespace {

// Days of the classic date-time value: 0 is 30 Dec 1899.
constexpr qint64 kJulianOfDay0 = 2415019;

// Serves the pairs of types that have no conversion at all, such as asInteger on a Date column.
// Because it never returns, the switch branches that end in it need no value of their own.
[[noreturn]] void invalidConversion(const QString& field, const char* to) {
    throw tk::ConversionError(QStringLiteral("Invalid type conversion to %1 in field \"%2\"")
                                  .arg(QLatin1String(to), field));
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
qint64 roundToInteger(double v) { return static_cast<qint64>(std::nearbyint(v)); }

// Text that may use the device's separator, or else the neutral point.
bool parseAnyFloat(const QString& text, double& out) {
    // The order matters for a text that both notations accept: the device's reading wins, and the
    // neutral one is tried only after it fails.
    if (tk::tryStrToFloat(text, out))
        return true;
    bool ok = false;
    out = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// Also raised for a number that parses but does not fit its column, so both cases show the same
// message.
[[noreturn]] void notAnInteger(const QString& text) {
    throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid integer").arg(text));
}

[[noreturn]] void notAFloat(const QString& text) {
    throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid float").arg(text));
}

} // namespace

// The range is that of a signed integer of storageBytes_ bytes: 2 bytes give a limit of 32768, so
// -32768 to 32767 pass. Zero bytes means no limit is known. Eight bytes hold every qint64, and
// returning early also keeps the shift below from overflowing.
bool Field::fitsStorage(qint64 v) const {
    if (storageBytes_ == 0 || storageBytes_ >= 8)
        return true;
    const qint64 limit = qint64(1) << (storageBytes_ * 8 - 1);
    return v >= -limit && v < limit;
}

bool Field::fitsStorage(double v) const {
    if (storageBytes_ == 0)
        return true;
    // The check is made in the column's smallest unit: 12.34 at scale_ 2 becomes 1234. For
    // numeric(10,2), 99999999.99 gives 9999999999 units and passes, while 100000000 gives 10^10
    // and is refused.
    const double units = std::nearbyint(v * std::pow(10.0, scale_));
    // ldexp also works for 8 bytes, where the integer shift would overflow.
    const double limit = std::ldexp(1.0, storageBytes_ * 8 - 1);
    // NaN compares false with both limits, so it has to be caught by isfinite.
    if (!std::isfinite(units) || units < -limit || units >= limit)
        return false;
    // numeric(10,2) keeps its cents in 64 bits, yet holds eight digits
    // before the point: a barcode scanned into a price box is no price.
    return precision_ <= 0 || std::fabs(units) < std::pow(10.0, precision_);
}

QString Field::displayLabel() const { return query_->displayLabel(name_); }

// The field keeps no value itself: each read asks the query by index_.
bool Field::isNull() const { return fb::isNullValue(query_->currentValue(index_)); }

// Whatever isNullValue counts as null leaves here as an invalid QVariant, so the typed readers
// below need only test isValid().
QVariant Field::value() const {
    const QVariant v = query_->currentValue(index_);
    return fb::isNullValue(v) ? QVariant() : v;
}

// Same as value(), but taken from originalValue, so the two can differ.
QVariant Field::shownValue() const {
    const QVariant v = query_->originalValue(index_);
    return fb::isNullValue(v) ? QVariant() : v;
}

QString Field::asString() const { return fb::valueToText(value()); }

// Null and blank text both read as 0; a caller that must tell null from zero asks isNull() first.
qint64 Field::asInteger() const {
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    switch (type_) {
    case FieldType::Integer:
        return v.toLongLong();
    case FieldType::Float:
        return roundToInteger(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::Text:
    case FieldType::Blob: {
        const QString s = v.toString();
        if (s.trimmed().isEmpty())
            return 0;
        return fb::textToInteger(s);
    }
    default:
        invalidConversion(name_, "integer");
    }
}

double Field::asFloat() const {
    const QVariant v = value();
    if (!v.isValid())
        return 0.0;
    switch (type_) {
    case FieldType::Integer:
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Boolean:
        return v.toBool() ? 1.0 : 0.0;
    case FieldType::Date:
        // 1 Jan 1900 is Julian day 2415021, so it reads as 2.
        return static_cast<double>(v.toDate().toJulianDay() - kJulianOfDay0);
    case FieldType::Timestamp: {
        const QDateTime dt = v.toDateTime();
        // Whole days plus the fraction of the day: 1 Jan 1900 18:00 gives 2 + 64800000 / 86400000
        // = 2.75. The fraction is added before day 0 too, so 29 Dec 1899 06:00 gives -0.75.
        return static_cast<double>(dt.date().toJulianDay() - kJulianOfDay0) +
               dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case FieldType::Time:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case FieldType::Text:
    case FieldType::Blob: {
        const QString s = v.toString();
        if (s.trimmed().isEmpty())
            return 0.0;
        double d = 0;
        if (parseAnyFloat(s, d))
            return d;
        throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid float").arg(s));
    }
    }
    // Every case above returns or throws, so this is reached only by a type_ outside them.
    return 0.0;
}

double Field::asCurrency() const { return tk::toCurrency(asFloat()); }

QDate Field::asDate() const {
    const QVariant v = value();
    if (!v.isValid())
        return QDate();
    switch (type_) {
    case FieldType::Date:
        return v.toDate();
    case FieldType::Timestamp:
        return v.toDateTime().date();
    case FieldType::Text:
    case FieldType::Blob: {
        const QString s = v.toString();
        if (s.trimmed().isEmpty())
            return QDate();
        // Parsed as a date with time, of which only the date is kept.
        return fb::textToDateTime(s).date();
    }
    case FieldType::Integer:
    case FieldType::Float:
        // Floor, not truncation, keeps negative values on their own day: -0.75 becomes day -1, 29
        // Dec 1899, where a plain cast would give day 0.
        return QDate::fromJulianDay(static_cast<qint64>(std::floor(v.toDouble())) + kJulianOfDay0);
    default:
        invalidConversion(name_, "date");
    }
}

// An invalid QVariant is how the setters here write a null.
void Field::clear() { query_->setFieldValue(index_, QVariant()); }

void Field::setAsString(const QString& text) {
    // The state is checked before the text, as the classic fields do.
    if (!query_->active() || (query_->state() != QueryState::Edit && query_->state() != QueryState::Insert)) {
        query_->setFieldValue(index_, QVariant());  // raises the state error
        return;
    }
    // Blanks are text like any other: only an empty text makes a null.
    const bool empty = text.isEmpty();
    // Text and Blob pass an empty text on as it is; the other types turn it into null here. A text
    // of blanks is not empty, so a Boolean column refuses it.
    switch (type_) {
    // QString::size counts UTF-16 units, toUcs4 whole characters: an emoji is two of the first and
    // one of the second. The first count is never the smaller, so a text within size_ by it needs
    // no conversion.
    case FieldType::Text:
    case FieldType::Blob: {
        // A text cut to fit would be stored as something the clerk never
        // typed (a name, a group, a price label): refused whole instead.
        if (type_ == FieldType::Text && size_ > 0 && text.size() > size_ && text.toUcs4().size() > size_)
            throw tk::ConversionError(
                QStringLiteral("%1 en fazla %2 karakter olabilir..").arg(displayLabel()).arg(size_));
        query_->setFieldValue(index_, QVariant(text));
        return;
    }
    case FieldType::Integer: {
        if (empty) {
            query_->setFieldValue(index_, QVariant());
            return;
        }
        const qint64 v = fb::textToInteger(text);
        // "40000" parses, yet a 2-byte column refuses it here.
        if (!fitsStorage(v))
            notAnInteger(text);
        query_->setFieldValue(index_, QVariant::fromValue(v));
        return;
    }
    case FieldType::Float: {
        if (empty) {
            query_->setFieldValue(index_, QVariant());
            return;
        }
        const double v = fb::textToFloat(text);
        // setAsFloat checks the range again; checking here first lets the error quote the text as
        // it was typed instead of a reformatted number.
        if (!fitsStorage(v))
            notAFloat(text);
        setAsFloat(v);
        return;
    }
    case FieldType::Date:
        // The text is converted before setFieldValue is called, so a bad date raises with the
        // field unchanged. Time and Timestamp work the same way.
        query_->setFieldValue(index_, empty ? QVariant() : QVariant(fb::textToDate(text)));
        return;
    case FieldType::Time:
        query_->setFieldValue(index_, empty ? QVariant() : QVariant(fb::textToTime(text)));
        return;
    case FieldType::Timestamp:
        query_->setFieldValue(index_, empty ? QVariant() : QVariant(fb::textToDateTime(text)));
        return;
    case FieldType::Boolean: {
        if (empty) {
            query_->setFieldValue(index_, QVariant());
            return;
        }
        // Case and outer blanks do not count. The accepted words are fixed and do not follow the
        // regional settings.
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") ||
            t == QLatin1String("y") || t == QLatin1String("yes"))
            query_->setFieldValue(index_, QVariant(true));
        else if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0") ||
                 t == QLatin1String("n") || t == QLatin1String("no"))
            query_->setFieldValue(index_, QVariant(false));
        else
            throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid boolean").arg(text));
        return;
    }
    }
}

void Field::setAsInteger(qint64 v) {
    switch (type_) {
    case FieldType::Integer:
        if (!fitsStorage(v))
            notAnInteger(QString::number(v));
        query_->setFieldValue(index_, QVariant::fromValue(v));
        return;
    case FieldType::Float:
        // Goes through setAsFloat so that the column's range and decimals are applied there.
        setAsFloat(static_cast<double>(v));
        return;
    case FieldType::Text:
    case FieldType::Blob:
        // Written as text so that the length limit holds: 12345 is refused by a column of four
        // characters.
        setAsString(QString::number(v));
        return;
    case FieldType::Boolean:
        query_->setFieldValue(index_, QVariant(v != 0));
        return;
    // Date, Time and Timestamp end here, although setAsFloat does take a day number for a Date
    // column.
    default:
        invalidConversion(name_, "integer");
    }
}

void Field::setAsFloat(double v) {
    switch (type_) {
    case FieldType::Integer:
        // fitsStorage rounds just as roundToInteger does, so both judge the same number: with 2
        // bytes and scale_ 0, 32767.4 is stored as 32767, while 32767.5 rounds to 32768 and is
        // refused.
        if (!fitsStorage(v))
            notAnInteger(tk::floatToStr(v));
        query_->setFieldValue(index_, QVariant::fromValue(roundToInteger(v)));
        return;
    case FieldType::Float:
        if (!fitsStorage(v))
            notAFloat(tk::floatToStr(v));
        // A scaled numeric column keeps only its decimals.
        query_->setFieldValue(index_, QVariant(scale_ > 0 ? tk::roundTo(v, scale_) : v));
        return;
    case FieldType::Text:
    case FieldType::Blob:
        setAsString(tk::floatToStr(v));
        return;
    case FieldType::Boolean:
        query_->setFieldValue(index_, QVariant(v != 0));
        return;
    case FieldType::Date:
        // The inverse of asFloat for a Date column, with the time of day dropped: 2.75 gives 1 Jan
        // 1900.
        setAsDate(QDate::fromJulianDay(static_cast<qint64>(std::floor(v)) + kJulianOfDay0));
        return;
    default:
        invalidConversion(name_, "float");
    }
}

void Field::setAsDate(const QDate& v) {
    // An invalid date is stored as null and raises no conversion error.
    if (!v.isValid()) {
        clear();
        return;
    }
    switch (type_) {
    case FieldType::Date:
        query_->setFieldValue(index_, QVariant(v));
        return;
    case FieldType::Timestamp:
        // The whole value is replaced, so a time the column held before becomes midnight.
        query_->setFieldValue(index_, QVariant(QDateTime(v, QTime(0, 0))));
        return;
    case FieldType::Text:
    case FieldType::Blob:
        setAsString(tk::dateToStr(v));
        return;
    // Numeric columns refuse a date here, though asDate reads their numbers as day counts.
    default:
        invalidConversion(name_, "date");
    }
}

// Chooses the setter by the type of the value; the setter then converts by the type of the column.
// Nulls are taken out first, so no setter sees one.
void Field::setValue(const QVariant& v) {
    if (fb::isNullValue(v)) {
        clear();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        setAsString(v.toString());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(v.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        setAsInteger(v.toLongLong());
        return;
    case QMetaType::QDate:
        setAsDate(v.toDate());
        return;
    case QMetaType::QDateTime:
        // Only a Timestamp column keeps both parts. A Time column takes the time, and any other
        // column gets the date alone, so a Text column loses the time.
        if (type_ == FieldType::Timestamp)
            query_->setFieldValue(index_, v);
        else if (type_ == FieldType::Time)
            query_->setFieldValue(index_, QVariant(v.toDateTime().time()));
        else
            setAsDate(v.toDateTime().date());
        return;
    case QMetaType::QTime:
        if (type_ == FieldType::Time)
            query_->setFieldValue(index_, v);
        else
            setAsString(tk::timeToStr(v.toTime()));
        return;
    case QMetaType::Bool:
        // Outside Boolean columns a bool travels as 1 or 0: a Text column gets "1", and a Date
        // column raises.
        if (type_ == FieldType::Boolean)
            query_->setFieldValue(index_, v);
        else
            setAsInteger(v.toBool() ? 1 : 0);
        return;
    case QMetaType::QByteArray:
        // A Blob column keeps the bytes untouched; for other columns they are read as UTF-8 text.
        if (type_ == FieldType::Blob)
            query_->setFieldValue(index_, v);
        else
            setAsString(QString::fromUtf8(v.toByteArray()));
        return;
    default:
        // A type that QVariant cannot turn into text arrives as an empty text, which numeric, date
        // and boolean columns store as null.
        setAsString(v.toString());
        return;
    }
}

} // namespace data
