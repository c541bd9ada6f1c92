/*
 * Moves values between the Firebird client library's message buffers and QVariant, and turns a
 * failed library call into a DatabaseError with words a clerk can read. describe() reads a
 * message's layout into columns, and readValue() uses one such column to pick its value out of a
 * fetched row. bindInput() goes the other way: it converts the values first, then builds a message
 * layout that fits them and fills the buffer. A blob's content travels outside the buffer, which
 * holds just its id, so both directions need a live attachment and transaction in the BlobContext.
 * Library calls report into a Status that is checked after them; its errors are classified by
 * searching the whole status vector. Text forms of numbers, dates and times follow the program's
 * regional settings.
 */
#include "data/FbApi.h"

#include <ibase.h>

#include <QByteArray>
#include <QDebug>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/Errors.h"
#include "base/Regional.h"

using namespace Firebird;

namespace data::fb {

// The interface is fetched at the first call and then shared for the life of the process; C++
// makes the initialisation of a local static run once even when several threads arrive together.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

// Kept like the master interface it comes from. Status::error() needs it to format the library's
// messages.
IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

// Codes that say the connection to the server is gone, whichever place of
// the status vector they take.
static bool isConnectionLoss(intptr_t code) {
    // A code added here changes two things at once: plainWords() answers with the lost-connection
    // text, and the DatabaseError made from the status carries the lost flag.
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_event_connect_err:
    case isc_net_event_listen_err:
    case isc_net_lookup_err:
    case isc_net_init_error:
    case isc_net_server_shutdown:
    case isc_net_event_connect_timeout:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_connect_reject:
    case isc_shutdown:
    case isc_shutinprog:
    case isc_att_shutdown:
    // A handle the library no longer knows cannot be used for another call, so it counts as a lost
    // connection even though no network error was reported.
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

namespace {
// Whether any argument of the status vector, wherever it stands, is one
// `matches` takes, given its kind (isc_arg_gds, isc_arg_string, ...) and
// value; counted strings are passed over.
template <class Match>
bool anyArgument(const intptr_t* errors, Match matches) {
    // A missing vector holds no argument, so every test built on this one answers false for it.
    if (!errors)
        return false;
    // The vector is a flat run of kind and value pairs closed by isc_arg_end. For {isc_arg_gds,
    // code, isc_arg_string, text, isc_arg_end} the loop offers (gds, code), then (string, text),
    // and stops.
    for (const intptr_t* p = errors; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_cstring) {
            // A counted string takes three slots, not two: kind, length, pointer. Stepping over
            // one slot would read the pointer as the next kind and put the rest of the walk out of
            // step.
            p += 2;
            continue;
        }
        if (matches(kind, *p))
            return true;
        ++p;
    }
    return false;
}

// Whether any error code of the status vector is one `matches` takes.
template <class Match>
bool anyCode(const intptr_t* errors, Match matches) {
    // The kind is compared first, so a number or a string pointer that happens to equal an error
    // code is not taken for one.
    return anyArgument(errors, [&](intptr_t kind, intptr_t value) { return kind == isc_arg_gds && matches(value); });
}

// A row another transaction holds (another terminal, the desktop): the
// clerk is told so in plain words rather than in the server's.
bool rowHeldByAnotherWriter(const intptr_t* errors) {
    // The whole vector is searched because the server often reports a conflict as several codes in
    // a row, a general one first and the precise one after it.
    return anyCode(errors, [](intptr_t code) {
        return code == isc_deadlock || code == isc_lock_conflict || code == isc_update_conflict ||
               code == isc_lock_timeout;
    });
}
// The server is there but lets no one in (it is starting or stopping);
// nothing was done. A database shut down counts as a lost connection.
bool serverNotLettingIn(const intptr_t* errors) {
    return anyCode(errors, [](intptr_t code) { return code == isc_login_error; });
}
// The server gave up the statement on its own account: a record another
// transaction erased under an update that waited for it (Firebird 3 stops
// such an update with an internal consistency check), or a cursor it still
// holds open on a statement sent again. Nothing of the statement was done.
bool serverGaveUpTheStatement(const intptr_t* errors) {
    return anyCode(errors, [](intptr_t code) { return code == isc_bug_check || code == isc_dsql_cursor_open_err; });
}
} // namespace

bool connectionLost(const intptr_t* errors) { return anyCode(errors, isConnectionLoss); }

// Tells a row that was changed or deleted by a writer who has since committed from a row that is
// still held. The tests run from the surest sign to the weakest, and the order matters: one error
// can carry both a conflict code and a lock code.
bool overtakenByACommittedChange(const intptr_t* errors) {
    // No wait at all means the other writer still holds the row: that is
    // told as such, not run again.
    if (anyCode(errors, [](intptr_t code) { return code == isc_lock_timeout || code == isc_lock_conflict; }))
        return false;
    // Here the lock codes are already ruled out, so an update conflict means the other writer has
    // finished.
    if (anyCode(errors, [](intptr_t code) { return code == isc_update_conflict; }))
        return true;
    // Firebird 3 answers an update that waited for a delete with a bare
    // message naming the erased record (or, on some paths, an internal
    // consistency check naming it).
    return anyCode(errors, [](intptr_t code) { return code == isc_random || code == isc_bug_check; }) &&
           anyArgument(errors, [](intptr_t kind, intptr_t value) {
               // The value is a pointer just for string arguments, so the kind has to be tested
               // before the cast. The code alone would not do, as both codes are also used for
               // unrelated failures; the text must name an erased record.
               return kind == isc_arg_string && std::strstr(reinterpret_cast<const char*>(value), "erased record");
           });
}

// The first test that matches decides the words, so a lost connection wins over any other code in
// the same vector. An empty result means there are no plain words for the error, and
// Status::error() then keeps the library's own message.
QString plainWords(const intptr_t* errors) {
    if (connectionLost(errors))
        return Connection::lostConnectionText();
    if (rowHeldByAnotherWriter(errors))
        return QStringLiteral("Bu kayıt şu anda başka bir kullanıcıda..\n\rBiraz sonra tekrar deneyin.");
    if (serverNotLettingIn(errors))
        return QStringLiteral("Sunucu şu anda bağlantı kabul etmiyor..\n\rBiraz sonra tekrar deneyin.");
    if (serverGaveUpTheStatement(errors))
        return QStringLiteral("İşlem tamamlanamadı..\n\rKaydı yeniden okutup tekrar deneyin.");
    return {};
}

// Builds the exception without throwing it; raise() does that. The flag and the plain words are
// both taken from the status vector, not from the formatted text, so they do not depend on how the
// library words its message.
DatabaseError Status::error() {
    char text[4096];
    // One byte less than the buffer is offered, so the terminator written next has a place: a
    // message that fills all 4095 bytes gets its zero in the last one.
    const unsigned n = util()->formatStatus(text, sizeof text - 1, status_);
    text[n < sizeof text ? n : sizeof text - 1] = '\0';
    const intptr_t* errors = status_->getErrors();
    // Just the leading code is kept as the error's number, while the tests below look at the whole
    // vector. A lost connection reported in second place therefore still sets the flag, though the
    // number names the first code.
    const long gds = errors && errors[0] == isc_arg_gds ? static_cast<long>(errors[1]) : 0;
    const int sql = errors ? static_cast<int>(isc_sqlcode(errors)) : 0;
    QString message = QString::fromUtf8(text).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Unknown database error");
    const bool lost = fb::connectionLost(errors);
    if (const QString plain = plainWords(errors); !plain.isEmpty()) {
        // The client library's and the server's own words are English; the
        // clerk reads the terminal's, and the log keeps the server's code
        // and text.
        qWarning().noquote() << "database:" << gds << message;
        message = plain;
    }
    return DatabaseError(message, sql, gds, lost);
}

void Status::raise() { throw error(); }

// ---------------------------------------------------------------------------
// Describing messages

FieldType fieldTypeOf(unsigned type, int subType, int scale) {
    // Expects the type without its nullable bit, as describe() passes it. Firebird stores NUMERIC
    // and DECIMAL as scaled integers, so the scale decides: a 32-bit column with scale -2 holds
    // 12.50 as 1250 and counts as Float, the same type with scale 0 as Integer.
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? FieldType::Float : FieldType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_BLOB:
        (void)subType;
        return FieldType::Blob;
    default:
        // Char and varchar arrive here, and so does any type not named above.
        return FieldType::Text;
    }
}

