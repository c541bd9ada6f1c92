#include "store/CheckJournal.h"

#include <cstdio>
#include <map>

#include "store/Clerk.h"
#include "store/Plan.h"

namespace storeday {

namespace {

// The lines a terminal writes, with the journal's words for them. The
// desktop's sale lines are told by their quantity; it adds no purchase
// lines.
struct Lines {
    const char* what;
    const char* table;
    const char* id;        // the line's id: the row's satir_id
    const char* quantity;
    const char* document;  // the line's document: the row's column of it
    const char* header;    // that document's header and its id
    const char* headerId;
    const char* added;
    const char* removed;
};
const Lines LineKinds[] = {
    {"sale", "sfatdetay", "sfatid", "sfatmiktar", "satis_id", "sbaslik", "satid", "satış satırı eklendi",
     "satış satırı silindi"},
    {"purchase", "alfatdetay", "alfid", "alfmiktar", "alis_id", "alfatbaslik", "alid", "alış satırı eklendi",
     "alış satırı silindi"},
};

QString sql(const Lines& k, const char* text) {
    return QString::fromUtf8(text)
        .replace(QStringLiteral("$table"), QLatin1String(k.table))
        .replace(QStringLiteral("$id"), QLatin1String(k.id))
        .replace(QStringLiteral("$quantity"), QLatin1String(k.quantity))
        .replace(QStringLiteral("$document"), QLatin1String(k.document))
        .replace(QStringLiteral("$header"), QLatin1String(k.header))
        .replace(QStringLiteral("$hid"), QLatin1String(k.headerId));
}

const QString SaleClosed = QStringLiteral("satış kapatıldı");

// A key is made afresh for every write: two rows under one would make the
// read-back after a lost answer find the wrong write.
void keysTwice(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select anahtar, count(*) from terminal_gunluk group by anahtar having count(*) > 1")))
        f.add(QStringLiteral("journal: one key on several rows"), QStringLiteral("key %1: %2 rows").arg(c[0], c[1]));
}

// Every terminal's line stored has the row of the "+" that stored it, once.
void storedLinesWithoutTheirRow(Db& db, const Lines& k, Findings& f) {
    for (const QStringList& c : db.rows(sql(k, "select d.$id, d.$quantity, (select count(*) from terminal_gunluk j "
                                               "where j.satir_id = d.$id and j.islem = :a) from $table d "
                                               "where d.$quantity < :dq"),
                                        {QString::fromUtf8(k.added), DesktopLineQty}))
        if (c[2].toInt() != 1)
            f.add(QStringLiteral("journal: a terminal's stored %1 line not journaled once").arg(QLatin1String(k.what)),
                  QStringLiteral("line %1, quantity %2: %3 rows").arg(c[0], c[1], c[2]));
}

// A "+" journaled with no line stored: the line was not stored, unless a
// "-" journaled its removal or the document went with its lines. A "-"
// journaled with its line still stored did not remove it.
void lineRowsOfWritesNotStored(Db& db, const Lines& k, Findings& f) {
    for (const QStringList& c : db.rows(
             sql(k, "select j.$document, j.satir_id, j.islem, j.degisim from terminal_gunluk j "
                    "where exists (select 1 from $header h where h.$hid = j.$document) and ("
                    "(j.islem = :a and not exists (select 1 from $table d where d.$id = j.satir_id) "
                    "  and not exists (select 1 from terminal_gunluk r where r.satir_id = j.satir_id and r.islem = :r)) "
                    "or (j.islem = :r2 and exists (select 1 from $table d where d.$id = j.satir_id)))"),
             {QString::fromUtf8(k.added), QString::fromUtf8(k.removed), QString::fromUtf8(k.removed)}))
        f.add(QStringLiteral("journal: a row of a %1 line write that is not stored").arg(QLatin1String(k.what)),
              QStringLiteral("document %1, line %2: %3 (%4)").arg(c[0], c[1], c[2], c[3]));
}

// A closing the clerk was told of has its row; a closing row's sale is
// closed, unless the desktop reopened it or it is gone.
void closings(Db& db, const Results& r, const Desktop& desk, Findings& f) {
    for (int id : r.closedSales) {
        if (desk.deleted.count(id) || r.deleted.count(id))
            continue;
        const auto rows = db.rows(QStringLiteral("select count(*) from terminal_gunluk where satis_id = :i and islem = :c"),
                                  {id, SaleClosed});
        if (rows.empty() || rows[0][0].toInt() == 0)
            f.add(QStringLiteral("journal: a closing told stored without its row"), QStringLiteral("sale %1").arg(id));
    }
    for (const QStringList& c : db.rows(QStringLiteral(
             "select distinct j.satis_id from terminal_gunluk j join sbaslik h on h.satid = j.satis_id "
             "where j.islem = :c and h.satak <> 'K'"),
             {SaleClosed}))
        if (!desk.everReopened.count(c[0].toInt()))
            f.add(QStringLiteral("journal: a row of a closing that is not stored"), QStringLiteral("sale %1").arg(c[0]));
}

// Writes that only the terminals make, counted by what they are about:
// as many stored as journaled. A reading keeps no product of its own, so
// readings are counted for the whole store.
struct Counted {
    const char* what;
    const char* stored;   // the subject, the count of the stored writes
    const char* action;
    const char* subject;  // the journal's expression of it
};
const Counted CountedKinds[] = {
    {"payments", "select 'customer ' || chmfid, count(*) from carikart where ckodtip = 'Borç' group by 1", "ödeme",
     "'customer ' || cari_id"},
    {"count readings", "select 'the store', count(*) from stkokunan group by 1", "sayım okundu", "'the store'"},
    {"initial stocks", "select 'product ' || trim(stuid), count(*) from stok where stasfno = 'ILK STOK' group by 1",
     "ilk stok", "'product ' || urun_id"},
};

void countedAgainstRows(Db& db, const Counted& k, Findings& f) {
    std::map<QString, std::pair<int, int>> counts;  // subject -> (stored, journaled)
    for (const QStringList& c : db.rows(QString::fromUtf8(k.stored)))
        counts[c[0]].first = c[1].toInt();
    for (const QStringList& c : db.rows(QStringLiteral("select %1, count(*) from terminal_gunluk where islem = :a "
                                                       "group by 1")
                                            .arg(QLatin1String(k.subject)),
                                        {QString::fromUtf8(k.action)}))
        counts[c[0]].second = c[1].toInt();
    for (const auto& [subject, n] : counts)
        if (n.first != n.second)
            f.add(QStringLiteral("journal: %1 stored not as many as their rows").arg(QLatin1String(k.what)),
                  QStringLiteral("%1: %2 stored, %3 journaled").arg(subject).arg(n.first).arg(n.second));
}

} // namespace

// A row put down to another handheld than the one its clerk worked on
// would send whoever reads the history to the wrong device. The desktop and
// the tampering write as other users.
void handhelds(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select kullanici, el_terminali, count(*) from terminal_gunluk group by kullanici, el_terminali"))) {
        bool isNumber = false;
        const int k = c[0].mid(1).toInt(&isNumber);
        if (!isNumber || c[0] != clerkName(k) || c[1] == handheldName(k))
            continue;
        f.add(QStringLiteral("journal: a clerk's row put down to another handheld"),
              QStringLiteral("%1 on %2: %3 rows").arg(c[0], c[1], c[2]));
    }
}

void checkJournal(Db& db, const Results& r, const Desktop& desk, Findings& f) {
    keysTwice(db, f);
    handhelds(db, f);
    for (const Lines& k : LineKinds) {
        storedLinesWithoutTheirRow(db, k, f);
        lineRowsOfWritesNotStored(db, k, f);
    }
    closings(db, r, desk, f);
    for (const Counted& k : CountedKinds)
        countedAgainstRows(db, k, f);
    const auto counted = db.rows(QStringLiteral(
        "select count(*), count(distinct kullanici), list(distinct el_terminali, ', ') from terminal_gunluk"));
    std::printf("journal: %s rows of %s users, handhelds %s\n", qPrintable(counted[0][0]), qPrintable(counted[0][1]),
                qPrintable(counted[0][2]));
}

} // namespace storeday
