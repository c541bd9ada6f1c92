// The connection and its one transaction.

#include <ibase.h>

#include <algorithm>
#include <exception>

#include "data/DatabaseImpl.h"
#include "data/SqlText.h"

using namespace Firebird;

namespace data {

namespace {

struct XpbDeleter {
    void operator()(IXpbBuilder* b) const {
        if (b)
            b->dispose();
    }
};
using Xpb = std::unique_ptr<IXpbBuilder, XpbDeleter>;


// Remembers the first error of a run of steps that must all be attempted.
struct FirstError {
    std::exception_ptr error;
    template <class F>
    void attempt(F&& f) {
        try {
            f();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    void rethrow() {
        if (error)
            std::rethrow_exception(error);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Connection::Impl

Connection::Impl::~Impl() {
    if (provider)
        provider->release();
}

bool Connection::Impl::isRegistered(const Query* q) const {
    return std::find(queries.begin(), queries.end(), q) != queries.end();
}

void Connection::Impl::ensureTransaction() {
    if (!attachment)
        self->connect();
    if (!transaction)
        startTransaction();
}

void Connection::Impl::startTransaction() {
    fb::Status s;
    Xpb tpb(fb::util()->getXpbBuilder(s.get(), IXpbBuilder::TPB, nullptr, 0));
    s.check();
    tpb->insertTag(s.get(), isc_tpb_read_committed);
    tpb->insertTag(s.get(), isc_tpb_rec_version);
    tpb->insertTag(s.get(), isc_tpb_write);
    tpb->insertTag(s.get(), isc_tpb_wait);
    if (lockTimeout > 0)
        tpb->insertInt(s.get(), isc_tpb_lock_timeout, lockTimeout);
    s.check();
    const unsigned length = tpb->getBufferLength(s.get());
    const unsigned char* buffer = tpb->getBuffer(s.get());
    s.check();
    ++trips.start;
    ITransaction* t = attachment->startTransaction(s.get(), length, buffer);
    s.check();
    transaction = t;
}

void Connection::Impl::endTransaction(bool commit) {
    if (!transaction)
        return;
    fb::Status s;
    ++trips.commit;
    if (commit)
        transaction->commit(s.get());
    else
        transaction->rollback(s.get());
    if (s.failed())
        s.raise();  // the transaction stays as it was
    transaction = nullptr;  // released by a successful commit or rollback
}

void Connection::Impl::closeQueries() {
    FirstError errors;
    // A close event may open a query again; a few passes settle that.
    for (int pass = 0; pass < 3; ++pass) {
        bool any = false;
        const std::vector<Query*> snapshot = queries;
        for (Query* q : snapshot) {
            if (!isRegistered(q) || !q->active())
                continue;
            any = true;
            if (destroying)
                q->discardResult();
            else
                errors.attempt([q] { q->closeFromConnection(); });
        }
        if (!any)
            break;
    }
    errors.rethrow();
}

IStatement* Connection::Impl::prepare(const QString& text) {
    fb::Status s;
    ++trips.prepare;
    const QByteArray utf8 = text.toUtf8();
    IStatement* st = attachment->prepare(s.get(), transaction, 0, utf8.constData(), 3,
                                         IStatement::PREPARE_PREFETCH_METADATA);
    s.check();
    return st;
}

std::vector<QVariant> Connection::Impl::execute(IStatement* stmt, const std::vector<QVariant>& values) {
    fb::Status s;
    fb::Ref<IMessageMetadata> inMeta(stmt->getInputMetadata(s.get()));
    s.check();
    fb::InputMessage in = fb::bindInput(inMeta.get(), values, blobContext());
    fb::Ref<IMessageMetadata> outMeta(stmt->getOutputMetadata(s.get()));
    s.check();
    const std::vector<fb::Column> outputs = fb::describe(outMeta.get());
    std::vector<unsigned char> outBuffer;
    if (!outputs.empty()) {
        outBuffer.assign(outMeta->getMessageLength(s.get()), 0);
        s.check();
    }
    ++trips.execute;
    stmt->execute(s.get(), transaction, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
                  outputs.empty() ? nullptr : outMeta.get(), outputs.empty() ? nullptr : outBuffer.data());
    s.check();
    std::vector<QVariant> out;
    out.reserve(outputs.size());
    for (const fb::Column& c : outputs)
        out.push_back(fb::readValue(outBuffer.data(), c, blobContext()));
    return out;
}

QStringList Connection::Impl::primaryKeyOf(const QString& table) {
    if (const auto it = primaryKeys.constFind(table); it != primaryKeys.constEnd())
        return *it;
    ensureTransaction();
    IStatement* st = prepare(QStringLiteral(
        "select trim(s.rdb$field_name) from rdb$relation_constraints c "
        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
        "order by s.rdb$field_position"));
    QStringList keys;
    try {
        fb::Status s;
        fb::Ref<IMessageMetadata> inMeta(st->getInputMetadata(s.get()));
        s.check();
        fb::InputMessage in = fb::bindInput(inMeta.get(), {QVariant(table)}, blobContext());
        fb::Ref<IMessageMetadata> outMeta(st->getOutputMetadata(s.get()));
        s.check();
        const std::vector<fb::Column> cols = fb::describe(outMeta.get());
        std::vector<unsigned char> buffer(outMeta->getMessageLength(s.get()), 0);
        s.check();
        ++trips.execute;
        fb::Ref<IResultSet> rs(st->openCursor(s.get(), transaction, in.meta.get(), in.buffer.data(), outMeta.get(), 0));
        s.check();
        ++trips.fetch;
        while (rs->fetchNext(s.get(), buffer.data()) == IStatus::RESULT_OK)
            keys << fb::readValue(buffer.data(), cols[0], blobContext()).toString();
        s.check();
        rs->close(s.get());
        if (!s.failed())
            rs.take();
    } catch (...) {
        fb::freeStatement(st);
        throw;
    }
    fb::freeStatement(st);
    primaryKeys.insert(table, keys);
    return keys;
}

// ---------------------------------------------------------------------------
// Connection

Connection::Connection() : impl_(std::make_unique<Impl>()), transaction_(*this) { impl_->self = this; }

Connection::~Connection() {
    // Its owner is going away: the queries' handlers may belong to objects
    // already half destroyed, so they close without events.
    impl_->destroying = true;
    try {
        disconnect();
    } catch (...) {
    }
    Impl& d = *impl_;
    // Whatever a failed disconnect left behind.
    if (d.transaction) {
        d.transaction->release();
        d.transaction = nullptr;
    }
    if (d.attachment) {
        d.attachment->release();
        d.attachment = nullptr;
    }
    for (Query* q : d.queries)
        q->impl_->connectionGone = true;
    d.queries.clear();
}

void Connection::setHostName(const QString& host) { impl_->settings.hostName = host; }
const QString& Connection::hostName() const { return impl_->settings.hostName; }
void Connection::setDatabaseName(const QString& path) { impl_->settings.databaseName = path; }
const QString& Connection::databaseName() const { return impl_->settings.databaseName; }
void Connection::setUserName(const QString& user) { impl_->settings.userName = user; }
void Connection::setPassword(const QString& password) { impl_->settings.password = password; }
void Connection::setCharSet(const QString& charSet) { impl_->settings.charSet = charSet; }
void Connection::setLockTimeout(int seconds) { impl_->lockTimeout = seconds; }
ConnectionSettings Connection::settings() const { return impl_->settings; }

QString Connection::connectString() const {
    const ConnectionSettings& s = impl_->settings;
    if (s.hostName.trimmed().isEmpty())
        return s.databaseName;
    return s.hostName.trimmed() + QLatin1Char(':') + s.databaseName;
}

bool Connection::connected() const { return impl_->attachment != nullptr; }
Transaction& Connection::transaction() { return transaction_; }
const RoundTrips& Connection::roundTrips() const { return impl_->trips; }
void Connection::resetRoundTrips() { impl_->trips = RoundTrips{}; }

void Connection::connect() {
    Impl& d = *impl_;
    if (d.attachment)
        return;
    fb::Status s;
    if (!d.provider)
        d.provider = fb::master()->getDispatcher();
    Xpb dpb(fb::util()->getXpbBuilder(s.get(), IXpbBuilder::DPB, nullptr, 0));
    s.check();
    dpb->insertTag(s.get(), isc_dpb_utf8_filename);
    if (!d.settings.userName.isEmpty())
        dpb->insertString(s.get(), isc_dpb_user_name, d.settings.userName.toUtf8().constData());
    if (!d.settings.password.isEmpty())
        dpb->insertString(s.get(), isc_dpb_password, d.settings.password.toUtf8().constData());
    dpb->insertString(s.get(), isc_dpb_lc_ctype,
                      (d.settings.charSet.isEmpty() ? QStringLiteral("UTF8") : d.settings.charSet).toUtf8().constData());
    dpb->insertInt(s.get(), isc_dpb_sql_dialect, 3);
    s.check();
    const unsigned length = dpb->getBufferLength(s.get());
    const unsigned char* buffer = dpb->getBuffer(s.get());
    s.check();
    const QString target = connectString();
    ++d.trips.attach;
    IAttachment* att = d.provider->attachDatabase(s.get(), target.toUtf8().constData(), length, buffer);
    s.check();
    d.attachment = att;
    ++d.generation;
    if (d.keysFor != target) {
        d.primaryKeys.clear();
        d.keysFor = target;
    }
    if (afterConnect)
        afterConnect();
}

void Connection::disconnect() {
    Impl& d = *impl_;
    if (!d.attachment || d.disconnecting)
        return;
    d.disconnecting = true;
    FirstError errors;
    errors.attempt([&] { d.closeQueries(); });
    if (d.transaction) {
        try {
            d.endTransaction(true);
        } catch (...) {
            if (!errors.error)
                errors.error = std::current_exception();
            // The connection goes down regardless: undo what could not be kept.
            fb::Status s;
            d.transaction->rollback(s.get());
            if (s.failed())
                d.transaction->release();
            d.transaction = nullptr;
        }
    }
    for (Query* q : d.queries)
        q->releaseStatements();
    if (d.attachment) {
        fb::Status s;
        ++d.trips.detach;
        d.attachment->detach(s.get());
        if (s.failed()) {
            errors.attempt([&] { s.raise(); });
            d.attachment->release();
        }
        d.attachment = nullptr;
    }
    d.disconnecting = false;
    errors.rethrow();
}

void Connection::executeImmediate(const QString& sql, const std::vector<QVariant>& values) {
    Impl& d = *impl_;
    d.ensureTransaction();
    IStatement* st = d.prepare(sql::parseParams(sql).text);
    try {
        d.execute(st, values);
    } catch (...) {
        fb::freeStatement(st);
        throw;
    }
    fb::freeStatement(st);
}

// ---------------------------------------------------------------------------
// Transaction

bool Transaction::inTransaction() const { return conn_.impl_->transaction != nullptr; }

void Transaction::start() { conn_.impl_->ensureTransaction(); }

namespace {
// Ending the transaction closes the open queries first (their close events
// run); a close event may have ended it or disconnected already.
void closeQueriesAndEnd(Connection::Impl& d, bool commit) {
    if (!d.transaction)
        return;
    FirstError errors;
    errors.attempt([&] { d.closeQueries(); });
    if (d.transaction)
        d.endTransaction(commit);
    errors.rethrow();
}
} // namespace

void Transaction::commit() { closeQueriesAndEnd(*conn_.impl_, true); }

void Transaction::commitRetaining() {
    Connection::Impl& d = *conn_.impl_;
    if (!d.transaction)
        return;
    fb::Status s;
    ++d.trips.commit;
    d.transaction->commitRetaining(s.get());
    s.check();
}

void Transaction::rollback() { closeQueriesAndEnd(*conn_.impl_, false); }

} // namespace data