static int bytesPerChar(unsigned charSet) {
    // The low byte holds the character set and the high byte the collation, so the mask makes
    // every collation of UTF8 answer 4.
    switch (charSet & 0xFF) {
    case 4:  // UTF8
        return 4;
    case 3:  // UNICODE_FSS
        return 3;
    default:
        return 1;
    }
}

// Returns one Column per field in message order, and an empty list for a null message. The offsets
// belong to this very message: they may not be used on a buffer laid out by other metadata.
std::vector<Column> describe(IMessageMetadata* meta) {
    std::vector<Column> out;
    if (!meta)
        return out;
    Status s;
    const unsigned n = meta->getCount(s.get());
    s.check();
    out.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        Column& c = out[i];
        // The lowest bit of the type says that the column is nullable. It is cleared because every
        // comparison in this code, fieldTypeOf() included, uses the plain type constants.
        c.type = meta->getType(s.get(), i) & ~1u;
        c.subType = meta->getSubType(s.get(), i);
        c.scale = meta->getScale(s.get(), i);
        c.length = meta->getLength(s.get(), i);
        c.charSet = meta->getCharSet(s.get(), i);
        c.offset = meta->getOffset(s.get(), i);
        c.nullOffset = meta->getNullOffset(s.get(), i);
        const char* alias = meta->getAlias(s.get(), i);
        const char* field = meta->getField(s.get(), i);
        const char* relation = meta->getRelation(s.get(), i);
        s.check();
        c.alias = QString::fromUtf8(alias ? alias : "");
        c.field = QString::fromUtf8(field ? field : "");
        c.relation = QString::fromUtf8(relation ? relation : "");
        // A column without an alias goes by its field name.
        if (c.alias.isEmpty())
            c.alias = c.field;
        c.fieldType = fieldTypeOf(c.type, c.subType, c.scale);
        // The server gives lengths in bytes. A UTF8 varchar(10) is described with 40 bytes, and 40
        // / 4 gives back the 10 characters it was declared with.
        if (c.type == SQL_TEXT || c.type == SQL_VARYING)
            c.chars = static_cast<int>(c.length) / bytesPerChar(c.charSet);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Dates and times in Firebird's encoding

static constexpr qint64 kJulianOfIscZero = 2400001;  // 17 Nov 1858

// Firebird counts days from its own day zero and Qt counts Julian days, so a fixed shift converts.
// 1 January 2000 is Julian day 2451545 and Firebird day 51544.
static QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(static_cast<qint64>(d) + kJulianOfIscZero); }
static ISC_DATE encodeDate(const QDate& d) { return static_cast<ISC_DATE>(d.toJulianDay() - kJulianOfIscZero); }
// Firebird counts ten-thousandths of a second and Qt milliseconds. Half past twelve is 450000000
// units, which gives 45000000 ms; a part finer than a millisecond is dropped.
static QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }
static ISC_TIME encodeTime(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }

// Takes the number of decimals, not the scale itself: a caller with scale -2 passes 2 and gets
// 100. Zero and negative arguments give 1.
static double pow10(int n) {
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// ---------------------------------------------------------------------------
// Blobs

static QByteArray readBlob(const ISC_QUAD& id, const BlobContext& ctx) {
    // Opens the blob by its id in the context's transaction and reads until no segment is left. An
    // empty blob gives an empty array.
    Status s;
    Ref<IBlob> blob(ctx.attachment->openBlob(s.get(), ctx.transaction, const_cast<ISC_QUAD*>(&id), 0, nullptr));
    s.check();
    // A blob counts as one fetch however many segments it takes, and nothing is counted when the
    // context has no counter.
    if (ctx.trips)
        ++ctx.trips->fetch;
    QByteArray data;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(s.get(), sizeof buf, buf, &got);
        s.check();
        // RESULT_SEGMENT means the buffer was too small for the segment and the rest of it comes
        // with the next call. Both results carry data; stopping at the first RESULT_SEGMENT would
        // cut the blob short.
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        data.append(buf, static_cast<qsizetype>(got));
    }
    // A failed close is not raised, because the data has already been read in full. The Ref then
    // still owns the blob and lets it go.
    blob->close(s.get());
    if (!s.failed())
        blob.take();  // close released it
    return data;
}

