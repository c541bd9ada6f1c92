#pragma once

// The data layer: one connection, its one transaction, and query objects that
// screens own. It speaks to Firebird through the client library's object
// interface and knows nothing of widgets; data-aware controls follow a query
// through QueryObserver.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "base/Errors.h"

namespace data {

// A failure reported by the server or the client library; the text is the
// server's message (status vector formatted by the client library).
class DatabaseError : public tk::AppError {
public:
    explicit DatabaseError(const QString& message, int sqlCode = 0, long gdsCode = 0, bool connectionLost = false)
        : tk::AppError(message), sqlCode_(sqlCode), gdsCode_(gdsCode), connectionLost_(connectionLost) {}
    int sqlCode() const noexcept { return sqlCode_; }
    long gdsCode() const noexcept { return gdsCode_; }
    // The connection to the server is gone (a network error, a shutdown of
    // the database or of the connection, a server that stopped answering):
    // nothing more can be done on the attachment the call used.
    bool connectionLost() const noexcept { return connectionLost_; }

private:
    int sqlCode_;
    long gdsCode_;
    bool connectionLost_;
};

// A change that a query writes guarded by the values it read
// (UpdateMode::WhereChanged) found no such row: another writer changed or
// removed it since. Nothing was written.
class RowChangedElsewhere : public DatabaseError {
public:
    RowChangedElsewhere() : DatabaseError(text()) {}
    // What the clerk reads, here and wherever a screen finds the same.
    static QString text() { return QStringLiteral("Bu kayıt başka bir kullanıcı tarafından değiştirilmiş.."); }
};

// Round trips to the server, counted by kind so that benchmarks can report
// them. A fetch is one packet of rows, however many rows it brings.
// `start` counts transaction starts; `commit` counts commits, commit
// retainings and rollbacks; `execute` counts statement executions (cursor
// opens included) and blob writes; `fetch` counts packets and blob reads.
struct RoundTrips {
    std::uint64_t attach = 0;
    std::uint64_t start = 0;
    std::uint64_t prepare = 0;
    std::uint64_t execute = 0;
    std::uint64_t fetch = 0;
    std::uint64_t commit = 0;
    std::uint64_t detach = 0;
    std::uint64_t total() const { return attach + start + prepare + execute + fetch + commit + detach; }
};

class Connection;
class Query;

// A row of the terminal's journal (data/Journal.h): what one write of the
// terminal did, in the clerk's words.
struct JournalEntry {
    QString key = {};     // the operation key (Journal::newKey), made before the write is sent
    QString action = {};  // "satış satırı eklendi", "fiyat değişti", ...
    // What it touched; null where none.
    QVariant saleId = {};
    QVariant purchaseId = {};
    QVariant lineId = {};
    QVariant productId = {};
    QVariant firmId = {};
    QString change = {};  // what changed, old → new, in the screens' formats
};

enum class ChangeKind { Insert, Update, Delete };

// One row change a query sent with its cached updates, for the journal:
// a column's value as sent (null for a deletion; an insert's key as the
// database gave it) and as read from the server (null for an insert).
struct RowChange {
    ChangeKind kind;
    std::function<QVariant(const QString& column)> now;
    std::function<QVariant(const QString& column)> before;
};

// One statement as the server ran it, for a benchmark that follows the
// screens' own statements on a big store.
struct StatementTrace {
    QString text;  // as sent to the server, values as ? placeholders
    QString plan;  // the optimizer's plan, as isql shows it; empty when the server gives none
    double ms = 0;  // from the execute to the last row fetched
    int rows = 0;  // rows fetched (0 for a statement without a cursor)
    // When it was executed: a cursor left open is only reported at its
    // close, perhaps well after the work that ran it.
    std::chrono::steady_clock::time_point started;
};

// Reports every statement any connection runs, once it is done: a cursor
// when it is closed (at its last row, or when its query closes), any other
// statement after its execute. Off (empty) by default, and then nothing is
// timed or asked; while on, each report costs a request for the plan, a
// round trip on a remote server, made after the time is taken. For one
// thread: the observer is called on the thread that ran the statement.
void setStatementObserver(std::function<void(const StatementTrace&)> observer);

// The Firebird client library takes SIGINT and SIGTERM for itself at its
// first call, before or after the program's own handlers, and answers them by
// shutting its engine and every attachment down under the program, which goes
// on running. From this call on it leaves them be on such a signal and calls
// `stopAsked` instead, on a thread of its own: a program that is told to stop
// closes its work itself. `stopAsked` may do only what is safe on any thread
// and at any moment (write to a pipe). False when the library refused (out
// of memory): it then keeps its own way.
bool handOverStopSignals(void (*stopAsked)());

enum class FieldType { Integer, Float, Text, Date, Time, Timestamp, Boolean, Blob };

// One result column of a query, bound to the query's current row.
class Field {
public:
    const QString& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    int size() const { return size_; } // characters for text columns
    int scale() const { return scale_; } // decimals of a NUMERIC/DECIMAL column (2 for numeric(10,2))
    // What the clerk calls the column, for messages about a value typed into
    // it: the query's display label for it, else the column's name.
    QString displayLabel() const;

