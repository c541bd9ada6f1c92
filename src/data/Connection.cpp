// The connection and its one transaction.

#include <ibase.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "data/DatabaseImpl.h"
#include "data/SqlText.h"

using namespace Firebird;

namespace data {

namespace {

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

std::atomic<void (*)()> stopAskedBySignal{nullptr};

// Asked before the library shuts down, on its signal thread for a signal:
// anything but 0 keeps the engine and the attachments as they are.
int confirmShutdown(const int reason, const int, void*) {
    if (reason != fb_shutrsn_signal)
        return 0;
    if (void (*const stopAsked)() = stopAskedBySignal.load())
        stopAsked();
    return 1;
}

} // namespace

bool handOverStopSignals(void (*stopAsked)()) {
    stopAskedBySignal.store(stopAsked);
    ISC_STATUS_ARRAY status{};
    return fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr) == 0;
}

// ---------------------------------------------------------------------------
// Connection::Impl

Connection::Impl::~Impl() {
    if (provider)
        provider->release();
}

Connection::Impl::Call::Call(Impl& impl) : d(impl) {
    ++d.watchDepth;
    if (d.attachment && d.answerSeconds > 0 && d.remote())
        d.watchdog.arm(d.attachment, std::chrono::seconds(d.answerSeconds));
}

Connection::Impl::Call::~Call() {
    if (--d.watchDepth == 0) {
        d.watchdog.disarm();
        d.callsPaused();
    }
}

void Connection::Impl::failed(const DatabaseError& e) {
    const bool gaveUp = watchdog.fired();
    if (!gaveUp && !e.connectionLost())
        return;
    dropLost();
    watchdog.clearFired();
    if (gaveUp)
        throw DatabaseError(noAnswerText(), 0, isc_network_error, true);
}

void Connection::Impl::keepSpare(PreparedStatement&& p) {
    if (!p.statement)
        return;
    if (!attachment || p.generation != generation) {
        p.statement->release();  // its attachment is gone
        p.statement = nullptr;
        return;
    }
    if (spare.size() >= kSpareStatements) {
        Call call(*this);
        fb::freeStatement(spare.front().statement);
        spare.erase(spare.begin());
    }
    spare.push_back(std::move(p));
    p.statement = nullptr;
}

bool Connection::Impl::takeSpare(const QString& text, PreparedStatement& out) {
    for (auto it = spare.begin(); it != spare.end(); ++it)
        if (it->generation == generation && it->text == text) {
            out = std::move(*it);
            spare.erase(it);
            return true;
        }
    return false;
}

void Connection::Impl::freeSpare() {
    if (spare.empty())
        return;
    Call call(*this);
    for (PreparedStatement& p : spare)
        fb::freeStatement(p.statement);
    spare.clear();
}

void Connection::Impl::abandonTransaction() {
    if (!transaction)
        return;
    Call call(*this);
    fb::Status s;
    transaction->rollback(s.get());
    if (s.failed())
        transaction->release();
    transaction = nullptr;
}

void Connection::Impl::forgetAttachment() {
    for (Query* q : queries)
        q->releaseStatements();
    freeSpare();
    abandonTransaction();
    if (attachment) {
        Call call(*this);
        fb::Status s;
        ++trips.detach;
        attachment->detach(s.get());
        if (s.failed())
            attachment->release();
        attachment = nullptr;
    }
    live = false;
    reused = false;
}

void Connection::Impl::dropLost() {
    if (!attachment || dropping)
        return;
    dropping = true;
    const bool wasDisconnecting = disconnecting;
    disconnecting = true;  // a close event that disconnects or commits finds nothing to do
    // The server can take no commit now: the transaction goes first, so
    // that no close event commits it.
    abandonTransaction();
    try {
        closeQueries();
    } catch (...) {
        // The lost connection is what the caller reports.
    }
    forgetAttachment();
    disconnecting = wasDisconnecting;
    dropping = false;
}

bool Connection::Impl::isRegistered(const Query* q) const {
    return std::find(queries.begin(), queries.end(), q) != queries.end();
}

void Connection::Impl::ensureTransaction() {
    if (!live)
        self->connect();
    else if (!attachment)
        attachFresh();  // let go while the screen sat idle on its rows
    if (!transaction)
        startTransaction();
}

