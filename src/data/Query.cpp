// Query objects: a select with its fetched rows, cached updates and events,
// in the manner of the component library's datasets.

#include <ibase.h>

#include <QSet>

#include <algorithm>
#include <exception>
#include <limits>

#include "data/ChangeText.h"
#include "data/Journal.h"
#include "data/DatabaseImpl.h"
#include "data/SqlText.h"

using namespace Firebird;

namespace data {

namespace {

// How many prepared statements one query holds on to. When a seventh text is prepared,
// prepareParsed gives the least recently used one to the connection as a spare, passing over the
// one an open cursor runs.
constexpr size_t kMaxPrepared = 6;
// Rows of the longest page that scrolling on asks for.
constexpr std::int64_t kLargestPage = 500;


// cellValue returns a reference, so its answer for a cell that does not exist has to be an object
// that outlives the call.
const QVariant kNull;

// Bytes of the integer a column is stored in. 0 stands for the other types, and buildFields takes
// it to mean that no precision from a cast applies.
int storageBytes(const fb::Column& c) {
    switch (c.type) {
    case SQL_SHORT:
        return 2;
    case SQL_LONG:
        return 4;
    case SQL_INT64:
        return 8;
    default:
        return 0;
    }
}

// One value per name, in the order of the names, so that position i belongs to the i-th
// placeholder; a name used twice gets its value twice. An empty name matches no parameter and
// stays null: runCursor uses such names to keep places it fills itself.
std::vector<QVariant> valuesOf(const std::vector<Param>& params, const QStringList& names) {
    std::vector<QVariant> out;
    out.reserve(static_cast<size_t>(names.size()));
    for (const QString& n : names) {
        QVariant v;
        for (const Param& p : params)
            if (!n.isEmpty() && p.name().compare(n, Qt::CaseInsensitive) == 0) {
                v = p.value();
                break;
            }
        out.push_back(v);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Lifecycle of the object

Query::Query(Connection& connection, QString name)
    : conn_(connection), name_(std::move(name)), impl_(std::make_unique<Impl>()) {
    // The connection keeps a bare pointer to the query, so the destructor has to take it out
    // again.
    conn_.impl_->queries.push_back(this);
}

Query::~Query() {
    // With connectionGone set, nothing here touches conn_: the statements are not handed over and
    // the query does not look for itself in the connection's list.
    if (!impl_->connectionGone) {
        try {
            // Closing the cursor reports to a statement observer and talks to the server, and
            // either can throw. An exception leaving a destructor would end the program, so it
            // stops here.
            handOverStatements();
        } catch (...) {
        }
        auto& qs = conn_.impl_->queries;
        qs.erase(std::remove(qs.begin(), qs.end(), this), qs.end());
    }
    // The list is moved aside and this query is struck from each observer's own list before any of
    // them is told. An observer that deletes itself in queryDestroyed then no longer knows this
    // query and does not call back into it.
    const std::vector<QueryObserver*> observers = std::move(observers_);
    observers_.clear();
    for (QueryObserver* o : observers) {
        auto& seen = o->observed_;
        seen.erase(std::remove(seen.begin(), seen.end(), this), seen.end());
    }
    for (QueryObserver* o : observers)
        o->queryDestroyed(*this);
}

// ---------------------------------------------------------------------------
// Statement text and parameters

void Query::setSql(const QString& text) {
    // Line ends are brought to a bare \n before splitting, so that no line of sql_ keeps a
    // trailing \r.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    sql_ = t.split(QLatin1Char('\n'));
    rebuildParams();
}

void Query::setSql(const QStringList& lines) {
    sql_ = lines;
    rebuildParams();
}

void Query::clearSql() {
    sql_.clear();
    rebuildParams();
}

void Query::addSql(const QString& line) {
    sql_ << line;
    rebuildParams();
}

// Builds the parameter list anew from the text, carrying over the values of names that are still
// there, in whatever case they are written. A text replaced by setSql in one step thus keeps its
// values, while clearSql followed by addSql starts from empty ones. The vector is replaced, so a
// Param reference got from paramByName must not be held across a change of the text.
void Query::rebuildParams() {
    const QStringList names = sql::paramNames(sqlText());
    std::vector<Param> fresh;
    fresh.reserve(static_cast<size_t>(names.size()));
    for (const QString& n : names) {
        Param p(n);
        for (const Param& old : params_)
            if (old.name_.compare(n, Qt::CaseInsensitive) == 0) {
                p.value_ = old.value_;
                break;
            }
        fresh.push_back(std::move(p));
    }
    params_ = std::move(fresh);
}

// Throws when the text has no such parameter, so a misspelt name shows at once. The reference
// points into params_ and lasts until the next change of the text.
Param& Query::paramByName(const QString& name) {
    for (Param& p : params_)
        if (p.name_.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw DatabaseError(QStringLiteral("Parameter \"%1\" not found").arg(name));
}

std::vector<QVariant> Query::paramValues(const QStringList& names) const { return valuesOf(params_, names); }

// :COLUMN is the row's current value, :OLD_COLUMN (or :OLD_"x") the value
// read from the server, :NEW_COLUMN the current value too. A name that is no
// column of the result binds null.
std::vector<QVariant> Query::rowParamValues(const QStringList& names, const Row& row) const {
    auto indexOf = [this](const QString& n) -> int {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i]->name_.compare(n, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    std::vector<QVariant> out;
    out.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names) {
        // The prefix counts only if the rest of the name is a column. With a column QTY, :OLD_QTY
        // gives the value read; with no QTY but a column that is itself called OLD_QTY, the first
        // search fails, `old` stays false, and the whole name then finds that column's current
        // value.
        int col = -1;
        bool old = false;
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            col = indexOf(name.mid(4));
            old = col >= 0;
        } else if (name.startsWith(QLatin1String("NEW_"), Qt::CaseInsensitive)) {
            col = indexOf(name.mid(4));
        }
        if (col < 0)
            col = indexOf(name);
        if (col < 0) {
            out.emplace_back();
            continue;
        }
        const auto c = static_cast<size_t>(col);
        out.push_back(old ? (c < row.read().size() ? row.read()[c] : QVariant())
                          : (c < row.values.size() ? row.values[c] : QVariant()));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Prepared statements

int Query::prepareText(const QString& text) {
    const sql::Parsed parsed = sql::parseParams(text);
    return prepareParsed(parsed.text, parsed.names);
}

// Returns the index in d.prepared of a statement for this text: one the query already holds, else
// a spare of the connection, else a newly prepared one. The index and references into the list
// last only until the next call that prepares or closes, since entries are erased and the vector
// grows.
int Query::prepareParsed(const QString& text, const QStringList& names) {
    Impl& d = *impl_;
    Connection::Impl& cd = *conn_.impl_;
    for (size_t i = 0; i < d.prepared.size(); ++i) {
        Impl::Prepared& p = d.prepared[i];
        // A statement handle belongs to the attachment it was prepared on, so an entry of another
        // generation does not count even if its text is the same.
        if (p.statement && p.generation == cd.generation && p.text == text) {
            p.lastUse = ++d.useCounter;
            return static_cast<int>(i);
        }
    }
    // Forget statements of an earlier attachment and, when the cache is
    // full, the least recently used one that no cursor runs.
    for (const Impl::Prepared& p : d.prepared) {
        // The cursor goes before the statement it runs on is released. closeCursor can erase an
        // entry from this very list, so the loop must end right after it; one statement at most
        // runs the cursor, so nothing is missed.
        if (p.generation != cd.generation && p.statement == d.cursorStatement) {
            closeCursor();
            break;
        }
    }
    for (auto it = d.prepared.begin(); it != d.prepared.end();) {
        if (it->generation != cd.generation) {
            // Released and not offered as a spare: the present attachment could not run it.
            it->statement->release();
            it = d.prepared.erase(it);
        } else {
            ++it;
        }
    }
    // At most one entry runs the cursor, so a full list has one to give up. Handing over the
    // cursor's own statement would let another query take it while rows are still being read from
    // it.
    if (d.prepared.size() >= kMaxPrepared) {
        auto victim = d.prepared.end();
        for (auto it = d.prepared.begin(); it != d.prepared.end(); ++it)
            if (it->statement != d.cursorStatement && (victim == d.prepared.end() || it->lastUse < victim->lastUse))
                victim = it;
        if (victim != d.prepared.end()) {
            cd.keepSpare(std::move(*victim));
            d.prepared.erase(victim);
        }
    }
    cd.ensureTransaction();
    if (Impl::Prepared kept; cd.takeSpare(text, kept)) {
        // The spare brings a use number from another query's counter, which means nothing among
        // the entries here; a fresh one marks it as just used.
        kept.lastUse = ++d.useCounter;
        d.prepared.push_back(std::move(kept));
        return static_cast<int>(d.prepared.size() - 1);
    }
    IStatement* st = cd.prepare(text);
    Impl::Prepared p;
    p.text = text;
    p.names = names;
    p.statement = st;
    p.generation = cd.generation;
    p.lastUse = ++d.useCounter;
    // Until the entry is in d.prepared nothing else owns the statement, so a failure while its
    // inputs and outputs are described has to free it here.
    try {
        fb::Status s;
        p.type = st->getType(s.get());
        s.check();
        fb::Ref<IMessageMetadata> in(st->getInputMetadata(s.get()));
        s.check();
        fb::Ref<IMessageMetadata> out(st->getOutputMetadata(s.get()));
        s.check();
        p.inputs = fb::describe(in.get());
        p.outputs = fb::describe(out.get());
    } catch (...) {
        fb::freeStatement(st);
        throw;
    }
    d.prepared.push_back(std::move(p));
    return static_cast<int>(d.prepared.size() - 1);
}

// Closes the cursor and frees the statements, without making them spares. The rows already fetched
// stay. A paged result can still go on, since fetchRows opens the next page from the count of rows
// read; any other select ends with the rows it has.
void Query::releaseStatements() {
    closeCursor();
    // A paged result reads its next page on the next attachment.
    if (!impl_->paged)
        cursorDone_ = true;
    if (impl_->prepared.empty())
        return;
    Connection::Impl::Call call(*conn_.impl_);
    for (Impl::Prepared& p : impl_->prepared)
        fb::freeStatement(p.statement);
    impl_->prepared.clear();
}

// Gives up the open cursor without losing rows still to come. A paged result closes it and reads
// on later by a new statement; any other select is read to its end now, and observers hear of it
// only if rows were added.
void Query::keepRows() {
    if (!impl_->cursor)
        return;
    if (impl_->paged) {
        // The next page skips what came, on a transaction of its own.
        closeCursor();
        return;
    }
    // A select that must be read as written cannot be taken up again where
    // it stopped.
    const int got = fetchRows(0);
    closeCursor();
    cursorDone_ = true;
    if (got > 0) {
        updateCount();
        notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    }
}

// Ends reading for good, paged or not, and passes the statements to the connection, where another
// query with the same text can take them. The cursor is closed first, so that no spare goes over
// with one still open.
void Query::handOverStatements() {
    closeCursor();
    cursorDone_ = true;
    for (Impl::Prepared& p : impl_->prepared)
        conn_.impl_->keepSpare(std::move(p));
    impl_->prepared.clear();
}

int Query::prepareCurrentText() {
    const QString text = sqlText();
    if (text.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("No SQL statement specified"));
    conn_.impl_->ensureTransaction();
    return prepareText(text);
}

// A select compares a bound text in the type the server described for it,
// which for `col = ?` or `col like ?` is the column's own: a longer text
// fails with "string right truncation" before anything is compared, where it
// should simply find what it matches (for an equality, nothing; for a like
// pattern, perhaps rows). Such a text goes as a text blob, which has no
// length to exceed and which the server compares with a column whole (an
// index is of no use for it anyway), in a statement of its own, only when
// the text is that long. Writing statements keep the column's type, so that
// a value too long to be stored still fails.
int Query::widenLongTexts(int index, const std::vector<QVariant>& values) {
    const Impl::Prepared& p = impl_->prepared[static_cast<size_t>(index)];
    if (p.type != isc_info_sql_stmt_select && p.type != isc_info_sql_stmt_select_for_upd)
        return index;
    // One entry per input, empty where the placeholder stays as it is, so that entry i belongs to
    // placeholder i. For a column of 10 characters, a value of 10 keeps its plain placeholder and
    // one of 12 gets the cast.
    QStringList casts;
    bool widened = false;
    for (size_t i = 0; i < p.inputs.size() && i < values.size(); ++i) {
        const fb::Column& c = p.inputs[i];
        if (fb::textChars(c, values[i]) <= c.chars || (c.charSet & 0xFF) == 1) {
            casts << QString();
            continue;
        }
        casts << QStringLiteral("cast(? as blob sub_type text character set %1)").arg(conn_.impl_->settings.charSet);
        widened = true;
    }
    if (!widened)
        return index;
    // `p` refers into d.prepared, which prepareParsed may shrink or grow; both text and names are
    // copied out before the call.
    const QString text = sql::replacePlaceholders(p.text, casts);
    const QStringList names = p.names;
    return prepareParsed(text, names);
}

// Whether the next page can start after the last row received and need not skip by count. The
// select is examined once per result, and the flag is set first so that a refusal is remembered
// too; whether the last row holds a null in an ordering column is asked again for each page.
bool Query::keysetUsable(const QString& parsedText) {
    Impl& d = *impl_;
    if (!d.keysetChecked) {
        d.keysetChecked = true;
        std::optional<sql::KeysetSelect> keyset = sql::keysetSelect(parsedText);
        if (!keyset)
            return false;
        // Each column of the order is a column of the result that reads the
        // table's column of that name, and the order holds the table's key:
        // no two rows share a place in it.
        std::vector<size_t> columns;
        // Both the alias and the field must bear the name. In `select B as A ... order by A` the
        // result's A holds values of B, while a condition on A would read the table's own column
        // A, so the boundary would not fit.
        for (const sql::OrderColumn& o : keyset->order) {
            const auto it = std::find_if(d.columns.begin(), d.columns.end(), [&](const fb::Column& c) {
                return c.alias == o.name && c.field == o.name && !c.relation.isEmpty();
            });
            if (it == d.columns.end())
                return false;
            columns.push_back(static_cast<size_t>(it - d.columns.begin()));
        }
        resolveKeys();
        if (d.keys.isEmpty() || d.keysTable.isEmpty())
            return false;
        const auto isKey = [&](const QString& name) {
            return std::any_of(d.keys.begin(), d.keys.end(),
                               [&](const QString& k) { return name.compare(k, Qt::CaseInsensitive) == 0; });
        };
        // Ordered by NAME alone, with ID as the key, two rows of the same name could fall on
        // either side of a page's end, and a condition NAME > ? would skip the second. With ID in
        // the order as well, each row has its own place.
        for (const QString& k : d.keys)
            if (std::none_of(keyset->order.begin(), keyset->order.end(),
                             [&](const sql::OrderColumn& o) { return o.name.compare(k, Qt::CaseInsensitive) == 0; }))
                return false;
        if (std::any_of(keyset->order.begin(), keyset->order.end(),
                        [&](const sql::OrderColumn& o) { return o.descending && !isKey(o.name); }))
            return false;
        // keysetColumns runs parallel to keyset->order: entry i is the place in the result row of
        // the i-th ordering column.
        d.keyset = std::move(keyset);
        d.keysetColumns = std::move(columns);
    }
    // A null has no place a condition can name: that page goes by position.
    return d.keyset && std::all_of(d.keysetColumns.begin(), d.keysetColumns.end(), [&](size_t c) {
               return c < d.lastServerRow.size() && !fb::isNullValue(d.lastServerRow[c]);
           });
}

// Opens the cursor for the rows after the first `skip`, asking a paged select for `limit` rows; 0
// or less means no bound. No cursor may be open when it is called, as the new one simply takes its
// place. It reads no row itself: fetchRows does.
void Query::runCursor(std::int64_t skip, int limit) {
    Impl& d = *impl_;
    Connection::Impl& cd = *conn_.impl_;
    // The text and parameters are those saved by openNow or refreshNow, not the present ones, so a
    // screen that changes them while a result is open does not get later pages of a different
    // select.
    const QString& text = d.resultText;
    if (text.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("No SQL statement specified"));
    cd.ensureTransaction();
    const sql::Parsed parsed = sql::parseParams(text);

    const QString pagedText = sql::pagedSelect(parsed.text);
    d.paged = !pagedText.isEmpty();
    // A start at row 0 is a new result, so what was found out about the order of the last one, and
    // its last row, must not carry over.
    if (skip == 0) {
        d.keysetChecked = false;
        d.keyset.reset();
        d.lastServerRow.clear();
    }
    int index = 0;
    std::vector<QVariant> values;
    if (d.paged && skip > 0 && keysetUsable(parsed.text)) {
        // Ordered by A and B, the condition is A >= ? and (A > ? or (A = ? and B > ?)), and
        // boundary is {0, 0, 0, 1}. The loop runs one further than the boundary, adding five empty
        // names: four for the boundary and one for the page's length.
        QStringList names = parsed.names;
        for (size_t i = 0; i <= d.keyset->boundary.size(); ++i)
            names << QString();  // the boundary and the page's length, bound here
        index = prepareParsed(d.keyset->text, names);
        values = valuesOf(d.resultParams, names);
        // The boundary's values follow the select's own. With one parameter and a last row of A =
        // 5, B = 7, places 1 to 4 get 5, 5, 5 and 7, and the last place gets the number of rows.
        const size_t first = static_cast<size_t>(parsed.names.size());
        for (size_t i = 0; i < d.keyset->boundary.size(); ++i)
            values[first + i] = d.lastServerRow[d.keysetColumns[static_cast<size_t>(d.keyset->boundary[i])]];
        values.back() = QVariant(static_cast<qint64>(limit > 0 ? limit : std::numeric_limits<int>::max()));
    } else if (d.paged) {
        QStringList names = parsed.names;
        names << QString() << QString();  // bound here, never by a screen's parameter
        index = prepareParsed(pagedText, names);
        values = valuesOf(d.resultParams, names);
        // The last two places are the rows to skip and the rows to read: with skip 40 and limit 20
        // the page holds rows 41 to 60.
        values[values.size() - 2] = QVariant(static_cast<qint64>(skip));
        values[values.size() - 1] = QVariant(static_cast<qint64>(limit > 0 ? limit : std::numeric_limits<int>::max()));
    } else {
        // A select that cannot be paged runs as written and in one piece. `skip` has no effect
        // here; fetchRows asks to go on from a row only when the result is paged.
        index = prepareParsed(parsed.text, parsed.names);
        values = valuesOf(d.resultParams, parsed.names);
    }
    // Needs the values, since their lengths decide, and may return another index. That is why `p`
    // is taken only after it.
    index = widenLongTexts(index, values);
    Impl::Prepared& p = d.prepared[static_cast<size_t>(index)];
    if (p.outputs.empty())
        throw DatabaseError(QStringLiteral("Cannot open a non-select statement"));
    Connection::Impl::Call call(cd);  // blobs of the values are written first
    fb::Status s;
    fb::Ref<IMessageMetadata> inMeta(p.statement->getInputMetadata(s.get()));
    s.check();
    fb::InputMessage in = fb::bindInput(inMeta.get(), values, cd.blobContext());
    fb::Ref<IMessageMetadata> outMeta(p.statement->getOutputMetadata(s.get()));
    s.check();
    const unsigned length = outMeta->getMessageLength(s.get());
    s.check();
    ++cd.trips.execute;
    if (p.type != isc_info_sql_stmt_select)
        cd.written = true;  // a select for update locks, a procedure may write
    // Traced only while someone observes statements. The clock starts after preparing, right
    // before the open; lastRow starts at the same moment, so a cursor closed without a fetch shows
    // 0 ms.
    if (statementObserver()) {
        d.traced.emplace();
        d.traced->trace.text = p.text;
        d.traced->trace.started = d.traced->lastRow = std::chrono::steady_clock::now();
    }
    IResultSet* rs = p.statement->openCursor(s.get(), cd.transaction, in.meta.get(),
                                             in.buffer.empty() ? nullptr : in.buffer.data(), outMeta.get(), 0);
    // Without this, the next closeCursor would report a statement that was never opened.
    if (s.failed())
        d.traced.reset();
    s.check();
    // From here on closeCursor owns the cursor and the metadata; take() keeps the Ref from
    // releasing the latter at the end of this function.
    d.cursor = rs;
    d.outMeta = outMeta.take();
    d.outBuffer.assign(length, 0);
    // Copied, because the statement's entry may leave the cache while the columns are still needed
    // to read rows and build changes.
    d.columns = p.outputs;
    d.cursorStatement = p.statement;
    // Counts the rows of the result the server has passed, the skipped ones included, so that it
    // can serve as the next page's `skip`.
    d.serverRows = skip;
    cursorDone_ = false;
}

// Ends the cursor and what belongs to it, and may be called when none is open. If the server
// refuses the close, the statement's entry is erased from d.prepared, so an index or reference
// into that list must not be used after this call.
void Query::closeCursor() {
    Impl& d = *impl_;
    if (d.traced) {
        // Told before the statement can be freed; the time runs to the last
        // row the query fetched, not to this close.
        Impl::Traced done = std::move(*d.traced);
        d.traced.reset();
        done.trace.ms = std::chrono::duration<double, std::milli>(done.lastRow - done.trace.started).count();
        reportStatement(d.cursorStatement, std::move(done.trace));
    }
    bool closed = true;
    if (d.cursor) {
        Connection::Impl::Call call(*conn_.impl_);
        fb::Status s;
        // A successful close() also releases the interface; after a failed one the reference is
        // still held and has to be released by hand.
        d.cursor->close(s.get());
        if (s.failed()) {
            closed = false;
            d.cursor->release();
        }
        d.cursor = nullptr;
    }
    if (d.outMeta) {
        d.outMeta->release();
        d.outMeta = nullptr;
    }
    IStatement* const statement = d.cursorStatement;
    d.cursorStatement = nullptr;
    if (closed)
        return;
    // The server may still hold the cursor open on its statement: kept for
    // reuse, the statement would fail its next open ("Attempt to reopen an
    // open cursor"). Freed, it takes its cursor with it.
    for (auto it = d.prepared.begin(); it != d.prepared.end(); ++it) {
        if (it->statement != statement)
            continue;
        Connection::Impl::Call call(*conn_.impl_);
        fb::freeStatement(it->statement);
        d.prepared.erase(it);
        return;
    }
}

// Reads up to `limit` rows, or all that are left when it is 0 or less, and appends them to rows_.
// If a paged result has no cursor open, the next page is opened first. Returns the rows added,
// which can be 0 before the end when a whole page was held already; cursorDone_ tells the end.
int Query::fetchRows(int limit) {
    Impl& d = *impl_;
    if (cursorDone_)
        return 0;
    if (!d.cursor) {
        if (!d.paged) {
            cursorDone_ = true;
            return 0;
        }
        runCursor(d.serverRows, limit);
    }
    Connection::Impl& cd = *conn_.impl_;
    ++cd.trips.fetch;
    Connection::Impl::Call call(cd);
    fb::Status s;
    int got = 0;
    const fb::BlobContext ctx = cd.blobContext();
    std::vector<size_t> keyColumns;
    if (d.dedupe && d.keysResolved)
        for (const QString& k : d.keys)
            for (size_t i = 0; i < fields_.size(); ++i)
                if (fields_[i]->name_.compare(k, Qt::CaseInsensitive) == 0)
                    keyColumns.push_back(i);
    // Unless each key column is a field of the result, nothing is compared: matching on a part of
    // the key would drop rows that merely resemble one already shown.
    if (keyColumns.size() != static_cast<size_t>(d.keys.size()))
        keyColumns.clear();
    auto held = [&](const Row& row) {
        return !keyColumns.empty() && std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) {
                   return std::all_of(keyColumns.begin(), keyColumns.end(),
                                      [&](size_t c) { return r.values[c] == row.values[c]; });
               });
    };
    // `received` counts what the server sent and `got` what was added. The limit goes by the
    // first, because the page's statement returns no more than that: one fetch beyond it would
    // report an end and set cursorDone_ while the table still has rows.
    int received = 0;
    bool lastHeld = false;
    while (limit <= 0 || received < limit) {
        const int r = d.cursor->fetchNext(s.get(), d.outBuffer.data());
        s.check();
        cd.watchdog.heard();
        if (d.traced) {
            d.traced->lastRow = std::chrono::steady_clock::now();
            if (r == IStatus::RESULT_OK)
                ++d.traced->trace.rows;
        }
        // An end before the limit is the end of the result: of a page of 20 with 13 rows left, the
        // 14th fetch comes here. If exactly 20 were left, the page is closed as full and the next
        // one, being empty, finds the end.
        if (r != IStatus::RESULT_OK) {
            cursorDone_ = true;
            closeCursor();
            break;
        }
        Row row;
        row.values.reserve(d.columns.size());
        for (const fb::Column& c : d.columns)
            row.values.push_back(fb::readValue(d.outBuffer.data(), c, ctx));
        // Counted before the check for rows already held: the server has passed this row, whether
        // or not it is shown again.
        ++d.serverRows;
        ++received;
        if (held(row)) {
            // A row that is held already is not added, yet it may be the last of its page. The
            // next page has to start after it, and rows_.back() would name another row, so its
            // values are saved here.
            lastHeld = true;
            if (d.paged)
                d.lastServerRow = std::move(row.values);
            continue;
        }
        lastHeld = false;
        rows_.push_back(std::move(row));
        ++got;
    }
    // Where the next page by key starts.
    if (d.paged && received > 0 && !lastHeld)
        d.lastServerRow = rows_.back().values;
    // A page that came whole ends here: the rows after it are read by the
    // next page, and nothing stays open meanwhile.
    if (d.paged && d.cursor && limit > 0 && received >= limit)
        closeCursor();
    return got;
}

// Makes the Field objects for the columns of the cursor just opened. Names must be unique, since
// fields are found by name: a second ID becomes ID_1 and a third ID_2, while a real column ID_1
// that follows a renamed one becomes ID_1_1.
void Query::buildFields() {
    const std::vector<fb::Column>& cols = impl_->columns;
    std::vector<QString> names;
    names.reserve(cols.size());
    for (const fb::Column& c : cols) {
        QString n = c.alias;
        auto taken = [&](const QString& x) {
            return std::any_of(names.begin(), names.end(),
                               [&](const QString& y) { return y.compare(x, Qt::CaseInsensitive) == 0; });
        };
        if (taken(n)) {
            int k = 1;
            while (taken(c.alias + QLatin1Char('_') + QString::number(k)))
                ++k;
            n = c.alias + QLatin1Char('_') + QString::number(k);
        }
        names.push_back(n);
    }
    const std::vector<sql::CastPrecision> casts = sql::castPrecisions(sqlText());
    auto precisionOf = [&](const fb::Column& c) {
        if (storageBytes(c) == 0)
            return 0;
        for (const sql::CastPrecision& cast : casts)
            if (cast.column == c.alias)
                return cast.precision;
        return 0;
    };
    // If name, type, size, scale, storage and precision agree for each column, the present objects
    // stay, and pointers to them survive reopening or refreshing the query. A single difference
    // replaces them all.
    bool same = fields_.size() == cols.size();
    for (size_t i = 0; same && i < cols.size(); ++i) {
        const Field& f = *fields_[i];
        same = f.name_ == names[i] && f.type_ == cols[i].fieldType && f.size_ == cols[i].chars &&
               f.scale_ == -cols[i].scale && f.storageBytes_ == storageBytes(cols[i]) &&
               f.precision_ == precisionOf(cols[i]);
    }
    if (same)
        return;  // keep the objects screens may hold
    fields_.clear();
    for (size_t i = 0; i < cols.size(); ++i)
        fields_.push_back(std::unique_ptr<Field>(new Field(this, static_cast<int>(i), names[i], cols[i].fieldType,
                                                           cols[i].chars, cols[i].scale < 0 ? -cols[i].scale : 0,
                                                           storageBytes(cols[i]), precisionOf(cols[i]))));
}

// ---------------------------------------------------------------------------
// Open, close, execute, refresh

void Query::open() {
    conn_.impl_->guarded([this] { openNow(); });
}

void Query::openNow() {
    if (active())
        return;
    if (beforeOpen)
        beforeOpen();
    // The handler may have opened the query itself.
    if (active())
        return;
    // Saved after beforeOpen, so that a text or parameter set there counts for this result and its
    // later pages.
    impl_->resultText = sqlText();
    impl_->resultParams = params_;
    runCursor(0, packetSize);
    Impl& d = *impl_;
    // state_ is still Inactive here. A failure closes the cursor and drops the rows, and the query
    // remains closed, with no observer having heard of an opening.
    try {
        buildFields();
        rows_.clear();
        deleted_.clear();
        editBuffer_ = Row{};
        editRow_ = -1;
        changeCounter_ = 0;
        d.modified = false;
        // Keys follow from the result's columns, which may differ from those of the last open.
        d.keysResolved = false;
        d.dedupe = false;
        fetchRows(packetSize);
    } catch (...) {
        closeCursor();
        rows_.clear();
        throw;
    }
    // Set before anyone is told, so that observers and afterOpen find an active query positioned
    // on its first row.
    state_ = QueryState::Browse;
    updateCount();
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify([this](QueryObserver& o) { o.queryOpened(*this); });
    if (afterOpen)
        afterOpen();
    // afterOpen may have closed the query again or emptied it.
    if (active() && !rows_.empty())
        emitScroll();
}

// Drops the rows with all changes not yet applied, and calls no handler and no observer; that is
// left to the callers. The fields stay, so a Field held by a screen outlives the close.
void Query::discardResult() {
    closeCursor();
    cursorDone_ = true;
    rows_.clear();
    deleted_.clear();
    editBuffer_ = Row{};
    editRow_ = -1;
    changeCounter_ = 0;
    impl_->modified = false;
    state_ = QueryState::Inactive;
    current_ = -1;
    bof_ = eof_ = true;
}

void Query::close() {
    if (!active())
        return;
    // A handler that throws keeps the query open, as nothing has been dropped yet; one that closes
    // the query itself is met by the second check.
    if (beforeClose)
        beforeClose();
    if (!active())
        return;
    discardResult();
    notify([this](QueryObserver& o) { o.queryClosed(*this); });
    if (afterClose)
        afterClose();
}

// Closes even if a handler throws, unlike close(), where beforeClose can prevent it. The first
// error is kept, the result is dropped, observers are told, and only then is the error passed on;
// a later one from afterClose does not replace it.
void Query::closeFromConnection() {
    if (!active())
        return;
    std::exception_ptr error;
    try {
        if (beforeClose)
            beforeClose();
    } catch (...) {
        error = std::current_exception();
    }
    if (active()) {
        discardResult();
        notify([this](QueryObserver& o) { o.queryClosed(*this); });
        try {
            if (afterClose)
                afterClose();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
}

void Query::execSql() {
    // Emptied before the run, so that after a failure no value of an earlier execution is taken
    // for this one's.
    returned_.clear();
    conn_.impl_->guarded([this] {
        const int index = prepareCurrentText();
        Impl::Prepared& p = impl_->prepared[static_cast<size_t>(index)];
        const std::vector<QVariant> out = conn_.impl_->execute(p.statement, paramValues(p.names), p.text);
        // Each output is stored under its alias, which is the name returnedValue looks for.
        for (size_t i = 0; i < out.size() && i < p.outputs.size(); ++i)
            returned_.emplace_back(p.outputs[i].alias, out[i]);
    });
}

QVariant Query::returnedValue(const QString& name) const {
    for (const auto& [output, value] : returned_)
        if (output.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void Query::refresh() {
    conn_.impl_->guarded([this] { refreshNow(); });
}

// Runs the select again with the present text and parameters and stays at the same row number, not
// at the same record. A row being edited is posted or cancelled first; changes not yet applied go
// with the old rows.
void Query::refreshNow() {
    checkActive();
    checkBrowseMode();
    const int oldPos = current_;
    const size_t oldCount = rows_.size();
    closeCursor();
    cursorDone_ = true;
    // As many rows as were shown, in one page.
    const int want = packetSize > 0 ? std::max(static_cast<int>(oldCount), packetSize) : 0;
    impl_->resultText = sqlText();
    impl_->resultParams = params_;
    // Outside the try: if the select cannot be opened, the rows shown stay as they were, but with
    // cursorDone_ set no further ones are fetched.
    runCursor(0, want);
    try {
        buildFields();
        rows_.clear();
        deleted_.clear();
        changeCounter_ = 0;
        impl_->keysResolved = false;
        impl_->dedupe = false;
        fetchRows(want);
    } catch (...) {
        // The old rows are gone by now, so the query stays active with an empty result, and
        // observers are told before the error goes on.
        closeCursor();
        cursorDone_ = true;
        rows_.clear();
        updateCount();
        current_ = -1;
        bof_ = eof_ = true;
        notify([this](QueryObserver& o) { o.rowsChanged(*this); });
        throw;
    }
    updateCount();
    // If the query stood on row 7 and 5 rows came back, it now stands on row 4; if it had no
    // current row and rows came, on row 0.
    const int newPos = rows_.empty() ? -1 : std::clamp(oldPos, 0, static_cast<int>(rows_.size()) - 1);
    current_ = newPos;
    bof_ = rows_.empty();
    eof_ = rows_.empty();
    notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    notify([this](QueryObserver& o) { o.currentRowChanged(*this, current_); });
    if (newPos != oldPos && newPos >= 0)
        emitScroll();
}

// ---------------------------------------------------------------------------
// Navigation

void Query::checkActive() const {
    if (!active())
        throw DatabaseError(QStringLiteral("Operation cannot be performed on an inactive dataset"));
}

// Ends an edit before the query moves or reloads: posted if a field was set, cancelled otherwise.
// An inserted row that nothing was entered in therefore vanishes when the clerk moves on.
void Query::checkBrowseMode() {
    if (state_ == QueryState::Edit || state_ == QueryState::Insert) {
        if (impl_->modified)
            post();
        else
            cancel();
    }
}

void Query::updateCount() {
    int n = static_cast<int>(rows_.size());
    // A row being inserted already has a place in rows_, but it does not count as a record until
    // it is posted.
    if (state_ == QueryState::Insert)
        --n;
    recordCount_ = std::max(n, 0);
}

void Query::emitScroll() {
    if (afterScroll && active())
        afterScroll();
}

void Query::setCurrent(int row, bool scrollEvent) {
    if (row == current_)
        return;
    current_ = row;
    notify([this, row](QueryObserver& o) { o.currentRowChanged(*this, row); });
    if (scrollEvent)
        emitScroll();
}

bool Query::fetchPacket() { return fetchMore(packetSize); }

// Reads another page and returns whether rows were added; 0 reads all the rest. Where pages are
// read by position, their length grows with the rows read: from a packet of 50 with 50 read come
// pages of 50, 100, 200 and 400, then 500 each. A larger packet is not cut down to that bound.
// Pages by key skip nothing, so they keep the length asked for.
bool Query::fetchMore(int limit) {
    if (!active() || cursorDone_)
        return false;
    // A clerk who scrolls on through a long list gets pages as long as
    // what came before them (up to a bound): a far row is reached in a few
    // statements, each of which reads the rows it skips again.
    if (limit > 0 && impl_->paged && !impl_->cursor && !impl_->keyset)
        limit = static_cast<int>(std::max<std::int64_t>(limit, std::min<std::int64_t>(impl_->serverRows, kLargestPage)));
    const int got = conn_.impl_->guarded([this, limit] {
        int added = 0;
        // An empty round does not mean the end. Each page moves serverRows on by the rows
        // received, so the loop arrives at new rows or at the end.
        do {
            added = fetchRows(limit);  // a page of rows held already adds none
        } while (added == 0 && !cursorDone_);
        return added;
    });
    if (got > 0) {
        updateCount();
        notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    }
    return got > 0;
}

// The first call reads up to the end; the one after it finds cursorDone_ set and ends the loop.
void Query::fetchRest() {
    while (fetchMore(0)) {
    }
}

// Raises the scroll event even if the first row was current already, which setCurrent would not
// do; last() does the same for the last row.
void Query::first() {
    checkActive();
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = true;
    eof_ = false;
    if (current_ != 0) {
        current_ = 0;
        notify([this](QueryObserver& o) { o.currentRowChanged(*this, 0); });
    }
    emitScroll();
}

void Query::last() {
    checkActive();
    checkBrowseMode();
    // The last row is known only when all rows are here, so this reads the whole rest of the
    // result.
    fetchRest();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    const int lastRow = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = false;
    if (current_ != lastRow) {
        current_ = lastRow;
        notify([this, lastRow](QueryObserver& o) { o.currentRowChanged(*this, lastRow); });
    }
    emitScroll();
}

void Query::next() {
    checkActive();
    checkBrowseMode();
    // Only at the last row held is more fetched, which lets a plain loop over next() run through a
    // result of any length.
    if (current_ + 1 >= static_cast<int>(rows_.size()) && !cursorDone_)
        fetchPacket();
    if (current_ + 1 < static_cast<int>(rows_.size())) {
        bof_ = eof_ = false;
        setCurrent(current_ + 1);
    } else {
        // Set by the attempt to go past the last row, not by reaching it. A loop that runs until
        // the end therefore still handles the last row.
        eof_ = true;
    }
}

void Query::prior() {
    checkActive();
    checkBrowseMode();
    if (current_ > 0) {
        bof_ = eof_ = false;
        setCurrent(current_ - 1);
    } else {
        bof_ = true;
    }
}

void Query::moveTo(int row) {
    checkActive();
    checkBrowseMode();
    if (row >= static_cast<int>(rows_.size()) && !cursorDone_) {
        // The packets up to it, in one page.
        const int missing = row - static_cast<int>(rows_.size()) + 1;
        fetchMore(packetSize > 0 ? (missing + packetSize - 1) / packetSize * packetSize : 0);
    }
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    // A target outside the result goes to the nearest row, and bof_ or eof_ tells that it lay
    // outside: asked for row 500 of 150, the query stands on row 149 with eof_ set.
    const int target = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    bof_ = row < 0;
    eof_ = row >= static_cast<int>(rows_.size());
    setCurrent(target);
}

// ---------------------------------------------------------------------------
// Fields

void Query::setDisplayLabel(const QString& column, const QString& label) {
    // Labels are kept by column name and not in the Field, so they can be set before the query is
    // open and outlast a rebuilding of the fields.
    for (auto& [name, shown] : displayLabels_)
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            shown = label;
            return;
        }
    displayLabels_.emplace_back(column, label);
}

QString Query::displayLabel(const QString& column) const {
    for (const auto& [name, shown] : displayLabels_)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return shown;
    return column;
}

Field& Query::fieldByName(const QString& name) {
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field not found : \"%1\"").arg(name));
}

// Names are compared without regard to case. The pointer lasts until buildFields replaces the
// fields, which happens when a result of another shape is opened. Gives null when there is no such
// field, where fieldByName throws.
Field* Query::findField(const QString& name) {
    for (auto& f : fields_)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// The row being edited is read from the edit buffer, so screens show what has been entered before
// it is posted; any other row comes from rows_. The reference is good only until the rows or the
// buffer change.
const QVariant& Query::cellValue(int row, int col) const {
    if (row < 0 || col < 0)
        return kNull;
    const Row* r = nullptr;
    if (row == editRow_ && (state_ == QueryState::Edit || state_ == QueryState::Insert))
        r = &editBuffer_;
    else if (row < static_cast<int>(rows_.size()))
        r = &rows_[static_cast<size_t>(row)];
    if (!r || col >= static_cast<int>(r->values.size()))
        return kNull;
    return r->values[static_cast<size_t>(col)];
}

QVariant Query::currentValue(int col) const {
    if (!active())
        return QVariant();
    return cellValue(current_, col);
}

QVariant Query::originalValue(int col) const {
    const Row* r = nullptr;
    if (current_ == editRow_ && (state_ == QueryState::Edit || state_ == QueryState::Insert))
        r = &editBuffer_;
    else if (current_ >= 0 && current_ < static_cast<int>(rows_.size()))
        r = &rows_[static_cast<size_t>(current_)];
    if (!r || col < 0 || col >= static_cast<int>(r->read().size()))
        return {};
    return r->read()[static_cast<size_t>(col)];
}

QVariant Query::rowValue(int row, int col) const {
    const QVariant& v = cellValue(row, col);
    // Values that fb counts as null are turned into an empty QVariant, so that callers have one
    // form of null to test for.
    return fb::isNullValue(v) ? QVariant() : v;
}

QString Query::rowText(int row, int col) const { return fb::valueToText(cellValue(row, col)); }

// Writes to the edit buffer alone: the row itself changes in post(), and cancel() has only the
// buffer to drop. Setting a field marks the row as modified even if the value is the same; a
// column outside the row is passed over in silence.
void Query::setFieldValue(int col, const QVariant& v) {
    if (state_ != QueryState::Edit && state_ != QueryState::Insert)
        throw DatabaseError(
            QStringLiteral("Operation not allowed, dataset \"%1\" is not in an edit or insert state.").arg(name_));
    if (col < 0 || col >= static_cast<int>(editBuffer_.values.size()))
        return;
    editBuffer_.values[static_cast<size_t>(col)] = v;
    impl_->modified = true;
    const int row = editRow_;
    notify([this, row](QueryObserver& o) { o.rowDataChanged(*this, row); });
}

// ---------------------------------------------------------------------------
// Editing

void Query::ensureWritable(const char* op) const {
    (void)op;
    if (readOnly)
        throw DatabaseError(QStringLiteral("Dataset is read-only."));
}

// Copies the current row to the edit buffer. In an empty result there is nothing to edit, so a new
// row is begun instead.
void Query::edit() {
    checkActive();
    if (state_ == QueryState::Edit || state_ == QueryState::Insert)
        return;
    ensureWritable("edit");
    if (rows_.empty()) {
        append();
        return;
    }
    editRow_ = current_;
    editBuffer_ = rows_[static_cast<size_t>(current_)];
    // A row changed earlier and not yet applied already has its original, which must stay: with
    // QTY read as 5, posted as 6 and now edited to 7, the update still has to compare with 5, the
    // value the server holds.
    if (editBuffer_.original.empty())
        editBuffer_.original = editBuffer_.values;  // what the clerk was shown, while the values change
    impl_->modified = false;
    state_ = QueryState::Edit;
    notify([this](QueryObserver& o) { o.stateChanged(*this); });
}

// Puts an empty row into rows_ at `position`, from 0 to the number of rows, and edits it there. It
// has no change order until it is posted, so updatesPending does not count it. cancel() removes it
// and goes back to the row noted in beforeInsertRow.
void Query::beginInsert(int position) {
    impl_->beforeInsertRow = current_;
    Row r;
    r.values.assign(fields_.size(), QVariant());
    r.original = r.values;
    r.status = Row::Status::Inserted;
    rows_.insert(rows_.begin() + position, r);
    editBuffer_ = r;
    editRow_ = position;
    impl_->modified = false;
    // Before updateCount, which leaves the new row out of the count only in this state.
    state_ = QueryState::Insert;
    current_ = position;
    updateCount();
    notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    notify([this, position](QueryObserver& o) { o.currentRowChanged(*this, position); });
    notify([this](QueryObserver& o) { o.stateChanged(*this); });
    if (afterInsert)
        afterInsert();
    emitScroll();
}

void Query::insert() {
    checkActive();
    checkBrowseMode();
    ensureWritable("insert");
    bof_ = eof_ = false;
    beginInsert(current_ < 0 ? 0 : current_);
}

void Query::append() {
    checkActive();
    checkBrowseMode();
    ensureWritable("append");
    // The new row has to stand after the whole result. Fetched later, the remaining rows would be
    // appended behind it.
    fetchRest();
    bof_ = false;
    eof_ = true;
    beginInsert(static_cast<int>(rows_.size()));
}

// Moves the edit buffer into the row and enters it in the change list. Nothing goes to the server
// before applyUpdates.
void Query::post() {
    checkActive();
    if (state_ != QueryState::Edit && state_ != QueryState::Insert)
        return;
    const int row = editRow_;
    Row& r = rows_[static_cast<size_t>(row)];
    // The first original is kept over several edits, since it is what the database still holds.
    if (r.original.empty())
        r.original = std::move(editBuffer_.original);
    r.values = std::move(editBuffer_.values);
    if (state_ == QueryState::Insert) {
        r.status = Row::Status::Inserted;
        r.changeOrder = ++changeCounter_;
    } else if (r.status == Row::Status::Unchanged) {
        r.status = Row::Status::Modified;
        r.changeOrder = ++changeCounter_;
    }
    // State and buffer are settled before anyone is told, so that observers read the posted row
    // and not the buffer.
    state_ = QueryState::Browse;
    editRow_ = -1;
    editBuffer_ = Row{};
    impl_->modified = false;
    updateCount();
    notify([this, row](QueryObserver& o) { o.rowDataChanged(*this, row); });
    notify([this](QueryObserver& o) { o.stateChanged(*this); });
    if (afterPost)
        afterPost();
}

// Ends an edit without keeping it. For an existing row the buffer is enough to drop, as rows_ was
// not touched; an inserted row is taken out of the list, and the query returns to where it stood
// before.
void Query::cancel() {
    if (state_ == QueryState::Edit) {
        const int row = editRow_;
        state_ = QueryState::Browse;
        editRow_ = -1;
        editBuffer_ = Row{};
        impl_->modified = false;
        notify([this, row](QueryObserver& o) { o.rowDataChanged(*this, row); });
        notify([this](QueryObserver& o) { o.stateChanged(*this); });
        return;
    }
    if (state_ != QueryState::Insert)
        return;
    rows_.erase(rows_.begin() + editRow_);
    state_ = QueryState::Browse;
    editRow_ = -1;
    editBuffer_ = Row{};
    impl_->modified = false;
    updateCount();
    int back = impl_->beforeInsertRow;
    if (rows_.empty())
        back = -1;
    else
        back = std::clamp(back, 0, static_cast<int>(rows_.size()) - 1);
    current_ = back;
    bof_ = eof_ = rows_.empty();
    notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    notify([this, back](QueryObserver& o) { o.currentRowChanged(*this, back); });
    notify([this](QueryObserver& o) { o.stateChanged(*this); });
    if (back >= 0)
        emitScroll();
}

void Query::deleteRow() {
    checkActive();
    // A row not yet posted exists only here, so deleting it is the same as cancelling it.
    if (state_ == QueryState::Insert) {
        cancel();
        return;
    }
    ensureWritable("delete");
    if (state_ == QueryState::Edit)
        cancel();
    if (rows_.empty() || current_ < 0)
        throw DatabaseError(QStringLiteral("Operation cannot be performed on an empty dataset"));
    const int row = current_;
    Row& r = rows_[static_cast<size_t>(row)];
    // A row the database does not have yet is just removed, along with its insert. Any other is
    // remembered with the values read from the server, which the delete statement needs, and with
    // its position, for cancelUpdates.
    if (r.status != Row::Status::Inserted)
        deleted_.push_back(Deleted{std::move(r.original.empty() ? r.values : r.original), ++changeCounter_, row});
    rows_.erase(rows_.begin() + row);
    updateCount();
    current_ = rows_.empty() ? -1 : std::min(row, static_cast<int>(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    const int cur = current_;
    notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    notify([this, cur](QueryObserver& o) { o.currentRowChanged(*this, cur); });
    if (cur >= 0)
        emitScroll();
}

bool Query::updatesPending() const {
    if (!deleted_.empty())
        return true;
    // A row being inserted has no change order until it is posted.
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row& r) { return r.status != Row::Status::Unchanged && r.changeOrder > 0; });
}

// Takes back all that was not applied: inserted rows go, changed rows get their original values
// again, and deleted rows return. The server is not asked.
void Query::cancelUpdates() {
    if (!active())
        return;
    if (state_ == QueryState::Edit || state_ == QueryState::Insert)
        cancel();
    std::vector<Row> kept;
    kept.reserve(rows_.size() + deleted_.size());
    for (Row& r : rows_) {
        if (r.status == Row::Status::Inserted)
            continue;
        if (!r.original.empty())
            r.values = std::move(r.original);
        r.original = {};
        r.status = Row::Status::Unchanged;
        r.changeOrder = 0;
        kept.push_back(std::move(r));
    }
    // Deleted rows come back where they were, latest deletion last undone.
    std::vector<Deleted> dels = std::move(deleted_);
    deleted_.clear();
    // The latest deletion is undone first, because each position was noted in the list as it stood
    // then. From A B C, deleting B and then C notes position 1 both times; undone backwards, C
    // goes to 1, then B goes to 1 before it, giving A B C.
    std::sort(dels.begin(), dels.end(),
              [](const Deleted& a, const Deleted& b) { return a.changeOrder > b.changeOrder; });
    for (Deleted& del : dels) {
        Row r;
        r.values = std::move(del.original);
        const auto pos = static_cast<size_t>(std::clamp(del.position, 0, static_cast<int>(kept.size())));
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(pos), std::move(r));
    }
    rows_ = std::move(kept);
    changeCounter_ = 0;
    updateCount();
    if (rows_.empty())
        current_ = -1;
    else
        current_ = std::clamp(current_, 0, static_cast<int>(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    const int cur = current_;
    notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    notify([this, cur](QueryObserver& o) { o.currentRowChanged(*this, cur); });
}

// ---------------------------------------------------------------------------
// Applying the change list

void Query::resolveKeys() {
    Impl& d = *impl_;
    if (d.keysResolved)
        return;
    d.keys.clear();
    d.keysTable.clear();
    QSet<QString> relations;
    for (const fb::Column& c : d.columns)
        if (!c.relation.isEmpty())
            relations.insert(c.relation);
    if (relations.size() == 1)
        d.keysTable = *relations.begin();
    if (!keyField.trimmed().isEmpty()) {
        for (const QString& k : keyField.split(QLatin1Char(','), Qt::SkipEmptyParts))
            d.keys << k.trimmed();
    } else if (!d.keysTable.isEmpty()) {
        d.keys = conn_.impl_->primaryKeyOf(d.keysTable);
    }
    d.keysResolved = true;
}

namespace {
// Passed as plain ints within this file. It shares its name with the ChangeKind of namespace data,
// which journalChange therefore writes in full.
enum ChangeKind { kInsert = 0, kUpdate = 1, kDelete = 2 };
} // namespace

// Sends one change, by the statement the screen gave for its kind or else by one made from the
// columns, and then journals it. `row` is null for a deletion, whose row has left rows_ already;
// `original` holds the values read. It throws when the server refuses the change, and leaves the
// row's status to the caller.
void Query::applyChange(int kind, Row* row, const std::vector<QVariant>& original) {
    Impl& d = *impl_;
    Connection::Impl& cd = *conn_.impl_;
    resolveKeys();

    Row target;  // what parameters read for a deletion
    if (kind == kDelete) {
        target.values = original;
    }
    const Row& source = kind == kDelete ? target : *row;

    auto fieldIndex = [this](const QString& name) -> int {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i]->name_.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };

    QString text;
    std::vector<QVariant> values;
    const QString& given = kind == kInsert ? insertSql : kind == kUpdate ? updateSql : deleteSql;
    if (!given.trimmed().isEmpty()) {
        text = given;
        if (kind == kInsert && !sql::hasReturning(text)) {
            // Ask for the key the database gives the new row.
            const QString table = sql::insertTable(text);
            // The key is that of the table the insert writes, which need not be the one the select
            // reads. It is asked for only if each of its columns is a field of the result, for
            // otherwise the value would have nowhere to go.
            QStringList keys;
            if (!keyField.trimmed().isEmpty())
                keys = d.keys;
            else if (!table.isEmpty())
                keys = table == d.keysTable ? d.keys : cd.primaryKeyOf(table);
            if (std::all_of(keys.begin(), keys.end(), [&](const QString& k) { return fieldIndex(k) >= 0; }))
                text = sql::withReturning(text, keys, keyField.trimmed().isEmpty());
        }
        const int index = prepareText(text);
        values = rowParamValues(d.prepared[static_cast<size_t>(index)].names, source);
    } else {
        if (d.keysTable.isEmpty())
            throw DatabaseError(QStringLiteral(
                "Cannot apply updates of \"%1\": no statement given and the select does not read exactly one table")
                                    .arg(name_));
        // Only columns read straight from the table can be written back; computed ones and those
        // of no table are left out.
        std::vector<sql::ChangeColumn> columns;
        for (size_t i = 0; i < d.columns.size(); ++i)
            if (d.columns[i].relation == d.keysTable && !d.columns[i].field.isEmpty())
                columns.push_back({d.columns[i].field, d.columns[i].fieldType == FieldType::Blob, source.values[i],
                                   source.read()[i]});
        const sql::ChangeStatement st =
            kind == kInsert   ? sql::insertStatement(d.keysTable, columns, d.keys)
            : kind == kUpdate ? sql::updateStatement(d.keysTable, columns, d.keys, updateMode)
                              : sql::deleteStatement(d.keysTable, columns, d.keys, updateMode);
        // Returns before the journal as well, so that an update with nothing to write leaves no
        // row there.
        if (st.text.isEmpty())
            return;  // an update that changes nothing
        text = st.text;
        values = st.values;
    }

    // For a given statement this finds the entry prepared above; a generated one is prepared here.
    // Its text depends on the columns it writes, so changes to the same columns can share a
    // statement.
    const int index = prepareText(text);
    Impl::Prepared& p = d.prepared[static_cast<size_t>(index)];
    const std::vector<QVariant> out = cd.execute(p.statement, values, p.text);
    // A change guarded by the values read that matched no row would
    // otherwise pass for written.
    if (kind != kInsert && given.trimmed().isEmpty() && updateMode == UpdateMode::WhereChanged &&
        cd.affectedRecords(p.statement) == 0)
        throw RowChangedElsewhere();
    if (kind == kInsert && row) {
        // RETURNING values land in the fields of the same name, so that a
        // following update finds the row.
        for (size_t i = 0; i < out.size() && i < p.outputs.size(); ++i) {
            int f = fieldIndex(p.outputs[i].alias);
            if (f < 0)
                f = fieldIndex(p.outputs[i].field);
            if (f < 0)
                continue;
            row->values[static_cast<size_t>(f)] = out[i];
        }
    }
    // Comes after the returned values are in the row, so that the journal's entry can name the key
    // the database gave.
    if (journalEntry)
        journalChange(kind, row, original);
}

// Gives the screen's journalEntry a look at the change through two lookups by column name, current
// values and values read. An insert has no values read and a deletion no current ones, so those
// answer null, as an unknown name does. The lookups point into the row and are good only during
// the call. If no entry comes back, nothing is journaled.
void Query::journalChange(int kind, const Row* row, const std::vector<QVariant>& original) {
    auto column = [this](const std::vector<QVariant>* values) {
        return [this, values](const QString& name) -> QVariant {
            if (!values)
                return {};
            for (size_t i = 0; i < fields_.size() && i < values->size(); ++i)
                if (fields_[i]->name_.compare(name, Qt::CaseInsensitive) == 0)
                    return (*values)[i];
            return {};
        };
    };
    const RowChange change{kind == kInsert ? data::ChangeKind::Insert : kind == kUpdate ? data::ChangeKind::Update : data::ChangeKind::Delete,
                           column(kind == kDelete || !row ? nullptr : &row->values),
                           column(kind == kInsert ? nullptr : &original)};
    if (const std::optional<JournalEntry> entry = journalEntry(change))
        Journal(conn_).write(*entry);
}

void Query::applyUpdates() {
    conn_.impl_->guarded([this] { applyUpdatesNow(); });
}

void Query::applyUpdatesNow() {
    if (!active())
        return;
    // Posted even if no field was set, so that an insert still open goes out with the rest.
    if (state_ == QueryState::Edit || state_ == QueryState::Insert)
        post();
    struct Change {
        std::uint64_t order;
        int kind;
        size_t index;
    };
    // `index` points into deleted_ for a deletion and into rows_ otherwise. Neither list may
    // change its length while the changes are sent; this is why sent deletions are only marked and
    // taken out at the end.
    std::vector<Change> changes;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (r.status == Row::Status::Inserted)
            changes.push_back({r.changeOrder, kInsert, i});
        else if (r.status == Row::Status::Modified)
            changes.push_back({r.changeOrder, kUpdate, i});
    }
    for (size_t i = 0; i < deleted_.size(); ++i)
        changes.push_back({deleted_[i].changeOrder, kDelete, i});
    if (changes.empty())
        return;
    // Sent in the order they were made: a row deleted and then entered again with the same key
    // would otherwise meet its own old record.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.order < b.order; });
    conn_.impl_->ensureTransaction();

    std::vector<bool> deletionSent(deleted_.size(), false);
    // Takes the sent deletions off the list. It also has to run after a failure, before
    // cancelUpdates, which would otherwise bring back rows the server has already deleted.
    auto finish = [&] {
        std::vector<Deleted> left;
        for (size_t i = 0; i < deleted_.size(); ++i)
            if (!deletionSent[i])
                left.push_back(std::move(deleted_[i]));
        deleted_ = std::move(left);
        notify([this](QueryObserver& o) { o.rowsChanged(*this); });
    };
    try {
        for (const Change& c : changes) {
            if (c.kind == kDelete) {
                applyChange(kDelete, nullptr, deleted_[c.index].original);
                deletionSent[c.index] = true;
                // It was among the rows read: the next page starts a row sooner.
                if (impl_->serverRows > 0)
                    --impl_->serverRows;
                // If the deleted row was one entered here, and not among those read, starting
                // sooner brings a row that is already shown; from now on fetchRows compares keys
                // and leaves such rows out.
                impl_->dedupe = true;
                continue;
            }
            if (c.kind == kInsert)
                impl_->dedupe = true;
            Row& r = rows_[c.index];
            applyChange(c.kind, &r, r.read());
            // The row becomes clean only after the server took the change; its present values now
            // count as the values read.
            r.original = {};
            r.status = Row::Status::Unchanged;
            r.changeOrder = 0;
            const int row = static_cast<int>(c.index);
            notify([this, row](QueryObserver& o) { o.rowDataChanged(*this, row); });
        }
    } catch (...) {
        finish();
        // What the server refused, and whatever waited behind it, is dropped:
        // left queued, it would go out again first with the next apply,
        // storing a one-off refusal twice and blocking every later change
        // behind a lasting one, while the rows showed what the database
        // does not hold. What went through before it stays sent.
        cancelUpdates();
        throw;
    }
    finish();
    changeCounter_ = 0;
}

// ---------------------------------------------------------------------------
// Data-aware controls

void Query::disableControls() { ++disableCount_; }

// Calls may be nested, and only the one that brings the count back to 0 tells the observers; one
// too many is ignored. What happened in between was not passed on, so controlsEnabled is their
// sign to read everything again.
void Query::enableControls() {
    if (disableCount_ == 0)
        return;
    if (--disableCount_ == 0) {
        scrollPending_ = false;
        notify([this](QueryObserver& o) { o.controlsEnabled(*this); });
    }
}

// The link is kept on both sides, so that whichever of the two is destroyed first can take itself
// out of the other's list. Adding an observer twice has no further effect.
void Query::addObserver(QueryObserver* o) {
    if (!o || std::find(observers_.begin(), observers_.end(), o) != observers_.end())
        return;
    observers_.push_back(o);
    o->observed_.push_back(this);
}

void Query::removeObserver(QueryObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
    if (o) {
        auto& seen = o->observed_;
        seen.erase(std::remove(seen.begin(), seen.end(), this), seen.end());
    }
}

// Calls `f` for each observer, or for none while controls are disabled. A handler may add or
// remove observers, so the loop runs over a copy and checks before each call that the observer is
// still registered; one destroyed by an earlier handler is not called.
void Query::notify(const std::function<void(QueryObserver&)>& f) {
    if (disableCount_ > 0) {
        scrollPending_ = true;
        return;
    }
    const std::vector<QueryObserver*> snapshot = observers_;
    for (QueryObserver* o : snapshot)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            f(*o);
}

QueryObserver::~QueryObserver() {
    // A copy, because removeObserver erases from observed_ while the loop runs.
    const std::vector<Query*> seen = observed_;
    for (Query* q : seen)
        q->removeObserver(this);
}

} // namespace data