    bool isNull() const;
    QVariant value() const;            // null QVariant for null
    // The value as read from the server, before any change of this terminal
    // not yet sent: what the clerk was shown, for a write guarded by it.
    QVariant shownValue() const;
    void setValue(const QVariant& v);  // stored as is after coercion to the column's type
    void clear();                      // make null

    // Null reads as "" / 0 / 0.0 / null date.
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    double asCurrency() const;         // rounded to 4 decimals, halves to even
    QDate asDate() const;

    // Writing needs the query in editing or inserting state. A text written
    // into a numeric or date column converts with the device's regional
    // settings; an empty text makes it null (blanks are no empty text); a
    // text that does not convert, or a number the column cannot hold,
    // raises tk::ConversionError ("\"%s\" is not a valid integer" / "... float")
    // and the field keeps its value. A text longer than its text column is
    // refused the same way ("<label> en fazla <n> karakter olabilir..")
    // rather than stored cut short.
    void setAsString(const QString& text);
    void setAsInteger(qint64 v);
    void setAsFloat(double v);
    void setAsDate(const QDate& v);

private:
    friend class Query;
    Field(Query* q, int index, QString name, FieldType type, int size, int scale, int storageBytes, int precision)
        : query_(q), index_(index), name_(std::move(name)), type_(type), size_(size), scale_(scale),
          storageBytes_(storageBytes), precision_(precision) {}
    // Whether a whole number, or a value of the column's decimals, fits the
    // column's storage (a numeric column keeps value times 10^scale) and,
    // where the select declares it, its precision.
    bool fitsStorage(qint64 v) const;
    bool fitsStorage(double v) const;
    Query* query_;
    int index_;
    QString name_;
    FieldType type_;
    int size_;
    int scale_;
    int storageBytes_;  // 2, 4 or 8 for an exact numeric column; 0 otherwise
    int precision_;     // digits a cast of the select declares; 0 when none does
};

// A bound value of a select or statement, written in the SQL text as :NAME.
class Param {
public:
    const QString& name() const { return name_; }
    void setValue(const QVariant& v) { value_ = v; }
    void setAsString(const QString& v) { value_ = v; }
    void setAsInteger(qint64 v) { value_ = v; }
    void setAsFloat(double v) { value_ = v; }
    void setAsDate(const QDate& v) { value_ = v; }
    void clear() { value_ = QVariant(); }
    const QVariant& value() const { return value_; }

private:
    friend class Query;
    explicit Param(QString n) : name_(std::move(n)) {}
    QString name_;
    QVariant value_;
};

// What data-aware controls (grids, data labels) listen to. The data layer
// calls these; it never calls a widget itself. An observer detaches itself
// from every query it observes when it is destroyed, and a query that is
// destroyed first tells it (queryDestroyed) and forgets it: neither side
// needs to outlive the other.
class QueryObserver {
public:
    QueryObserver() = default;
    QueryObserver(const QueryObserver&) {}
    QueryObserver& operator=(const QueryObserver&) { return *this; }
    virtual ~QueryObserver();
    virtual void queryOpened(Query&) {}
    virtual void queryClosed(Query&) {}
    // Rows were fetched, inserted or deleted, or the result was replaced.
    virtual void rowsChanged(Query&) {}
    // A value of row `row` changed (edit, post, apply).
    virtual void rowDataChanged(Query&, int /*row*/) {}
    virtual void currentRowChanged(Query&, int /*row*/) {}
    virtual void stateChanged(Query&) {}
    // Controls were enabled again after DisableControls: show everything anew.
    virtual void controlsEnabled(Query&) {}
    // The query is being destroyed; it no longer knows this observer, and
    // removeObserver must not be called on it afterwards.
    virtual void queryDestroyed(Query&) {}

private:
    friend class Query;
    std::vector<Query*> observed_;
};

// The connection's one transaction. It starts by itself when a query opens or
// a statement runs.
class Transaction {
public:
    bool inTransaction() const;
    // Whether a statement that may have written (anything but a plain
    // select) has run since the transaction started or was last committed:
    // whether a commit would keep anything.
    bool workPending() const;
    // Make the sent changes permanent and end the transaction; open queries
    // of the connection are closed (their close events run).
    void commit();
    // Make the sent changes permanent; the transaction and its open cursors
    // stay as they are, and so does the snapshot the server's garbage
    // collection waits for: for the data layer's own users alone.
    void commitRetaining();
    // Make the sent changes permanent and end the transaction; every open
    // query stays open on the rows it read, so a screen goes on showing
    // them, and reads further rows when asked, on the next transaction.
    // Nothing is fetched for it (a select that limits or locks its rows
    // itself, which cannot be taken up again where it stopped, is read to
    // its end first). The next call starts another transaction.
    void commitKeepingRows();
    // Undo everything sent since the transaction started, and end it; open
    // queries are closed. The screens never call it; the data layer's users
    // that need all-or-nothing work do.
    void rollback();
    // Start now if not active (normally implicit).
    void start();

private:
    friend class Connection;
    explicit Transaction(Connection& c) : conn_(c) {}
    Connection& conn_;
};

struct ConnectionSettings {
    QString hostName;      // empty: open the file with the embedded engine
    QString databaseName;  // path of the database file (on the server)
    QString userName = QStringLiteral("sysdba");
    QString password;      // never logged or shown
    QString charSet = QStringLiteral("UTF8");
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setHostName(const QString& host);
    const QString& hostName() const;
    void setDatabaseName(const QString& path);
    const QString& databaseName() const;
    void setUserName(const QString& user);
    void setPassword(const QString& password);
    void setCharSet(const QString& charSet);
    // Seconds a statement waits for a row locked by another transaction
    // before it fails (10 by default); applies to the next transaction.
    void setLockTimeout(int seconds);
    // Seconds a disconnected attachment is kept, with its prepared
    // statements, for the next connect (300 by default). 0 detaches at every
    // disconnect. While the thread's event loop runs (the terminal's), a
    // kept attachment is detached once idle this long, so that an idle
    // terminal holds nothing on the server.
    void setKeepAttachedSeconds(int seconds);
    int keepAttachedSeconds() const;
    // While the thread's event loop runs, the transaction is ended as by
    // commitKeepingRows once no call was made for `idle` seconds (2 by
    // default), and at the first pause between calls once it is `age`
    // seconds old (20): an open transaction holds back the server's garbage
    // collection for every user of the database. The kept attachment is let
    // go keepAttachedSeconds after the last call, even while a screen shows
    // rows; its next call attaches again. `idle` 0 ends nothing.
    void setTransactionEnd(int idleSeconds, int ageSeconds);
    // Seconds a call to a server over the network may wait for its answer
    // (15 by default), and the time an attach may take: after it the call is
    // given up, the connection dropped, and the call fails with
    // noAnswerText(). 0 waits for ever. A server that still answers a
    // connection of its own meanwhile is busy, not gone: the call waits on,
    // up to setBusyServerTimeout.
    void setAnswerTimeout(int seconds);
    int answerTimeout() const;
    // Seconds a call may wait on a server that is busy but answers (120 by
    // default): a commit the server is still working on is not given up,
    // and only a connection of ours that died while the server lives on
    // (the terminal's address changed on the way) waits this long. Below
    // the answer timeout, a busy server is given up as a silent one.
    void setBusyServerTimeout(int seconds);
    int busyServerTimeout() const;
    // Asks, on a thread of its own, whether the server answers a connection
    // now (within a few seconds), for a screen that waits for a lost link
    // to come back without holding the clerk up. A local database answers.
    std::shared_future<bool> probeServer() const;
    // What a call that the server did not answer fails with.
    static QString noAnswerText();
    // What a clerk reads when the network lost the connection.
    static QString lostConnectionText();
    ConnectionSettings settings() const;
    // The attach string: "path" with no host, "host:path" otherwise.
    QString connectString() const;