// The first call on an attachment taken back from a disconnect is always
// this one, since the disconnect ended the transaction: here alone a dead
// attachment is replaced and the call made again, before anything was done.
void Connection::Impl::startTransaction() {
    try {
        startTransactionOnce();
    } catch (const DatabaseError& e) {
        const bool retry = reused && e.connectionLost() && !watchdog.fired();
        reused = false;
        if (!retry)
            throw;
        forgetAttachment();
        attachFresh();
        live = true;
        startTransactionOnce();
    }
    reused = false;
}

void Connection::Impl::startTransactionOnce() {
    fb::Status s;
    fb::Xpb tpb(fb::util()->getXpbBuilder(s.get(), IXpbBuilder::TPB, nullptr, 0));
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
    Call call(*this);
    ITransaction* t = attachment->startTransaction(s.get(), length, buffer);
    s.check();
    transaction = t;
    transactionSince = std::chrono::steady_clock::now();
    written = false;
}

void Connection::Impl::endTransaction(bool commit) {
    if (!transaction)
        return;
    fb::Status s;
    ++trips.commit;
    Call call(*this);
    if (commit)
        transaction->commit(s.get());
    else
        transaction->rollback(s.get());
    if (s.failed())
        s.raise();  // the transaction stays as it was
    transaction = nullptr;  // released by a successful commit or rollback
}

void Connection::Impl::commitKeepingRows() {
    if (!transaction)
        return;
    Call call(*this);
    const std::vector<Query*> open = queries;
    for (Query* q : open)
        if (isRegistered(q))
            q->keepRows();
    endTransaction(true);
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
    Call call(*this);
    const QByteArray utf8 = text.toUtf8();
    IStatement* st = attachment->prepare(s.get(), transaction, 0, utf8.constData(), 3,
                                         IStatement::PREPARE_PREFETCH_METADATA);
    s.check();
    return st;
}

namespace {
std::function<void(const StatementTrace&)>& observerSlot() {
    static std::function<void(const StatementTrace&)> observer;
    return observer;
}
} // namespace

void setStatementObserver(std::function<void(const StatementTrace&)> observer) { observerSlot() = std::move(observer); }

const std::function<void(const StatementTrace&)>& statementObserver() { return observerSlot(); }

void reportStatement(IStatement* st, StatementTrace trace) {
    const auto& observer = statementObserver();
    if (!observer)
        return;
    if (st) {
        // A statement with no plan of its own (DDL, a commit) answers with
        // an error here, which is no failure of the statement.
        fb::Status s;
        const char* plan = st->getPlan(s.get(), false);
        if (!s.failed() && plan)
            trace.plan = QString::fromUtf8(plan).trimmed();
    }
    observer(trace);
}

std::uint64_t Connection::Impl::affectedRecords(IStatement* stmt) {
    Call call(*this);
    fb::Status s;
    ++trips.fetch;
    const ISC_UINT64 n = stmt->getAffectedRecords(s.get());
    s.check();
    return n;
}

std::vector<QVariant> Connection::Impl::execute(IStatement* stmt, const std::vector<QVariant>& values,
                                                const QString& text) {
    Call call(*this);  // blobs of the values are written first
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
    written = true;
    const bool traced = static_cast<bool>(statementObserver());
    const auto started = traced ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    const auto run = [&] {
        stmt->execute(s.get(), transaction, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
                      outputs.empty() ? nullptr : outMeta.get(), outputs.empty() ? nullptr : outBuffer.data());
    };
    const auto sent = std::chrono::steady_clock::now();
    run();
    // The server counts a lock wait in whole seconds: one that ran out may
    // have taken up to a second less than the timeout.
    const bool waitRanOut =
        lockTimeout > 0 && std::chrono::steady_clock::now() - sent >= std::chrono::seconds(lockTimeout - 1);
    if (!waitRanOut && s.overtakenByACommittedChange()) {
        // Another writer's change of the row this write waited for is now
        // committed. Firebird 4 and later run such a statement again by
        // themselves (read consistency), and its guards then see the change;
        // do the same on Firebird 3 so the clerk is told the same by either:
        // nothing of the statement was done, and the transaction reads what
        // is committed, so the second run is the statement as if sent now.
        qWarning("data: a write waited for another writer's committed change; run again on it");
        s.clear();
        ++trips.execute;
        run();
    }
    s.check();
    if (traced) {
        StatementTrace trace;
        trace.text = text;
        trace.started = started;
        trace.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        reportStatement(stmt, std::move(trace));
    }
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
        Call call(*this);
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
        Call call(*this);
        fb::freeStatement(st);
        throw;
    }
    Call call(*this);
    fb::freeStatement(st);
    primaryKeys.insert(table, keys);
    return keys;
}

