#pragma once

// Private to the data layer: what the connection and each query keep of the
// Firebird client library.

#include <QHash>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include "data/Database.h"
#include "data/FbApi.h"
#include "data/KeysetText.h"
#include "data/Watchdog.h"

namespace data {

// A prepared statement kept for reuse while its text and the attachment
// stay the same.
struct PreparedStatement {
    QString text;  // the text sent to the server (with ? placeholders)
    QStringList names;  // placeholder names, in order
    Firebird::IStatement* statement = nullptr;  // owned
    std::uint64_t generation = 0;
    std::uint64_t lastUse = 0;
    unsigned type = 0;  // isc_info_sql_stmt_xxx
    std::vector<fb::Column> inputs;
    std::vector<fb::Column> outputs;
};

// The observer setStatementObserver installed; empty when none is.
const std::function<void(const StatementTrace&)>& statementObserver();
// Reports a statement that ran on `st` to the observer, with its plan.
void reportStatement(Firebird::IStatement* st, StatementTrace trace);

struct Connection::Impl {
    Connection* self = nullptr;
    ConnectionSettings settings;
    int lockTimeout = 10;  // seconds a statement waits for a locked row

    int keepSeconds = 300;  // a disconnected attachment is kept this long
    int answerSeconds = 15;  // a call over the network waits this long
    int busySeconds = 120;  // ... and this long on a server that answers others

    Firebird::IProvider* provider = nullptr;  // owned
    Firebird::IAttachment* attachment = nullptr;  // owned; held while connected and while kept
    Firebird::ITransaction* transaction = nullptr;  // owned
    // A statement that may write has run since the transaction started or
    // last committed.
    bool written = false;
    std::uint64_t generation = 0;  // counts attachments; statements remember theirs
    bool live = false;  // connected, as the program sees it
    // The attachment was taken back from a disconnect and has not answered
    // since: a network error on its first call means it died meanwhile.
    bool reused = false;
    std::chrono::steady_clock::time_point keptSince;
    // Lets the kept attachment go once it has been idle for keepSeconds,
    // while the program's event loop runs; made on the first disconnect in
    // a thread that has an event loop. Without one, the idle time is
    // checked at the next connect alone.
    std::unique_ptr<QTimer> idleTimer;
    void scheduleIdleRelease();
    void releaseIdle();
    // The transaction is ended (committed, every open query keeping the
    // rows it read) once no call was made for endIdleSeconds, and at the first pause
    // once it is older than endAgeSeconds: the server's garbage collection
    // waits for the oldest snapshot, which a transaction holds for as long as
    // it lives, commits retaining included. Timed by the event loop, as the
    // attachment's release is.
    int endIdleSeconds = 2;
    int endAgeSeconds = 20;
    std::chrono::steady_clock::time_point transactionSince;
    std::unique_ptr<QTimer> endTimer;
    // After the last call of a run: both timers count from here.
    void callsPaused();
    void endIdleTransaction();
    // Lets the attachment go (as forgetAttachment) while the connection
    // stays live as the screens see it: they keep their rows, and their next
    // call attaches again.
    void letAttachmentGo();
    // Commits; every open query lets its cursor go and stays open on the
    // rows it read.
    void commitKeepingRows();
    ConnectionSettings attachedAs;  // the settings the attachment was made with
    Watchdog watchdog;
    int watchDepth = 0;

    RoundTrips trips;
    std::vector<Query*> queries;  // every live query of the connection
    bool disconnecting = false;
    bool dropping = false;
    bool destroying = false;  // the connection object goes: queries close without events

    // Statements that queries let go (a query that went with its screen, or
    // one whose own cache was full), kept for the next query that prepares
    // the same text on the attachment: a screen made anew prepares nothing
    // again. At most kSpareStatements, the least recently let go freed first.
    static constexpr size_t kSpareStatements = 48;
    std::vector<PreparedStatement> spare;
    // Keeps a statement a query lets go, or frees it when it belongs to no
    // attachment of ours any more.
    void keepSpare(PreparedStatement&& p);
    // Moves a kept statement of `text` on this attachment into `out`.
    bool takeSpare(const QString& text, PreparedStatement& out);
    void freeSpare();

    // Who writes and on which handheld, for the journal's rows.
    QString journalUser, journalHandheld;

    // Primary key columns by table, cached per database.
    QString keysFor;  // the connect string the cache belongs to
    QHash<QString, QStringList> primaryKeys;

    ~Impl();

    bool isRegistered(const Query* q) const;
    fb::BlobContext blobContext() { return {attachment, transaction, &trips}; }