// Creates a new blob in the context's transaction and returns its id for the message. Empty data
// writes no segment but still creates a blob, so an empty value stays distinct from null.
static ISC_QUAD writeBlob(const QByteArray& data, const BlobContext& ctx) {
    Status s;
    ISC_QUAD id{};
    Ref<IBlob> blob(ctx.attachment->createBlob(s.get(), ctx.transaction, &id, 0, nullptr));
    s.check();
    if (ctx.trips)
        ++ctx.trips->execute;
    qsizetype pos = 0;
    while (pos < data.size()) {
        // A segment's length must fit in 16 bits, so long data goes in pieces: 70000 bytes are
        // sent as 32767, 32767 and 4466.
        const qsizetype n = std::min<qsizetype>(32767, data.size() - pos);
        blob->putSegment(s.get(), static_cast<unsigned>(n), data.constData() + pos);
        s.check();
        pos += n;
    }
    // Unlike in readBlob(), a failed close is raised: the blob must be complete before its id is
    // put into a statement.
    blob->close(s.get());
    s.check();
    blob.take();
    return id;
}

// ---------------------------------------------------------------------------
// Reading

static QString decodeText(const char* p, unsigned n, unsigned charSet) {
    // Latin-1 maps each byte to the character of the same number, so binary content keeps its
    // bytes one for one; reading it as UTF-8 would replace invalid sequences.
    if ((charSet & 0xFF) == 1)  // OCTETS
        return QString::fromLatin1(p, static_cast<qsizetype>(n));
    return QString::fromUtf8(p, static_cast<qsizetype>(n));
}