// ---------------------------------------------------------------------------
// Connection

Connection::Connection() : impl_(std::make_unique<Impl>()), transaction_(*this) { impl_->self = this; }

Connection::~Connection() {
    // Its owner is going away: the queries' handlers may belong to objects
    // already half destroyed, so they close without events. The program
    // ends here too: a kept attachment is detached.
    impl_->destroying = true;
    try {
        disconnect();
    } catch (...) {
    }
    Impl& d = *impl_;
    try {
        d.forgetAttachment();  // what a failed disconnect left behind, or the kept attachment
    } catch (...) {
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
void Connection::setKeepAttachedSeconds(int seconds) { impl_->keepSeconds = std::max(seconds, 0); }
int Connection::keepAttachedSeconds() const { return impl_->keepSeconds; }
std::shared_future<bool> Connection::probeServer() const {
    const Impl& d = *impl_;
    if (!d.remote()) {
        std::promise<bool> local;
        local.set_value(true);
        return local.get_future().share();
    }
    Watchdog::Probe probe = Watchdog::probeFor(d.settings, std::max(d.answerSeconds, 3));
    // A thread of its own that nobody joins: a future of std::async would
    // make whoever lets go of the answer last (a screen closing, a box
    // opening over it) wait out the probe's connect on the GUI thread.
    std::promise<bool> answer;
    std::shared_future<bool> answered = answer.get_future().share();
    std::thread([probe = std::move(probe), answer = std::move(answer)]() mutable {
        try {
            answer.set_value(Watchdog::serverAnswers(probe));
        } catch (...) {
            answer.set_exception(std::current_exception());
        }
    }).detach();
    return answered;
}

void Connection::setTransactionEnd(int idleSeconds, int ageSeconds) {
    impl_->endIdleSeconds = std::max(idleSeconds, 0);
    impl_->endAgeSeconds = std::max(ageSeconds, 0);
}
void Connection::setAnswerTimeout(int seconds) {
    impl_->answerSeconds = std::max(seconds, 0);
    if (impl_->attachment)
        impl_->setUpProbe();
}
int Connection::answerTimeout() const { return impl_->answerSeconds; }
void Connection::setBusyServerTimeout(int seconds) {
    impl_->busySeconds = std::max(seconds, 0);
    impl_->watchdog.setBusyLimit(std::chrono::seconds(impl_->busySeconds));
}
int Connection::busyServerTimeout() const { return impl_->busySeconds; }
ConnectionSettings Connection::settings() const { return impl_->settings; }

QString Connection::noAnswerText() {
    return QStringLiteral("Sunucu cevap vermiyor..\n\rAğ bağlantınızı kontrol edin");
}

QString Connection::lostConnectionText() {
    return QStringLiteral("Sunucu bağlantısı kesildi..\n\rAğ bağlantınızı kontrol edip tekrar deneyin.");
}

QString Connection::connectString() const {
    const ConnectionSettings& s = impl_->settings;
    if (s.hostName.trimmed().isEmpty())
        return s.databaseName;
    return s.hostName.trimmed() + QLatin1Char(':') + s.databaseName;
}

bool Connection::connected() const { return impl_->live; }
bool Connection::attached() const { return impl_->attachment != nullptr; }
Transaction& Connection::transaction() { return transaction_; }
const RoundTrips& Connection::roundTrips() const { return impl_->trips; }
void Connection::resetRoundTrips() { impl_->trips = RoundTrips{}; }

namespace {

// Firebird 4 and later answer with types a Firebird 3 client cannot read
// ("Data type unknown"): CURRENT_TIMESTAMP and the monitoring tables' dates
// with a time zone, SUM over NUMERIC as a 128-bit numeric. Such an engine is
// asked at attach to describe them as Firebird 3 did. The item is
// isc_dpb_set_bind of Firebird 4's headers; a Firebird 3 client passes it on
// unread, and a Firebird 3 server is never sent it.
constexpr unsigned char dpbSetBind = 93;
constexpr const char* legacyBinds = "time zone to legacy; decfloat to legacy; int128 to legacy";

// Whether the engine behind a connect string has the newer types, as learned
// at the first attach to it: its database's on-disk structure is 13 or later
// exactly when the engine is Firebird 4 or later. Kept for the process, so a
// terminal asks once, not at every attach.
std::mutex newTypesLock;
std::map<QString, bool>& newTypesByTarget() {
    static std::map<QString, bool> known;
    return known;
}

std::optional<bool> knownNewTypes(const QString& target) {
    const std::lock_guard<std::mutex> guard(newTypesLock);
    const auto& known = newTypesByTarget();
    if (const auto it = known.find(target); it != known.end())
        return it->second;
    return std::nullopt;
}

void rememberNewTypes(const QString& target, bool newTypes) {
    const std::lock_guard<std::mutex> guard(newTypesLock);
    newTypesByTarget()[target] = newTypes;
}

// The major version of the database's on-disk structure.
int odsMajor(IAttachment* att) {
    fb::Status s;
    const unsigned char items[] = {isc_info_ods_version, isc_info_end};
    unsigned char answer[16] = {};
    att->getInfo(s.get(), sizeof items, items, sizeof answer, answer);
    s.check();
    if (answer[0] != isc_info_ods_version)
        return 0;
    const auto length = static_cast<short>(isc_portable_integer(answer + 1, 2));
    if (length <= 0 || length > 4)
        return 0;
    return static_cast<int>(isc_portable_integer(answer + 3, length));
}

bool sameTarget(const ConnectionSettings& a, const ConnectionSettings& b) {
    return a.hostName.trimmed() == b.hostName.trimmed() && a.databaseName == b.databaseName &&
           a.userName == b.userName && a.password == b.password && a.charSet == b.charSet;
}
} // namespace

void Connection::Impl::attachFresh(bool create) {
    const QString target = self->connectString();
    const std::optional<bool> newTypes = knownNewTypes(target);
    attachOnce(create, newTypes.value_or(false));
    if (newTypes)
        return;
    ++trips.attach;  // the question below is part of a first attach
    bool learned = false;
    {
        Call call(*this);
        learned = odsMajor(attachment) >= 13;
    }
    rememberNewTypes(target, learned);
    if (learned) {
        // Attached without the binds: once again with them, now the file exists.
        forgetAttachment();
        attachOnce(false, true);
    }
}

void Connection::Impl::attachOnce(bool create, bool legacyTypes) {
    fb::Status s;
    if (!provider)
        provider = fb::master()->getDispatcher();
    fb::Xpb dpb(fb::util()->getXpbBuilder(s.get(), IXpbBuilder::DPB, nullptr, 0));
    s.check();
    dpb->insertTag(s.get(), isc_dpb_utf8_filename);
    if (!settings.userName.isEmpty())
        dpb->insertString(s.get(), isc_dpb_user_name, settings.userName.toUtf8().constData());
    if (!settings.password.isEmpty())
        dpb->insertString(s.get(), isc_dpb_password, settings.password.toUtf8().constData());
    dpb->insertString(s.get(), isc_dpb_lc_ctype,
                      (settings.charSet.isEmpty() ? QStringLiteral("UTF8") : settings.charSet).toUtf8().constData());
    dpb->insertInt(s.get(), isc_dpb_sql_dialect, 3);
    if (create)
        dpb->insertString(s.get(), isc_dpb_set_db_charset, "UTF8");
    if (remote() && answerSeconds > 0)
        dpb->insertInt(s.get(), isc_dpb_connect_timeout, answerSeconds);
    if (legacyTypes)
        dpb->insertString(s.get(), dpbSetBind, legacyBinds);
    s.check();
    const unsigned length = dpb->getBufferLength(s.get());
    const unsigned char* buffer = dpb->getBuffer(s.get());
    s.check();
    const QString target = self->connectString();
    watchdog.clearFired();
    ++trips.attach;
    const auto started = std::chrono::steady_clock::now();
    IAttachment* att = create ? provider->createDatabase(s.get(), target.toUtf8().constData(), length, buffer)
                              : provider->attachDatabase(s.get(), target.toUtf8().constData(), length, buffer);
    if (s.failed()) {
        // A server that lets the connect timeout run out does not answer.
        const bool timedOut = remote() && answerSeconds > 0 && s.connectionLost() &&
                              std::chrono::steady_clock::now() - started >= std::chrono::seconds(answerSeconds) -
                                                                              std::chrono::milliseconds(500);
        if (timedOut)
            throw DatabaseError(noAnswerText(), 0, isc_network_error, true);
        s.raise();
    }
    attachment = att;
    attachedAs = settings;
    setUpProbe();
    ++generation;
    reused = false;
    if (keysFor != target) {
        primaryKeys.clear();
        keysFor = target;
    }
}

void Connection::Impl::setUpProbe() {
    // A local database, or calls that wait for ever, have nothing to ask.
    watchdog.setProbe(remote() && answerSeconds > 0 ? Watchdog::probeFor(settings, answerSeconds) : Watchdog::Probe());
    watchdog.setBusyLimit(std::chrono::seconds(busySeconds));
}

void Connection::Impl::callsPaused() {
    keptSince = std::chrono::steady_clock::now();
    QThread* here = QThread::currentThread();
    if (!QCoreApplication::instance() || !here->eventDispatcher())
        return;
    if (attachment && keepSeconds > 0)
        scheduleIdleRelease();
    if (!transaction || endIdleSeconds <= 0)
        return;
    if (!endTimer) {
        endTimer = std::make_unique<QTimer>();
        endTimer->setSingleShot(true);
        endTimer->callOnTimeout([this] { endIdleTransaction(); });
    }
    if (endTimer->thread() != here)
        return;
    const bool old = keptSince - transactionSince >= std::chrono::seconds(endAgeSeconds);
    endTimer->start(old ? std::chrono::milliseconds(0) : std::chrono::milliseconds(endIdleSeconds * 1000));
}

void Connection::Impl::endIdleTransaction() {
    if (!transaction || watchDepth > 0 || disconnecting || dropping || destroying)
        return;
    try {
        commitKeepingRows();
    } catch (const DatabaseError& e) {
        // Nobody is waiting for this commit, and every write was committed
        // by its own step: the screens keep their rows, and the next call
        // attaches afresh when the link is what failed.
        qWarning("data: ending an idle transaction failed: %s (gds %ld)", qUtf8Printable(e.message()),
                 static_cast<long>(e.gdsCode()));
        letAttachmentGo();
    }
}

void Connection::Impl::letAttachmentGo() {
    const bool wasLive = live;
    // A server gone meanwhile only makes the detach fail, which nobody
    // waits for.
    try {
        forgetAttachment();
    } catch (...) {
    }
    live = wasLive;
    watchdog.clearFired();
}

void Connection::Impl::scheduleIdleRelease() {
    QThread* here = QThread::currentThread();
    if (!QCoreApplication::instance() || !here->eventDispatcher())
        return;  // no event loop to run a timer: the next connect checks
    if (!idleTimer) {
        idleTimer = std::make_unique<QTimer>();
        idleTimer->setSingleShot(true);
        idleTimer->callOnTimeout([this] { releaseIdle(); });
    }
    if (idleTimer->thread() == here)
        idleTimer->start(std::chrono::seconds(keepSeconds));
}

void Connection::Impl::releaseIdle() {
    if (disconnecting || dropping || destroying || !attachment || watchDepth > 0)
        return;
    if (transaction) {
        endIdleTransaction();
        if (!attachment)
            return;
    }
    // Its prepared statements hold the tables the desktop program may want
    // to change, and a database shut down for maintenance would have to
    // throw the terminal off; the next call attaches afresh, and a screen
    // still showing its rows keeps them.
    letAttachmentGo();
}

void Connection::connect() {
    Impl& d = *impl_;
    if (d.live)
        return;
    const bool keep = d.attachment && d.keepSeconds > 0 && sameTarget(d.attachedAs, d.settings) &&
                      std::chrono::steady_clock::now() - d.keptSince <= std::chrono::seconds(d.keepSeconds);
    if (d.idleTimer)
        d.idleTimer->stop();
    if (keep) {
        d.reused = true;
    } else {
        d.forgetAttachment();  // kept too long, or for other settings
        d.attachFresh();
    }
    d.live = true;
    if (afterConnect)
        afterConnect();
}

void Connection::createDatabase() {
    Impl& d = *impl_;
    if (d.live)
        disconnect();
    d.guarded([&] {
        d.forgetAttachment();
        d.attachFresh(true);
    });
    d.live = true;
    if (afterConnect)
        afterConnect();
}

void Connection::connectFresh() {
    if (impl_->live)
        return;
    // With nothing kept, the connect attaches.
    impl_->forgetAttachment();
    connect();
}

void Connection::disconnect() {
    Impl& d = *impl_;
    if (!d.live || d.disconnecting)
        return;
    d.guarded([&] {
        d.disconnecting = true;
        FirstError errors;
        errors.attempt([&] { d.closeQueries(); });
        bool lost = false;
        if (d.transaction) {
            try {
                d.endTransaction(true);
            } catch (const DatabaseError& e) {
                if (!errors.error)
                    errors.error = std::current_exception();
                lost = e.connectionLost() || d.watchdog.fired();
                if (!lost) {
                    // The connection goes down regardless: undo what could not be kept.
                    d.abandonTransaction();
                }
            }
        }
        d.live = false;
        d.disconnecting = false;
        if (lost || d.keepSeconds == 0 || d.destroying) {
            // Nothing is kept: a lost attachment is of no use, and the
            // settings or the program's end want it gone.
            d.forgetAttachment();
        } else {
            d.keptSince = std::chrono::steady_clock::now();
            d.scheduleIdleRelease();
        }
        errors.rethrow();
    });
}

void Connection::reconnect() { reconnect({}); }

void Connection::reconnect(const std::function<void()>& readBack) {
    Impl& d = *impl_;
    if (!d.live || d.disconnecting)
        return;
    d.guarded([&] {
        d.disconnecting = true;
        FirstError errors;
        errors.attempt([&] { d.closeQueries(); });
        d.disconnecting = false;
        if (readBack && !errors.error) {
            try {
                readBack();
            } catch (const DatabaseError& e) {
                // A link lost while reading took the uncommitted work with it.
                if (e.connectionLost() || !d.transaction)
                    throw;
                errors.error = std::current_exception();
            } catch (...) {
                errors.error = std::current_exception();
            }
        }
        if (d.transaction) {
            try {
                d.commitKeepingRows();
            } catch (const DatabaseError& e) {
                if (!errors.error)
                    errors.error = std::current_exception();
                if (!e.connectionLost() && !d.watchdog.fired()) {
                    // As a disconnect whose commit fails: what could not be
                    // kept is undone and the connection goes down.
                    d.abandonTransaction();
                    d.live = false;
                    d.keptSince = std::chrono::steady_clock::now();
                    d.scheduleIdleRelease();
                }
            }
        }
        errors.rethrow();
        if (afterConnect)
            afterConnect();
    });
}

void Connection::executeImmediate(const QString& sql, const std::vector<QVariant>& values) {
    Impl& d = *impl_;
    d.guarded([&] { d.runOnce(sql::parseParams(sql).text, values); });
}

void Connection::Impl::runOnce(const QString& text, const std::vector<QVariant>& values) {
    ensureTransaction();
    IStatement* st = prepare(text);
    Call call(*this);
    try {
        execute(st, values, text);
    } catch (...) {
        fb::freeStatement(st);
        throw;
    }
    fb::freeStatement(st);
}

void Connection::executeScript(const QString& script) {
    static const QRegularExpression alreadySpoken(QStringLiteral("^set (names|sql dialect) "));
    static const QRegularExpression dataStatement(QStringLiteral("^(insert|update|delete|merge|select|with|execute) "));
    Impl& d = *impl_;
    for (const QString& statement : sql::scriptStatements(script)) {
        const QString words = sql::codeOnly(statement).simplified().toLower() + QLatin1Char(' ');
        if (alreadySpoken.match(words).hasMatch())
            continue;
        if (words.startsWith(QLatin1String("set ")))
            throw DatabaseError(QStringLiteral("isql command not supported in a script: %1").arg(statement));
        if (words == QLatin1String("commit ") || words == QLatin1String("commit work ")) {
            transaction_.commit();
            continue;
        }
        d.guarded([&] { d.runOnce(statement, {}); });
        if (!dataStatement.match(words).hasMatch())
            transaction_.commit();
    }
    if (transaction_.inTransaction())
        transaction_.commit();
}

// ---------------------------------------------------------------------------
// Transaction

bool Transaction::inTransaction() const { return conn_.impl_->transaction != nullptr; }

bool Transaction::workPending() const { return conn_.impl_->transaction != nullptr && conn_.impl_->written; }

void Transaction::start() {
    Connection::Impl& d = *conn_.impl_;
    d.guarded([&] { d.ensureTransaction(); });
}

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

void Transaction::commit() {
    Connection::Impl& d = *conn_.impl_;
    d.guarded([&] { closeQueriesAndEnd(d, true); });
}

void Transaction::commitRetaining() {
    Connection::Impl& d = *conn_.impl_;
    if (!d.transaction)
        return;
    d.guarded([&] {
        fb::Status s;
        ++d.trips.commit;
        Connection::Impl::Call call(d);
        d.transaction->commitRetaining(s.get());
        s.check();
        d.written = false;
    });
}

void Transaction::commitKeepingRows() {
    Connection::Impl& d = *conn_.impl_;
    d.guarded([&] { d.commitKeepingRows(); });
}

void Transaction::rollback() {
    Connection::Impl& d = *conn_.impl_;
    d.guarded([&] { closeQueriesAndEnd(d, false); });
}

} // namespace data
