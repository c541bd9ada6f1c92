#pragma once

// A store of real size for the tests that read it through the server: rows
// made by the server itself in one block, the rows the terminal's
// attachment has read as the monitoring tables count them, and the
// program's resident memory.

#include <QFile>
#include <QString>

#include "support/TestDb.h"

namespace testsupport {

// `count` products, ids 1.., every barcode beginning with 8690 as in a store
// where the barcodes share the country's prefix.
inline void fillProducts(const TestDb& db, int count) {
    db.exec(QStringLiteral("execute block as declare i integer = 1; begin "
                           "while (i <= %1) do begin "
                           "insert into urunler (uid, ukod, ubarkod, uad, usonsatfiy, ukdvmatrah, uakpas) values "
                           "(:i, 'K' || :i, '8690' || lpad(:i, 9, '0'), 'Ürün ' || :i, 10.5, 18, 'A'); "
                           "i = i + 1; end end")
                .arg(count));
}

// Records read (in order or by an index) by every attachment to the
// database that came over the network, the one asking excepted: the
// terminal's, in a test where only the terminal goes through the server.
inline qint64 remoteReads(const TestDb& db) {
    return db
        .scalar(QStringLiteral(
            "select coalesce(sum(r.mon$record_seq_reads + r.mon$record_idx_reads), 0) "
            "from mon$attachments a join mon$record_stats r on r.mon$stat_id = a.mon$stat_id "
            "where a.mon$remote_protocol is not null and a.mon$attachment_id <> current_connection"))
        .toLongLong();
}

// The program's resident memory, in kB (0 where /proc does not tell it).
inline qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// What a screen costs from the moment this is made: the records the
// terminal's attachment reads on the server and the program's growth.
class ScreenCost {
public:
    explicit ScreenCost(const TestDb& db) : db_(db), reads_(remoteReads(db)), kb_(residentKb()) {}
    qint64 reads() const { return remoteReads(db_) - reads_; }
    qint64 grownKb() const { return residentKb() - kb_; }

private:
    const TestDb& db_;
    qint64 reads_;
    qint64 kb_;
};

} // namespace testsupport
