#pragma once

// Private to the data layer: what the connection and each query keep of the
// Firebird client library.

#include <QHash>

#include "data/Database.h"
#include "data/FbApi.h"

namespace data {

struct Connection::Impl {
    Connection* self = nullptr;
    ConnectionSettings settings;
    int lockTimeout = 10;  // seconds a statement waits for a locked row

    Firebird::IProvider* provider = nullptr;  // owned
    Firebird::IAttachment* attachment = nullptr;  // owned
    Firebird::ITransaction* transaction = nullptr;  // owned
    std::uint64_t generation = 0;  // counts attachments; statements remember theirs

    RoundTrips trips;
    std::vector<Query*> queries;  // every live query of the connection
    bool disconnecting = false;
    bool destroying = false;  // the connection object goes: queries close without events

    // Primary key columns by table, cached per database.
    QString keysFor;  // the connect string the cache belongs to
    QHash<QString, QStringList> primaryKeys;

    ~Impl();

    bool isRegistered(const Query* q) const;
    fb::BlobContext blobContext() { return {attachment, transaction, &trips}; }

    // Connect when needed and start the transaction when needed.
    void ensureTransaction();
    void startTransaction();
    // Ends the transaction; `commit` false rolls back. Closes nothing.
    void endTransaction(bool commit);
    // Closes every open query of the connection (their events run). Errors
    // raised by events are collected and the first is rethrown at the end.
    void closeQueries();

    // A prepared statement of the current attachment; counts the round trip.
    Firebird::IStatement* prepare(const QString& text);
    // Runs a statement that returns at most one row. Output values are
    // returned when the statement has outputs.
    std::vector<QVariant> execute(Firebird::IStatement* stmt, const std::vector<QVariant>& values);

    QStringList primaryKeyOf(const QString& table);
};

struct Query::Impl {
    // A prepared statement kept for reuse while its text and the attachment
    // stay the same.
    struct Prepared {
        QString text;  // the text sent to the server (with ? placeholders)
        QStringList names;  // placeholder names, in order
        Firebird::IStatement* statement = nullptr;  // owned
        std::uint64_t generation = 0;
        std::uint64_t lastUse = 0;
        unsigned type = 0;  // isc_info_sql_stmt_xxx
        std::vector<fb::Column> inputs;
        std::vector<fb::Column> outputs;
    };
    std::vector<Prepared> prepared;
    std::uint64_t useCounter = 0;

    // The open cursor.
    Firebird::IResultSet* cursor = nullptr;  // owned
    Firebird::IMessageMetadata* outMeta = nullptr;  // owned while the cursor is open
    std::vector<unsigned char> outBuffer;
    std::vector<fb::Column> columns;  // of the open result
    Firebird::IStatement* cursorStatement = nullptr;  // the prepared statement the cursor runs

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