    // Attach. Raises DatabaseError on failure. Does nothing when connected.
    // An attachment kept by the last disconnect is taken back without a word
    // to the server; if the server has dropped it meanwhile, the first call
    // finds that out, attaches afresh and runs again.
    void connect();
    // Attach anew even when an attachment is kept, so that a failure to
    // reach the server shows here and now: for the login, which must tell
    // the clerk that the server cannot be reached.
    void connectFresh();
    // Close every open query of every owner (their close events run; a close
    // event that disconnects again finds the connection going down and does
    // nothing), commit the transaction, and leave nothing open or locked on
    // the server. The attachment itself and its prepared statements are
    // kept for the next connect (see setKeepAttachedSeconds); destroying the
    // connection detaches. Does nothing when not connected.
    void disconnect();
    // A disconnect followed by a connect, for a screen that lets go of
    // everything and reads it again: every open query of every owner is
    // closed (their close events run, and one that disconnects finds the
    // connection going down) and the work is committed. The attachment
    // stays in use: nothing is detached or attached again, and the next call
    // starts a new transaction. Does nothing when not connected.
    void reconnect();
    // The same, but `readBack` runs after the queries are closed and before
    // the commit, on the transaction that holds the work: a step that wrote
    // reads what it shows again without starting another transaction, and
    // its queries keep those rows, with no cursor open, after the commit.
    // The work is committed whatever `readBack` raises, unless the
    // connection went with it; then nothing was committed.
    void reconnect(const std::function<void()>& readBack);
    bool connected() const;
    // Whether an attachment to the server is held, in use or kept.
    bool attached() const;

