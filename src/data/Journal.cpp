/*
 * Records the terminal's changes as rows of a journal table, either by an insert of its own
 * (write) or by pieces for a larger SQL block: blockInputs declares the inputs, blockInsert adds a
 * conditional insert, and bind fills the parameters. These four walk one shared array of columns
 * and first ask on(); without the table they do nothing or return empty text. The user and
 * handheld names live on the connection, so setOrigin has to come before bind or write.
 */
#include "data/Journal.h"

#include <QStringList>

#include <map>
#include <mutex>
#include <sodium.h>

#include "data/DatabaseImpl.h"
#include "data/QueryTools.h"

namespace data {

const QString Journal::Table = QStringLiteral("terminal_gunluk");

namespace {

// A column the terminal fills, its block input and its parameter.
struct Column {
    // With a j_ prefix this also names the block's variable, as in j_satis_id.
    const char* name;
    const char* param;
};
// bind pairs these with its values by position: a column added or moved here needs the same change
// there, or values land in the wrong columns.
const Column columns[] = {
    {"anahtar", "J_KEY"},          {"kullanici", "J_USER"},   {"el_terminali", "J_HANDHELD"},
    {"islem", "J_ACTION"},         {"satis_id", "J_SALE"},    {"alis_id", "J_PURCHASE"},
    {"satir_id", "J_LINE"},        {"urun_id", "J_PRODUCT"},  {"cari_id", "J_FIRM"},
    {"degisim", "J_CHANGE"},
};

// The texts' columns hold this many characters: a longer text is refused.
struct Width {
    const char* what;
    int chars;
};
constexpr Width UserWidth{"kullanıcı adı", 31};
constexpr Width HandheldWidth{"el terminalinin adı", 64};
constexpr Width ActionWidth{"işlem", 40};
constexpr Width ChangeWidth{"değişiklik", 4000};

// Whether a database has the journal, by connect string, for the program's
// run: the table is made by the store's admin, not while a terminal works.
std::mutex knownLock;
// The map is shared by all threads; take knownLock before using the reference.
std::map<QString, bool>& known() {
    static std::map<QString, bool> m;
    return m;
}

// The limit itself passes: an action of 40 is accepted and one of 41 raises. The count is in
// UTF-16 units.
void refuseLonger(const QString& text, const Width& width) {
    if (text.size() > width.chars)
        throw tk::AppError(QStringLiteral("Günlüğe yazılacak %1 en fazla %2 karakter olabilir..")
                               .arg(QString::fromUtf8(width.what))
                               .arg(width.chars));
}

QString paramName(const Column& c) { return QString::fromLatin1(c.param); }

} // namespace

QString Journal::newKey() {
    // Has to come before randombytes_buf. Calling it again is harmless: libsodium returns 1 when
    // it is already initialised, and only a negative result is a failure.
    if (sodium_init() < 0)
        throw tk::AppError(QStringLiteral("Rastgele sayı üreteci açılamadı.."));
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // The length is passed because a random byte may be zero. Sixteen bytes give a key of 32 hex
    // digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

void Journal::setOrigin(const QString& user, const QString& handheld) {
    // Kept on the connection, so every Journal over it shares them. Their lengths are tested
    // later, in check().
    conn_.impl().journalUser = user.trimmed();
    conn_.impl().journalHandheld = handheld.trimmed();
}

bool Journal::on() {
    const QString target = conn_.connectString();
    {
        // The lock is released before the query runs, so a slow server does not hold up other
        // threads. Two threads may then both ask, and each stores its answer.
        const std::lock_guard<std::mutex> guard(knownLock);
        if (const auto it = known().find(target); it != known().end())
            return it->second;
    }
    Query q(conn_);
    q.readOnly = true;
    q.setSql(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = :NAME"));
    // Firebird stores unquoted names in upper case, and the comparison is exact.
    q.param("NAME").setAsString(Table.toUpper());
    q.open();
    const bool has = q.field(0).asInteger() > 0;
    q.close();
    if (!has)
        qWarning("journal: the store database has no table %s: the terminal's writes are not journaled",
                 qPrintable(Table));
    const std::lock_guard<std::mutex> guard(knownLock);
    // Reached only when the query succeeded: if it raises, nothing is remembered and the next call
    // asks again.
    known()[target] = has;
    return has;
}

void Journal::check(const JournalEntry& entry) const {
    refuseLonger(conn_.impl().journalUser, UserWidth);
    refuseLonger(conn_.impl().journalHandheld, HandheldWidth);
    refuseLonger(entry.action, ActionWidth);
    refuseLonger(entry.change, ChangeWidth);
}

void Journal::bind(Query& block, const JournalEntry& entry) {
    if (!on())
        return;
    // Checked before the first parameter is set, so a refused entry leaves the block's parameters
    // as they were.
    check(entry);
    const Connection::Impl& d = conn_.impl();
    // In the order of the columns array. A key made here is not handed back, so a caller that will
    // ask stored() has to set entry.key itself.
    const QVariant values[] = {entry.key.isEmpty() ? newKey() : entry.key,
                               d.journalUser,
                               d.journalHandheld,
                               entry.action,
                               entry.saleId,
                               entry.purchaseId,
                               entry.lineId,
                               entry.productId,
                               entry.firmId,
                               entry.change.isEmpty() ? QVariant() : QVariant(entry.change)};
    size_t i = 0;
    for (const Column& c : columns) {
        // A value the block gives itself has no input.
        const auto& params = block.params();
        const bool input = std::any_of(params.begin(), params.end(), [&](const Param& p) {
            return p.name().compare(paramName(c), Qt::CaseInsensitive) == 0;
        });
        if (input)
            block.paramByName(paramName(c)).setValue(values[i]);
        // Advances for skipped columns too; otherwise every later value would shift by one.
        ++i;
    }
}

QString Journal::blockInputs() {
    if (!on())
        return {};
    // Each piece starts with a comma, so the text must follow an input already declared: ",
    // j_satis_id type of column terminal_gunluk.satis_id = :J_SALE".
    QString out;
    for (const Column& c : columns)
        out += QStringLiteral(", j_%1 type of column %2.%1 = :%3")
                   .arg(QString::fromLatin1(c.name), Table, paramName(c));
    return out;
}

QString Journal::blockInsert(const QString& condition, const QHash<QString, QString>& fromBlock) {
    if (!on())
        return {};
    QStringList names, values;
    for (const Column& c : columns) {
        const QString name = QString::fromLatin1(c.name);
        names << name;
        // fromBlock is keyed by column name as spelled in columns, and its text replaces the
        // variable. It and the condition enter the statement as they stand, so they must be SQL,
        // not data.
        values << fromBlock.value(name, QStringLiteral(":j_") + name);
    }
    return QStringLiteral("if (%1) then insert into %2 (%3) values (%4); ")
        .arg(condition, Table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

void Journal::write(const JournalEntry& entry) {
    if (!on())
        return;
    QStringList names, marks;
    for (const Column& c : columns) {
        names << QString::fromLatin1(c.name);
        marks << QLatin1Char(':') + paramName(c);
    }
    Query insert(conn_);
    insert.setSql(QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(Table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // Must follow setSql, because bind looks for its parameters in the statement.
    bind(insert, entry);
    insert.execSql();
}

bool Journal::stored(const QString& key) {
    // Does not ask on() first, so it needs a database that has the table.
    return rowExists(conn_, QStringLiteral("select id from %1 where anahtar = :KEY").arg(Table), key);
}

} // namespace data
