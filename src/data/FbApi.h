#pragma once

// Private to the data layer: the pieces of the Firebird object interface it
// uses, wrapped so that every interface obtained is released and every
// failure becomes a data::DatabaseError carrying the client library's text.

#include <firebird/Interface.h>

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

#include "data/Database.h"

namespace data::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// Whether a status vector says that the connection to the server is gone.
bool connectionLost(const intptr_t* errors);
// What Firebird 3 answers a write that waited for another transaction's
// change of its row once that transaction committed it (an update conflict,
// or a message naming the erased record), where Firebird 4 and later run the
// statement again on the committed version. Firebird 3 answers a wait that
// ran out with the same update conflict: the caller tells them apart by the
// time the write took.
bool overtakenByACommittedChange(const intptr_t* errors);
// What the clerk reads for an error the server gives in its own English
// words, when the terminal has plain words of its own for it; empty when not
// (the server's text then stands, for the data layer's users).
QString plainWords(const intptr_t* errors);

// A status vector for one call or a short run of calls.
class Status {
public:
    Status() : status_(master()->getStatus()), wrapper_(status_) {}
    ~Status() { status_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const { return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void clear() { wrapper_.init(); }
    // Raises DatabaseError when the last call failed.
    void check() {
        if (failed())
            raise();
    }
    [[noreturn]] void raise();
    DatabaseError error();
    bool connectionLost() const { return failed() && fb::connectionLost(status_->getErrors()); }
    bool overtakenByACommittedChange() const {
        return failed() && fb::overtakenByACommittedChange(status_->getErrors());
    }

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

// An owned reference to a reference-counted interface.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p_)
            p_->release();
        p_ = p;
    }
    // Gives up ownership without releasing (after a call that released it).
    T* take() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// A parameter block being built (attach, transaction, service).
struct XpbDeleter {
    void operator()(Firebird::IXpbBuilder* b) const {
        if (b)
            b->dispose();
    }
};
using Xpb = std::unique_ptr<Firebird::IXpbBuilder, XpbDeleter>;

// One column (or parameter) of a message as the server described it.
struct Column {
    unsigned type = 0;      // SQL_xxx without the nullable bit
    int subType = 0;
    int scale = 0;          // Firebird's scale: 0 or negative
    unsigned length = 0;    // bytes in the message
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    QString alias;          // the result column's name
    QString field;          // the table column it reads, if any
    QString relation;       // the table it reads, if any
    FieldType fieldType = FieldType::Text;
    int chars = 0;          // characters for text columns
};

// Describes every column of `meta`.
std::vector<Column> describe(Firebird::IMessageMetadata* meta);
FieldType fieldTypeOf(unsigned type, int subType, int scale);

// What reading or writing blobs needs.
struct BlobContext {
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
    RoundTrips* trips = nullptr;
};

// The value of column `c` in message `buffer`: qint64, double, QString,
// QDate, QTime, QDateTime, bool or QByteArray; an invalid QVariant for null.
QVariant readValue(const unsigned char* buffer, const Column& c, const BlobContext& ctx);

// An input message with values bound to the statement's parameters. The
// metadata is the described one adjusted so that each value travels in a
// type that holds it (exact numerics as 64-bit, floats as double, texts as
// variable text as long as the value).
struct InputMessage {
    Ref<Firebird::IMessageMetadata> meta;
    std::vector<unsigned char> buffer;
};
InputMessage bindInput(Firebird::IMessageMetadata* described, const std::vector<QVariant>& values,
                       const BlobContext& ctx);

// Conversions shared by fields and parameters (regional settings apply).
// Each raises tk::ConversionError with the classic text on bad input.
qint64 textToInteger(const QString& text);
double textToFloat(const QString& text);
QDate textToDate(const QString& text);
QTime textToTime(const QString& text);
QDateTime textToDateTime(const QString& text);
QString valueToText(const QVariant& v);
bool isNullValue(const QVariant& v);

// Characters of `v` as a text parameter of column `c`, counted as the
// server counts them in the column's character set; -1 when it is null or
// `c` is no text.
int textChars(const Column& c, const QVariant& v);

// Frees a prepared statement on the server and forgets it; a statement whose
// attachment is already gone is only released.
void freeStatement(Firebird::IStatement*& st);

} // namespace data::fb