    Transaction& transaction();

    // Run a statement that returns no rows, with bound values, on the
    // transaction. For the data layer's own users (tests, tools, closing
    // steps); screens use queries.
    void executeImmediate(const QString& sql, const std::vector<QVariant>& values = {});

    // Makes the database file the settings name (it must not exist yet),
    // with UTF8 as its default character set, and connects to it, as connect()
    // does. Raises DatabaseError when the file cannot be made.
    void createDatabase();

    // Runs a script written for isql (see sql::scriptStatements): "commit"
    // commits, "set names" and "set sql dialect" are what the connection
    // speaks already, and every other statement runs as it is written, with
    // no placeholders read from it. A statement that defines something is
    // committed at once, as isql's autoddl does, so that the statements after
    // it can use what it made; the rest is committed at the end. Any other
    // isql command raises DatabaseError, as does the first statement the
    // server refuses (what ran before it and was committed stays).
    void executeScript(const QString& script);

    std::function<void()> afterConnect;

    const RoundTrips& roundTrips() const;
    void resetRoundTrips();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class Query;
    friend class Transaction;
    std::unique_ptr<Impl> impl_;
    Transaction transaction_;
};

enum class QueryState { Inactive, Browse, Edit, Insert };
enum class UpdateMode { WhereAll, WhereChanged, WhereKeyOnly };

class Query {
public:
    Query(Connection& connection, QString name = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& name() const { return name_; }
    Connection& connection() { return conn_; }

    // --- statement text -------------------------------------------------
    // Lines joined with line breaks at the next Open. Changing the text of an
    // open query does not close it: its rows stay readable until Close.
    const QStringList& sql() const { return sql_; }
    void setSql(const QString& text);
    void setSql(const QStringList& lines);
    void clearSql();
    void addSql(const QString& line);
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    // Values for :NAME placeholders of the select (or executed statement).
    // Names match without regard to case; the list follows the text.
    Param& paramByName(const QString& name);
    // The same, spelt short for the column and parameter names written in
    // the code, which are plain ASCII.
    Param& param(const char* name) { return paramByName(QString::fromLatin1(name)); }
    const std::vector<Param>& params() const { return params_; }

    // Statements for cached updates: :COLUMN is the row's current value,
    // :OLD_COLUMN the value read from the server; a name that is no column of
    // the result binds null. An insert without RETURNING gets one for the key
    // (keyField, or the primary key of its table) when the result has it. Left empty, they are
    // generated from the select's table and `updateMode`.
    QString insertSql, updateSql, deleteSql;
    UpdateMode updateMode = UpdateMode::WhereAll;
    // The column the database fills for a row inserted without it. After
    // apply updates an inserted row carries the value the database gave it.
    // Empty: the primary key of the select's table, looked up when needed.
    QString keyField;

    // The journal's row for a change this query sends, if it is to have
    // one: written after the change on the same transaction, so that the
    // commit keeps both or neither.
    std::function<std::optional<JournalEntry>(const RowChange&)> journalEntry;

    bool readOnly = false;
    // Rows read at a time: at the open, and whenever the rows shown run out.
    // A select is read in pages of this many, each a statement of its own,
    // so that no cursor stays open while the clerk looks at the rows, and
    // the server reads no row nobody asked for; moving to a row further on
    // reads the packets up to it in one page, and last() reads what is left
    // in one page. A select ordered by plain columns that hold its table's
    // key takes each later page from the row after the last one read, so
    // that rows other writers insert or delete meanwhile shift nothing. Any
    // other select skips the rows read before (by position), and scrolling
    // on past them asks for a page as long as what came before it (at least
    // this many, at most 500), so that a far row takes few pages.
    int packetSize = 10;

    // The name a column goes by on the screen (the caption of the box the
    // clerk types it into), for the messages that refuse a value; kept
    // across opens.
    void setDisplayLabel(const QString& column, const QString& label);
    QString displayLabel(const QString& column) const;

    // --- events ----------------------------------------------------------
    std::function<void()> beforeOpen, afterOpen, beforeClose, afterClose,
        afterInsert, afterPost, afterScroll;

    // --- lifecycle -------------------------------------------------------
    void open();           // connects when needed; fetches the first packet
    void close();          // discards rows and unsent changes; no-op if closed
    bool active() const { return state_ != QueryState::Inactive; }
    QueryState state() const { return state_; }
    void execSql();        // run the text without fetching rows
    // What the last execSql returned (the outputs of an executable block or
    // procedure, or of a RETURNING clause), by output name; null when it
    // returned no such value.
    QVariant returnedValue(const QString& name) const;
    void refresh();        // run the select again; keep the current row's position

    // --- navigation ------------------------------------------------------
    // Moving posts a changed row being edited or inserted (an unchanged one
    // is cancelled). After-scroll runs when the current row moves; First and
    // Last run it whenever there are rows, as the classic dataset does.
    // Rows fetched so far, plus posted inserts, less deletions; a row being
    // inserted counts once posted. Kept after close until the next open.
    int recordCount() const { return recordCount_; }
    int recNo() const { return current_; }            // 0-based current row, -1 when empty
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return rows_.empty(); }
    void first();
    void next();
    void prior();
    void last();            // fetches every row
    void moveTo(int row);   // 0-based; fetches the packets up to it
    bool allFetched() const { return cursorDone_; }
    // Fetch one more packet if any; true when rows came.
    bool fetchPacket();