    // Connect when needed and start the transaction when needed.
    void ensureTransaction();
    void startTransaction();
    void startTransactionOnce();
    // A new attachment with the current settings (no event); `create` makes
    // the database file first.
    void attachFresh(bool create = false);
    // One attach (or create), with the binds a Firebird 4 or later engine
    // needs for this client when `legacyTypes`.
    void attachOnce(bool create, bool legacyTypes);
    // Tells the watchdog how to ask this server whether it is alive.
    void setUpProbe();
    bool remote() const { return !settings.hostName.trimmed().isEmpty(); }

    // Marks a run of calls to the server: while one runs, the watchdog
    // gives it answerSeconds for each answer.
    struct Call {
        explicit Call(Impl& d);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        Impl& d;
    };

    // Runs a public operation. When it fails because the connection is gone,
    // the connection is dropped (see dropLost) before the error goes on; a
    // call the watchdog gave up on fails with noAnswerText().
    template <class F>
    decltype(auto) guarded(F&& work) {
        try {
            return work();
        } catch (const DatabaseError& e) {
            failed(e);
            throw;
        }
    }
    void failed(const DatabaseError& e);
    // Every query closes as at a disconnect (events run), but nothing is
    // committed: the transaction and the attachment are let go.
    void dropLost();
    // Rolls the transaction back, or lets it go when the server can no
    // longer take the rollback; nothing is thrown.
    void abandonTransaction();
    // Lets the transaction, every query's statements and the attachment go,
    // without events; what fails on the way is ignored.
    void forgetAttachment();
    // Ends the transaction; `commit` false rolls back. Closes nothing.
    void endTransaction(bool commit);
    // Closes every open query of the connection (their events run). Errors
    // raised by events are collected and the first is rethrown at the end.
    void closeQueries();

    // A prepared statement of the current attachment; counts the round trip.
    Firebird::IStatement* prepare(const QString& text);
    // Runs a statement that returns at most one row. Output values are
    // returned when the statement has outputs. `text` is what `stmt` was
    // prepared from, for the statement observer.
    std::vector<QVariant> execute(Firebird::IStatement* stmt, const std::vector<QVariant>& values,
                                  const QString& text);
    // Rows the statement's last execution changed (a round trip of its own).
    std::uint64_t affectedRecords(Firebird::IStatement* stmt);

    // Prepares, runs and frees a statement on the transaction (started when
    // needed).
    void runOnce(const QString& text, const std::vector<QVariant>& values);

    QStringList primaryKeyOf(const QString& table);
};

struct Query::Impl {
    // A prepared statement kept for reuse while its text and the attachment
    // stay the same.
    using Prepared = PreparedStatement;
    std::vector<Prepared> prepared;
    std::uint64_t useCounter = 0;

    // The open cursor.
    Firebird::IResultSet* cursor = nullptr;  // owned
    Firebird::IMessageMetadata* outMeta = nullptr;  // owned while the cursor is open
    std::vector<unsigned char> outBuffer;
    std::vector<fb::Column> columns;  // of the open result
    Firebird::IStatement* cursorStatement = nullptr;  // the prepared statement the cursor runs
    // The result is read a page at a time, each page a statement of its own
    // that skips the rows read before it: no cursor stays open once the
    // rows a screen asked for have come, so nothing holds a snapshot of the
    // server while the clerk looks at them, and the server reads no row
    // nobody asked for. A select that limits or locks its rows itself is
    // read through one cursor, as written.
    bool paged = false;
    // The text and values the result was opened with: a page reads on the
    // same result whatever the screen set meanwhile for its next open.
    QString resultText;
    std::vector<Param> resultParams;
    // Rows of the result the server has sent so far: where the next page
    // starts when it is read by position.
    std::int64_t serverRows = 0;
    // A select ordered by plain columns that hold its table's key reads the
    // pages after the first by key: from the row after the last one the
    // server sent (`lastServerRow`), wherever other writers' inserts and
    // deletes have moved it meanwhile. Decided once per open, when the
    // second page is asked for; `keysetColumns` are the result columns of
    // the order's columns.
    bool keysetChecked = false;
    std::optional<sql::KeysetSelect> keyset;
    std::vector<size_t> keysetColumns;
    std::vector<QVariant> lastServerRow;
    // Rows this query inserted or deleted were sent since the open: where
    // the server now places them is not known, so a page may bring a row
    // held already, which is then left out (by key).
    bool dedupe = false;
    // The open cursor as the statement observer will be told of it; only
    // kept while an observer is set.
    struct Traced {
        StatementTrace trace;
        std::chrono::steady_clock::time_point lastRow;
    };
    std::optional<Traced> traced;

    bool modified = false;  // a field was written since edit/insert
    int beforeInsertRow = -1;  // current row before insert/append, for cancel
    bool connectionGone = false;  // the connection object was destroyed
    int observerDepth = 0;

    // Keys resolved for generated statements and RETURNING.
    QString keysTable;
    QStringList keys;
    bool keysResolved = false;
};

} // namespace data