// The column must come from describe() on the metadata the buffer was filled with. A null gives an
// invalid QVariant. Blob columns call the server, so they need the transaction the row was read
// in; the other types are read from the buffer alone.
QVariant readValue(const unsigned char* buffer, const Column& c, const BlobContext& ctx) {
    if (*reinterpret_cast<const short*>(buffer + c.nullOffset) != 0)
        return QVariant();
    const unsigned char* p = buffer + c.offset;
    // Undoes the scale of a stored integer: 1250 with scale -2 becomes the double 12.5, while a
    // column with scale 0 stays a 64-bit integer.
    auto scaled = [&](qint64 v) -> QVariant {
        if (c.scale >= 0)
            return QVariant::fromValue<qint64>(v * static_cast<qint64>(pow10(c.scale)));
        return QVariant(static_cast<double>(v) / pow10(-c.scale));
    };
    switch (c.type) {
    case SQL_SHORT: {
        // The fixed-size values are copied out with memcpy rather than read through a cast
        // pointer, which the language's alignment and aliasing rules would not allow for a byte
        // buffer.
        qint16 v;
        std::memcpy(&v, p, sizeof v);
        return scaled(v);
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, p, sizeof v);
        return scaled(v);
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        return scaled(v);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(static_cast<double>(v));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(v);
    }
    case SQL_TEXT: {
        // A char column comes padded with spaces to its full byte length. A UTF8 char(5) holding
        // "ABC" takes 20 bytes and is cut back to three characters, which also drops trailing
        // spaces that were stored on purpose.
        QString s = decodeText(reinterpret_cast<const char*>(p), c.length, c.charSet);
        qsizetype end = s.size();
        while (end > 0 && s[end - 1] == QLatin1Char(' '))
            --end;
        s.truncate(end);
        return QVariant(s);
    }
    case SQL_VARYING: {
        // A varchar starts with its length in bytes as a 16-bit number and the text follows. Just
        // that many bytes are read, and trailing spaces are kept.
        quint16 n;
        std::memcpy(&n, p, sizeof n);
        return QVariant(decodeText(reinterpret_cast<const char*>(p + 2), n, c.charSet));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return QVariant(decodeDate(d));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return QVariant(decodeTime(t));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return QVariant(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
    }
    case SQL_BOOLEAN:
        return QVariant(*p != 0);
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        const QByteArray data = readBlob(id, ctx);
        // Subtype 1 is a text blob and becomes a string; the other subtypes stay raw bytes.
        if (c.subType == 1)
            return QVariant(decodeText(data.constData(), static_cast<unsigned>(data.size()), c.charSet));
        return QVariant(data);
    }
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------
// Conversions

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Bool is left out on purpose: valueToText() writes it as a word and toNumber() turns it into 1 or
// 0, each in a branch of its own that comes after this test.
static bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

static bool isFloating(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

qint64 textToInteger(const QString& text) {
    qint64 v = 0;
    if (tk::tryStrToInt(text, v))
        return v;
    throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid integer").arg(text));
}

double textToFloat(const QString& text) {
    // What a clerk types into a price or quantity box: "," or "." as the
    // decimal separator whatever the locale, so that "12,5" and the screens'
    // ",5" buttons work under C as under Turkish settings.
    double v = 0;
    if (tk::tryStrToAmount(text, v))
        return v;
    throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid float").arg(text));
}

// Tries the regional form first and ISO second, so a text that fits both is read the regional way.
QDate textToDate(const QString& text) {
    try {
        return tk::strToDate(text);
    } catch (const tk::ConversionError&) {
        const QDate iso = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (iso.isValid())
            return iso;
        throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid date").arg(text));
    }
}

QTime textToTime(const QString& text) {
    const QString s = text.trimmed();
    // The first format the text fits wins, the regional one ahead of the fixed ones. The formats
    // without seconds let "14:05" be read as 14:05:00.
    for (const QString& f : {tk::regional().longTimeFormat, QStringLiteral("HH:mm:ss"), QStringLiteral("H:mm:ss"),
                             QStringLiteral("HH:mm"), QStringLiteral("H:mm"), QStringLiteral("HH:mm:ss.zzz")}) {
        const QTime t = QTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid time").arg(text));
}

QDateTime textToDateTime(const QString& text) {
    const QString s = text.trimmed();
    // The first space parts the date from the time; without one, the text is a date and the time
    // becomes midnight.
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    try {
        if (space < 0)
            return QDateTime(textToDate(s), QTime(0, 0));
        return QDateTime(textToDate(s.left(space)), textToTime(s.mid(space + 1)));
    } catch (const tk::ConversionError&) {
        const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
        if (iso.isValid())
            return iso;
        throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid date and time").arg(text));
    }
}

// The text follows the regional settings, except that integers carry no grouping and bytes are
// mapped one for one as Latin-1. A null gives an empty string, so the text alone cannot tell null
// from empty.
QString valueToText(const QVariant& v) {
    if (isNullValue(v))
        return QString();
    if (isIntegral(v))
        return QString::number(v.toLongLong());
    if (isFloating(v))
        return tk::floatToStr(v.toDouble());
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDate:
        return tk::dateToStr(v.toDate());
    case QMetaType::QTime:
        return tk::timeToStr(v.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is written as the date alone, which textToDateTime() reads back as midnight.
        if (dt.time() == QTime(0, 0))
            return tk::dateToStr(dt.date());
        return tk::dateToStr(dt.date()) + QLatin1Char(' ') + tk::timeToStr(dt.time());
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

// A number from a value of any kind (text with the regional separator, or
// else in the neutral form). Invalid QVariant when the text is empty.
static QVariant toNumber(const QVariant& v, bool integer) {
    // Numbers pass through unchanged, so the result may be integral or floating whatever was asked
    // for. The `integer` flag does not reject a fraction; it just picks the wording of the error.
    if (isIntegral(v) || isFloating(v))
        return v;
    if (v.typeId() == QMetaType::Bool)
        return QVariant::fromValue<qint64>(v.toBool() ? 1 : 0);
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return QVariant();
    qint64 i = 0;
    // The integer reading comes first, so a whole number keeps its 64-bit value instead of going
    // through a double.
    if (tk::tryStrToInt(s, i))
        return QVariant::fromValue(i);
    double d = 0;
    if (tk::tryStrToFloat(s, d))
        return QVariant(d);
    bool ok = false;
    // The C locale takes "." as the decimal point, so "12.5" is still read when the regional
    // separator is a comma.
    d = QLocale::c().toDouble(s, &ok);
    if (ok)
        return QVariant(d);
    if (integer)
        throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid integer").arg(v.toString()));
    throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid float").arg(v.toString()));
}

// The longest char or varchar, in bytes.
constexpr qsizetype kMaxTextBytes = 32765;

static QByteArray textBytesOf(unsigned charSet, const QVariant& v) {
    // Raw bytes for a binary column go as they are. Through valueToText() and UTF-8, each byte
    // above 127 would become two.
    if ((charSet & 0xFF) == 1 && v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return valueToText(v).toUtf8();
}

// Gives the length in the unit of Column::chars, so that the two can be compared. -1 means there
// is no length to compare: the column is not a char or varchar, or the value is null.
int textChars(const Column& c, const QVariant& v) {
    if ((c.type != SQL_TEXT && c.type != SQL_VARYING) || isNullValue(v))
        return -1;
    const QByteArray bytes = textBytesOf(c.charSet, v);
    if (bytesPerChar(c.charSet) == 1)
        return static_cast<int>(bytes.size());
    // Counts code points, not UTF-16 units or bytes: "Ş" is two bytes in UTF-8 but counts as one,
    // and so does a character that QString holds as a surrogate pair.
    return static_cast<int>(QString::fromUtf8(bytes).toUcs4().size());
}

// ---------------------------------------------------------------------------
// Binding

namespace {

// What one parameter will look like in the message, worked out before the message is laid out,
// since the layout depends on the lengths. For texts and blobs the content is in `bytes`, and
// `value` just marks them as not null.
struct Plan {
    unsigned type = SQL_NULL;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    QVariant value;  // converted; invalid for null
    QByteArray bytes;  // texts and blobs
};

} // namespace

// Works in three passes: convert every value, adjust the metadata, fill the buffer. All
// conversions come before the first blob is written, so a value that cannot be converted throws
// before anything was sent to the server. `described` must not be null; the result holds its own
// reference to the metadata.
InputMessage bindInput(IMessageMetadata* described, const std::vector<QVariant>& values, const BlobContext& ctx) {
    Status s;
    InputMessage m;
    const std::vector<Column> cols = describe(described);
    const unsigned n = static_cast<unsigned>(cols.size());
    if (n == 0) {
        // The result takes over a reference of its own, so one is added here; without it the
        // caller's reference would be released along with the message.
        described->addRef();
        m.meta.reset(described);
        return m;
    }
    std::vector<Plan> plan(n);
    for (unsigned i = 0; i < n; ++i) {
        const Column& c = cols[i];
        Plan& p = plan[i];
        p.type = c.type;
        p.subType = c.subType;
        p.scale = c.scale;
        p.length = c.length;
        p.charSet = c.charSet;
        // Values are matched by position. A placeholder beyond the end of the list is bound as
        // null, and surplus values are ignored.
        const QVariant v = i < values.size() ? values[i] : QVariant();
        const bool null = isNullValue(v);
        switch (c.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // Every integer width is sent as 64 bits with the column's scale kept, which leaves it
            // to the server to fit the number into the column.
            p.type = SQL_INT64;
            p.length = 8;
            if (null)
                break;
            const QVariant num = toNumber(v, c.scale == 0);
            if (!num.isValid())
                break;
            // A whole number for an unscaled column skips the double, which cannot hold every
            // integer above 2^53.
            if (c.scale == 0 && isIntegral(num)) {
                p.value = QVariant::fromValue<qint64>(num.toLongLong());
            } else {
                // Applies the scale and rounds to the nearest unit: 12.5 for a column with scale
                // -2 is sent as 1250. A fraction for an unscaled column is rounded here too.
                const double d = std::nearbyint(num.toDouble() * pow10(-c.scale));
                // The limit lies just below 2^63, about 9.223e18. Casting a double beyond the
                // 64-bit range, or an infinity or NaN, is undefined in C++, so the check has to
                // come before the cast.
                if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                    throw DatabaseError(QStringLiteral("Arithmetic overflow: %1").arg(valueToText(v)));
                p.value = QVariant::fromValue<qint64>(static_cast<qint64>(d));
            }
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            p.type = SQL_DOUBLE;
            p.length = 8;
            p.scale = 0;
            if (null)
                break;
            // A blank text gives no number and leaves the value invalid, so it is bound as null.
            // The integer, date, time, timestamp and boolean cases treat a blank the same way.
            const QVariant num = toNumber(v, false);
            if (num.isValid())
                p.value = QVariant(num.toDouble());
            break;
        }
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_NULL: {
            // The server describes a placeholder as SQL_NULL when just its being null matters, as
            // in "? IS NULL". A null keeps that type; any other value is sent as text.
            if (c.type == SQL_NULL && null)
                break;
            if (c.type == SQL_NULL)
                p.charSet = 4;  // UTF8, the connection's character set
            p.type = SQL_VARYING;
            p.subType = 0;
            p.scale = 0;
            if (!null) {
                p.bytes = textBytesOf(c.charSet, v);
                // Set for an empty text too: in a text column "" is bound as an empty string, not
                // as null.
                p.value = QVariant(true);
                // A varchar's length travels in 16 bits and the server takes
                // no text longer than this.
                if (p.bytes.size() > kMaxTextBytes)
                    throw DatabaseError(QStringLiteral("A text of %1 bytes is longer than the database takes (%2)")
                                            .arg(p.bytes.size())
                                            .arg(kMaxTextBytes));
            }
            // The field grows to hold the text, so nothing is cut here: 14 bytes for a column of
            // 10 are sent as 14. It never shrinks below the described length, and it is at least
            // one byte long.
            p.length = std::max<unsigned>({c.length, static_cast<unsigned>(p.bytes.size()), 1u});
            break;
        }
        case SQL_TYPE_DATE:
            if (null)
                break;
            if (v.typeId() == QMetaType::QDate)
                p.value = v;
            else if (v.typeId() == QMetaType::QDateTime)
                p.value = QVariant(v.toDateTime().date());
            else if (const QString t = valueToText(v).trimmed(); !t.isEmpty())
                p.value = QVariant(textToDate(t));
            break;
        case SQL_TYPE_TIME:
            if (null)
                break;
            if (v.typeId() == QMetaType::QTime)
                p.value = v;
            else if (v.typeId() == QMetaType::QDateTime)
                p.value = QVariant(v.toDateTime().time());
            else if (const QString t = valueToText(v).trimmed(); !t.isEmpty())
                p.value = QVariant(textToTime(t));
            break;
        case SQL_TIMESTAMP:
            if (null)
                break;
            // A date alone becomes midnight of that day. In the date and time cases above, a date
            // with time gives up the part the column does not hold.
            if (v.typeId() == QMetaType::QDateTime)
                p.value = v;
            else if (v.typeId() == QMetaType::QDate)
                p.value = QVariant(QDateTime(v.toDate(), QTime(0, 0)));
            else if (const QString t = v.toString().trimmed(); !t.isEmpty())
                p.value = QVariant(textToDateTime(t));
            break;
        case SQL_BOOLEAN:
            if (null)
                break;
            // Any number other than zero counts as true. Texts are compared in lower case, so
            // "Yes" and "TRUE" are taken as well.
            if (v.typeId() == QMetaType::Bool || isIntegral(v) || isFloating(v)) {
                p.value = QVariant(v.toDouble() != 0 || v.toBool());
            } else {
                const QString t = v.toString().trimmed().toLower();
                if (t.isEmpty())
                    break;
                if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") ||
                    t == QLatin1String("y") || t == QLatin1String("yes"))
                    p.value = QVariant(true);
                else if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0") ||
                         t == QLatin1String("n") || t == QLatin1String("no"))
                    p.value = QVariant(false);
                else
                    throw tk::ConversionError(QStringLiteral("\"%1\" is not a valid boolean").arg(v.toString()));
            }
            break;
        case SQL_BLOB:
            if (null)
                break;
            // A byte array is stored unchanged; any other value is stored as its text in UTF-8.
            p.bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : valueToText(v).toUtf8();
            p.value = QVariant(true);
            break;
        default:
            if (!null)
                throw DatabaseError(QStringLiteral("Unsupported parameter type %1").arg(c.type));
            break;
        }
    }

    Ref<IMetadataBuilder> builder(described->getBuilder(s.get()));
    s.check();
    for (unsigned i = 0; i < n; ++i) {
        const Plan& p = plan[i];
        const Column& c = cols[i];
        // Fields that go as the server described them are left alone. Each changed one is set in
        // full, since its type, length and scale have to agree.
        if (p.type == c.type && p.length == c.length && p.scale == c.scale && p.charSet == c.charSet)
            continue;
        builder->setType(s.get(), i, p.type);
        builder->setSubType(s.get(), i, p.subType);
        builder->setLength(s.get(), i, p.length);
        builder->setScale(s.get(), i, p.scale);
        builder->setCharSet(s.get(), i, p.charSet);
        s.check();
    }
    m.meta.reset(builder->getMetadata(s.get()));
    s.check();
    // Changed lengths move the fields that follow, so the message size and all offsets are asked
    // of the new metadata; those in `cols` describe the old layout.
    const unsigned length = m.meta->getMessageLength(s.get());
    s.check();
    // Starts as zeros, so the unused tail of a short varchar and the space of a null hold no
    // leftover bytes.
    m.buffer.assign(length, 0);
    unsigned char* buf = m.buffer.data();
    for (unsigned i = 0; i < n; ++i) {
        const Plan& p = plan[i];
        const unsigned off = m.meta->getOffset(s.get(), i);
        const unsigned nullOff = m.meta->getNullOffset(s.get(), i);
        s.check();
        short* nullFlag = reinterpret_cast<short*>(buf + nullOff);
        // An invalid value is how the first pass marks null. The flag is -1 for null and 0 for a
        // value, and readValue() tests the same kind of flag.
        if (!p.value.isValid()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        unsigned char* dst = buf + off;
        switch (p.type) {
        case SQL_INT64: {
            const qint64 v = p.value.toLongLong();
            std::memcpy(dst, &v, sizeof v);
            break;
        }
        case SQL_DOUBLE: {
            const double v = p.value.toDouble();
            std::memcpy(dst, &v, sizeof v);
            break;
        }
        case SQL_VARYING: {
            // The length fits 16 bits because the first pass refused texts over kMaxTextBytes.
            // Metadata lengths leave out this two-byte prefix, which is why the text starts at dst
            // + 2.
            const quint16 len = static_cast<quint16>(p.bytes.size());
            std::memcpy(dst, &len, sizeof len);
            std::memcpy(dst + 2, p.bytes.constData(), static_cast<size_t>(len));
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE d = encodeDate(p.value.toDate());
            std::memcpy(dst, &d, sizeof d);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME t = encodeTime(p.value.toTime());
            std::memcpy(dst, &t, sizeof t);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = p.value.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = encodeDate(dt.date());
            ts.timestamp_time = encodeTime(dt.time());
            std::memcpy(dst, &ts, sizeof ts);
            break;
        }
        case SQL_BOOLEAN:
            *dst = p.value.toBool() ? 1 : 0;
            break;
        case SQL_BLOB: {
            // The blob is written now and its id put into the message. It belongs to the context's
            // transaction until a row takes it, so the statement has to run in that same
            // transaction.
            const ISC_QUAD id = writeBlob(p.bytes, ctx);
            std::memcpy(dst, &id, sizeof id);
            break;
        }
        default:
            *nullFlag = -1;
            break;
        }
    }
    return m;
}

// Frees the statement on the server and sets the caller's pointer to null, so a second call does
// nothing. A failure is not reported, which lets it be used while letting go of a connection that
// is already lost.
void freeStatement(Firebird::IStatement*& st) {
    if (!st)
        return;
    Status s;
    st->free(s.get());
    // A successful free() also releases the interface. After a failed one the reference is still
    // ours, and without this release the object would stay in memory.
    if (s.failed())
        st->release();
    st = nullptr;
}

} // namespace data::fb