    // --- fields ----------------------------------------------------------
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int i) { return *fields_.at(static_cast<size_t>(i)); }
    Field& fieldByName(const QString& name);   // "Field not found : \"%s\""
    Field& field(const char* name) { return fieldByName(QString::fromLatin1(name)); }
    Field* findField(const QString& name);
    // Value of column `col` of fetched row `row` (for grids).
    QVariant rowValue(int row, int col) const;
    QString rowText(int row, int col) const;

    // --- editing (cached updates) ---------------------------------------
    void edit();
    void insert();          // a new row before the current one
    void append();          // a new row after the last one
    void post();            // keep the row in the change list; nothing is sent
    void cancel();          // drop the edit or insert in progress
    void deleteRow();       // remove the current row, remember the deletion
    bool updatesPending() const;
    // Post what is being edited, then send the change list in order; on
    // success the list is emptied. Rows inserted without their key carry the
    // key the database gave them afterwards. When the server refuses a
    // change, the changes sent before it stay sent (in the transaction) and
    // the refused one and those after it are dropped, as by cancelUpdates:
    // the rows show what the database holds, and nothing is left to go out
    // again with the next apply.
    void applyUpdates();
    void cancelUpdates();

    // --- data-aware controls --------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }
    void addObserver(QueryObserver* o);
    void removeObserver(QueryObserver* o);

    struct Impl;

private:
    friend class Field;
    friend class Connection;
    friend class Transaction;

    struct Row {
        std::vector<QVariant> values;
        // As read from the server, kept apart from `values` only once they
        // differ (a changed or inserted row): a row as read is kept once.
        std::vector<QVariant> original;
        const std::vector<QVariant>& read() const { return original.empty() ? values : original; }
        enum class Status { Unchanged, Modified, Inserted } status = Status::Unchanged;
        std::uint64_t changeOrder = 0;    // order of the first change, for apply
    };
    struct Deleted {
        std::vector<QVariant> original;
        std::uint64_t changeOrder = 0;
        int position = 0;                 // where the row was, for cancelUpdates
    };

    void openNow();
    void refreshNow();
    void applyUpdatesNow();
    void ensureWritable(const char* op) const;
    void setCurrent(int row, bool scrollEvent = true);
    void notify(const std::function<void(QueryObserver&)>& f);
    void closeFromConnection();   // close as part of a disconnect or commit
    void rebuildParams();

    // Implementation helpers (Query.cpp).
    void checkActive() const;
    void checkBrowseMode();
    void beginInsert(int position);
    // Prepare, bind and open the cursor; a paged result opens on the page
    // of `limit` rows (<= 0: every row) that follows the first `skip`.
    void runCursor(std::int64_t skip, int limit);
    // Whether the page after the rows read so far can be read by key.
    bool keysetUsable(const QString& parsedText);
    void closeCursor();
    void releaseStatements();             // before the attachment goes
    void keepRows();                      // let the cursor go, the rows stay
    void handOverStatements();            // to the connection, for other queries
    int prepareText(const QString& text); // index in impl_->prepared
    int prepareParsed(const QString& text, const QStringList& names);  // text with ? placeholders
    int widenLongTexts(int index, const std::vector<QVariant>& values);  // index of the statement to run
    int prepareCurrentText();             // the SQL text, on a started transaction
    std::vector<QVariant> paramValues(const QStringList& names) const;
    std::vector<QVariant> rowParamValues(const QStringList& names, const Row& row) const;
    const QVariant& cellValue(int row, int col) const;
    QVariant currentValue(int col) const;
    QVariant originalValue(int col) const;
    void setFieldValue(int col, const QVariant& v);
    int fetchRows(int limit);             // rows added; limit <= 0: until the end
    bool fetchMore(int limit);            // fetchRows with its events; true when rows came
    void fetchRest();                     // every row left, in one page
    void resolveKeys();
    void applyChange(int kind, Row* row, const std::vector<QVariant>& original);
    void journalChange(int kind, const Row* row, const std::vector<QVariant>& original);
    void emitScroll();
    void discardResult();                 // the work of close, without events
    void updateCount();
    void buildFields();

    Connection& conn_;
    QString name_;
    QStringList sql_;
    std::vector<Param> params_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Row> rows_;
    std::vector<Deleted> deleted_;
    Row editBuffer_;              // the row being edited or inserted
    int editRow_ = -1;            // index in rows_ of the row in edit/insert
    QueryState state_ = QueryState::Inactive;
    int current_ = -1;
    int recordCount_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool cursorDone_ = true;
    int disableCount_ = 0;
    bool scrollPending_ = false;
    std::uint64_t changeCounter_ = 0;
    std::vector<QueryObserver*> observers_;
    std::vector<std::pair<QString, QString>> displayLabels_;
    std::vector<std::pair<QString, QVariant>> returned_;
    std::unique_ptr<Impl> impl_;
};

} // namespace data
