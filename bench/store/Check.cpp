#include "store/Check.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "store/CheckJournal.h"
#include "store/Clerk.h"
#include "store/Plan.h"
#include "base/Regional.h"

namespace storeday {

namespace {

// What the clerks were told against what is stored, for writes named by a
// key: told stored is stored once, told failed is not stored, not knowable
// is stored at most once.
void holdToldAgainstStored(Findings& f, const QString& what, char told, int stored, const QString& name) {
    if (told == 'S' && stored != 1)
        f.add(QStringLiteral("%1 told stored, not stored once").arg(what),
              QStringLiteral("%1: stored %2 times").arg(name).arg(stored));
    else if (told == 'F' && stored != 0)
        f.add(QStringLiteral("%1 told not stored (or given up), stored").arg(what),
              QStringLiteral("%1: stored %2 times").arg(name).arg(stored));
    else if (told == 'U' && stored > 1)
        f.add(QStringLiteral("%1 stored more than once").arg(what),
              QStringLiteral("%1: stored %2 times").arg(name).arg(stored));
}

std::map<QString, int> countBy(Db& db, const QString& sql, const std::vector<QVariant>& values = {}) {
    std::map<QString, int> out;
    for (const QStringList& c : db.rows(sql, values))
        out[c[0] + QLatin1Char('\t') + c[1]] = c[2].toInt();
    return out;
}

// Whether document `id` (a sale, purchase invoice or count) is one of
// `terminals`' own; a pair's sale belongs to both of the pair.
bool writtenBy(int id, const std::set<int>& terminals) {
    for (int k : terminals)
        if (id == saleId(k, id % 100) || id == purchaseId(k) || id == countNumber(k) || id == sharedSaleId(k / 2))
            return true;
    return false;
}

QString reopenedNote(const Desktop& desk, int id) {
    return desk.everReopened.count(id) ? QStringLiteral(" (reopened by the desktop)") : QString();
}

// Closed sales, a row each: the header's amounts, the sum of the lines its
// closing counted, its lines and its account movements. A closing reads the
// lines and writes one stock movement per line of an active product in one
// statement, so the lines it counted are those with their movement. The
// desktop adds its lines without the header lock, and one that landed while
// a closing ran or after it has no movement and is in no total: that is the
// desktop's doing, left out here. A terminal's line always takes the lock, so
// every one of them must be counted.
using Rows = std::vector<QStringList>;
Rows closedSales(Db& db) {
    const QVariant desktopQty = DesktopLineQty;
    return db.rows(QStringLiteral(
        "select h.satid, coalesce(h.sattoplam, 0), coalesce(h.satgeneltop, 0), coalesce(h.satekiskonto, 0), "
        "coalesce(h.satisktoplam, 0), coalesce(h.sataratoplam, 0), coalesce(h.satekiskyuzde, 0), h.satfirmaid, "
        "(select coalesce(sum(cast(d.sfattoplam as numeric(18,2))), 0) from sfatdetay d where d.sfatbasid = h.satid "
        "  and (d.sfatmiktar < :dq or d.sfatak <> 'A' or exists (select 1 from stok s where s.stasid = "
        "  cast(h.satid as varchar(10)) and s.sttip = 'satış' and s.stuid = d.sfatuid and s.stadet = -d.sfatmiktar))), "
        "(select count(*) from sfatdetay d where d.sfatbasid = h.satid), "
        "(select count(*) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) and c.ckodtip = 'Alacak' "
        "  and c.cktip = 'Satış'), "
        "(select coalesce(sum(c.cktutar), 0) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) "
        "  and c.ckodtip = 'Alacak' and c.cktip = 'Satış'), "
        "(select list(distinct c.chmfid) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) "
        "  and c.ckodtip = 'Alacak' and c.cktip = 'Satış'), h.satkul "
        "from sbaslik h where h.satak = 'K' order by h.satid"),
        {desktopQty});
}

QString saleName(const Desktop& desk, const QStringList& c) {
    return QStringLiteral("sale %1%2").arg(c[0], reopenedNote(desk, c[0].toInt()));
}

void closedSaleTotals(const Rows& closed, const Desktop& desk, Findings& f) {
    for (const QStringList& c : closed)
        if (std::abs(c[1].toDouble() - c[8].toDouble()) > 0.005)
            f.add(QStringLiteral("closed sale: total is not the sum of the lines its closing counted"),
                  QStringLiteral("%1: header %2, lines %3").arg(saleName(desk, c), c[1], c[8]));
}

// The closing's own rule: discount = round(total * pct / 100, 2), grand
// total = total - discount; at both places it is stored.
void closedSaleDiscounts(const Rows& closed, const Desktop& desk, Findings& f) {
    for (const QStringList& c : closed) {
        const double total = c[1].toDouble(), grand = c[2].toDouble(), discount = c[3].toDouble();
        const double expected = discountOf(total, c[6].toInt());
        if (std::abs(discount - expected) > 0.0051 || std::abs(c[4].toDouble() - discount) > 0.0001 ||
            std::abs(grand - (total - discount)) > 0.0051 || std::abs(c[5].toDouble() - grand) > 0.0051)
            f.add(QStringLiteral("closed sale: discount or grand total against its total and percent"),
                  QStringLiteral("%1: total %2, %3%, discount %4 / %5 (expected %6), subtotal %7, grand total %8")
                      .arg(saleName(desk, c), c[1], c[6], c[3], c[4], QString::number(expected, 'f', 2), c[5], c[2]));
    }
}

// The terminals close only what they added lines to; the desktop may close
// an empty sale that no terminal had reached yet.
void closedWithoutLines(const Rows& closed, const Desktop& desk, Findings& f) {
    for (const QStringList& c : closed)
        if (c[9].toInt() == 0 && c[13].startsWith(QLatin1Char('K')))
            f.add(QStringLiteral("sale a terminal closed without lines"),
                  QStringLiteral("%1, closed by %2").arg(saleName(desk, c), c[13]));
}

// A closed sale charges its customer its grand total, once.
void closedSaleCharges(const Rows& closed, const Desktop& desk, Findings& f) {
    for (const QStringList& c : closed) {
        const QString sale = saleName(desk, c);
        if (c[10].toInt() != 1)
            f.add(QStringLiteral("closed sale: not exactly one account movement"),
                  QStringLiteral("%1: %2 movements").arg(sale, c[10]));
        else if (std::abs(c[11].toDouble() - c[2].toDouble()) > 0.005)
            f.add(QStringLiteral("closed sale: account movement is not the grand total"),
                  QStringLiteral("%1: movement %2, grand total %3").arg(sale, c[11], c[2]));
        else if (c[12] != c[7])
            f.add(QStringLiteral("closed sale: the customer charged is not the sale's"),
                  QStringLiteral("%1: charged %2, sale's customer %3").arg(sale, c[12], c[7]));
    }
}

// A terminal's line of an active product under a closed sale without
// its movement came after the closing (or the closing missed it).
void linesTheClosingMissed(Db& db, const Desktop& desk, Findings& f) {
    const QVariant desktopQty = DesktopLineQty;
    for (const QStringList& c : db.rows(QStringLiteral(
             "select h.satid, d.sfatuid, d.sfatmiktar from sbaslik h join sfatdetay d on d.sfatbasid = h.satid "
             "where h.satak = 'K' and d.sfatak = 'A' and d.sfatmiktar < :dq and not exists (select 1 from stok s where "
             "s.stasid = cast(h.satid as varchar(10)) and s.stasfno = h.satfatno and s.sttip = 'satış' "
             "and s.stuid = d.sfatuid and s.stadet = -d.sfatmiktar)"),
             {desktopQty}))
        f.add(QStringLiteral("terminal's line under a closed sale that its closing did not count"),
              QStringLiteral("sale %1%2: product %3, quantity %4").arg(c[0], reopenedNote(desk, c[0].toInt()), c[1], c[2]));
}

// An open sale has no movements: its closing writes them, a reopening takes
// them back.
void openSalesWithMovements(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select h.satid, (select count(*) from stok s where s.stasid = cast(h.satid as varchar(10)) "
             "  and s.sttip = 'satış'), "
             "(select count(*) from carikart c where c.ckasfid = cast(h.satid as varchar(10))) "
             "from sbaslik h where h.satak = 'A'")))
        if (c[1].toInt() + c[2].toInt() > 0)
            f.add(QStringLiteral("open sale with movements"),
                  QStringLiteral("sale %1: %2 stock, %3 account").arg(c[0], c[1], c[2]));
}

// The desktop stand-in adds its lines without the header lock, so one it adds
// while a sale's deletion waits to commit outlives the header: that line is
// the desktop's own doing, and only the terminals' lines are held to it.
void linesWithoutTheirSale(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select d.sfatbasid, count(*) from sfatdetay d where d.sfatmiktar < :dq and not exists (select 1 "
             "from sbaslik h where h.satfatno = cast(d.sfatbasid as varchar(10))) group by d.sfatbasid"),
             {QVariant(DesktopLineQty)}))
        f.add(QStringLiteral("lines without their sale"), QStringLiteral("sale %1: %2 lines").arg(c[0], c[1]));
}

// Each line's total is its quantity times its price as the line keeps it.
void lineTotals(Db& db, Findings& f) {
    const QVariant desktopQty = DesktopLineQty;
    for (const QStringList& c : db.rows(QStringLiteral(
             "select sfatbasid, sfatmiktar, sfattutar, sfattoplam from sfatdetay where sfatmiktar < :dq and "
             "abs(sfattoplam - sfatmiktar * cast(sfattutar as numeric(18,2))) > 0.005"),
             {desktopQty}))
        f.add(QStringLiteral("line total is not quantity times price"),
              QStringLiteral("sale %1, quantity %2: price %3, total %4").arg(c[0], c[1], c[2], c[3]));
}

// Each sale's lines by the quantity that names them: "sale\tqty" -> rows.
std::map<QString, int> saleLines(Db& db) {
    return countBy(db, QStringLiteral("select sfatbasid, sfatmiktar, count(*) from sfatdetay group by 1, 2"));
}

const std::map<QString, char>& saleVerdicts(const Results& r) {
    static const std::map<QString, char> none;
    return r.verdicts.count('A') ? r.verdicts.at('A') : none;
}

// The lines against what the clerks were told. A sale the desktop deleted
// took its lines with it.
void saleLinesAgainstTold(const std::map<QString, int>& lines, const Results& r, const Desktop& desk, Findings& f) {
    for (const auto& [name, told] : saleVerdicts(r)) {
        if (desk.deleted.count(name.section(QLatin1Char('\t'), 0, 0).toInt()) ||
            r.deleted.count(name.section(QLatin1Char('\t'), 0, 0).toInt()))
            continue;
        const auto it = lines.find(name);
        holdToldAgainstStored(f, QStringLiteral("sale line"), told, it == lines.end() ? 0 : it->second,
                              QStringLiteral("sale %1").arg(QString(name).replace(QLatin1Char('\t'),
                                                                                  QStringLiteral(", quantity "))));
    }
}

// Every stored line is one a clerk told of or the desktop added (once).
void saleLinesNobodyReported(const std::map<QString, int>& lines, const Results& r, const Desktop& desk,
                             Findings& f) {
    std::set<QString> desktopLines;
    for (const auto& [id, qty] : desk.lines)
        desktopLines.insert(lineName(id, qty));
    for (const auto& [name, count] : lines) {
        const int qty = name.section(QLatin1Char('\t'), 1, 1).toInt();
        if (qty < DesktopLineQty && writtenBy(name.section(QLatin1Char('\t'), 0, 0).toInt(), r.silent))
            continue;
        if (qty >= DesktopLineQty ? !desktopLines.count(name) : !saleVerdicts(r).count(name))
            f.add(QStringLiteral("sale line stored that nobody reported"),
                  QStringLiteral("sale %1: %2 times").arg(QString(name).replace(QLatin1Char('\t'),
                                                                                QStringLiteral(", quantity ")))
                      .arg(count));
        else if (qty >= DesktopLineQty && count != 1)
            f.add(QStringLiteral("desktop line not stored once"),
                  QStringLiteral("sale %1: %2 times").arg(name).arg(count));
    }
}

// A sale the clerk saw closed stays closed, unless deleted under its closing.
void salesToldClosed(Db& db, const Results& r, const Desktop& desk, Findings& f) {
    for (int id : r.closedSales) {
        if (desk.deleted.count(id) || r.deleted.count(id))
            continue;
        const auto st = db.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
        if (st.empty() || st[0][0] != QStringLiteral("K"))
            f.add(QStringLiteral("sale told closed is not closed"), QStringLiteral("sale %1").arg(id));
    }
}

// A slip's total is what the sale's customer was charged. The desktop
// may reopen a sale and close it again on other lines: then the stored
// total is its, not the one the slip was printed for.
void slipTotals(Db& db, const Results& r, const Desktop& desk, Findings& f) {
    for (const auto& [id, printed, how] : r.slips) {
        if (desk.everReopened.count(id))
            continue;
        const auto st = db.rows(QStringLiteral("select satak, coalesce(satgeneltop, 0) from sbaslik where satid = :i"), {id});
        QString amount = printed;
        amount.remove(QStringLiteral(".-TL"));
        if (st.empty() || st[0][0] != QStringLiteral("K") ||
            std::abs(tk::strToFloat(amount) - st[0][1].toDouble()) > 0.005)
            f.add(QStringLiteral("printed slip's total is not the sale's stored grand total"),
                  QStringLiteral("sale %1: slip %2, stored %3 (%4); %5")
                      .arg(id)
                      .arg(printed, st.empty() ? QStringLiteral("-") : st[0][1],
                           st.empty() ? QStringLiteral("gone") : st[0][0], how));
    }
}

// Payments: each attempt's own note.
void payments(Db& db, const Results& r, Findings& f) {
    const auto paid = db.rows(QStringLiteral(
        "select cktipdetay, count(*), min(chmfid), max(chmfid), min(cast(round(cktutar * 100) as bigint)), "
        "max(cast(round(cktutar * 100) as bigint)) from carikart where ckodtip = 'Borç' group by 1"));
    std::map<QString, QStringList> paidBy;
    for (const QStringList& c : paid)
        paidBy[c[0]] = c;
    std::set<QString> notes;
    for (const auto& p : r.payments) {
        notes.insert(p.note);
        const auto it = paidBy.find(p.note);
        const int stored = it == paidBy.end() ? 0 : it->second[1].toInt();
        holdToldAgainstStored(f, QStringLiteral("payment"), p.told, stored, QStringLiteral("payment %1").arg(p.note));
        if (stored > 0 && (it->second[2].toInt() != p.customer || it->second[3].toInt() != p.customer ||
                           it->second[4].toLongLong() != p.cents || it->second[5].toLongLong() != p.cents))
            f.add(QStringLiteral("payment stored for another customer or amount"),
                  QStringLiteral("payment %1: customer %2, %3 cents; stored %4, %5 cents")
                      .arg(p.note)
                      .arg(p.customer)
                      .arg(p.cents)
                      .arg(it->second[2], it->second[4]));
    }
    for (const auto& [note, c] : paidBy)
        if (!notes.count(note))
            f.add(QStringLiteral("payment stored that no clerk made"), QStringLiteral("note '%1': %2 rows").arg(note, c[1]));
}

// Each customer's account: what it was charged is the grand totals of
// its closed sales, and every charge belongs to a closed sale.
void customerAccounts(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select c.cid, (select coalesce(sum(k.cktutar), 0) from carikart k where k.chmfid = c.cid "
             "  and k.ckodtip = 'Alacak'), "
             "(select coalesce(sum(h.satgeneltop), 0) from sbaslik h where h.satak = 'K' "
             "  and h.satfirmaid = cast(c.cid as varchar(10))), "
             "(select coalesce(sum(k.cktutar), 0) from carikart k where k.chmfid = c.cid and k.ckodtip = 'Borç') "
             "from cari c where c.ctip = 'MÜŞTERİ'")))
        if (std::abs(c[1].toDouble() - c[2].toDouble()) > 0.005)
            f.add(QStringLiteral("customer's account: charged is not the grand totals of its closed sales"),
                  QStringLiteral("customer %1: charged %2, closed sales %3 (paid %4)").arg(c[0], c[1], c[2], c[3]));
}

void chargesWithoutTheirSale(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select k.ckid, k.ckasfid, k.chmfid, k.cktutar from carikart k where k.ckodtip = 'Alacak' and not exists "
             "(select 1 from sbaslik h where cast(h.satid as varchar(10)) = k.ckasfid and h.satak = 'K')")))
        f.add(QStringLiteral("account charge without its closed sale"),
              QStringLiteral("movement %1: sale %2, customer %3, %4").arg(c[0], c[1], c[2], c[3]));
}

// Stock: every movement belongs to a line of a closed sale, a line of a
// booked purchase or an initial stock a clerk booked.
void movementsWithoutTheirLine(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select s.stid, s.sttip, s.stasfno, s.stasid, s.stuid, s.stadet from stok s where not ("
             "(s.sttip = 'satış' and exists (select 1 from sbaslik h join sfatdetay d on d.sfatbasid = h.satid "
             "  where cast(h.satid as varchar(10)) = s.stasid and h.satfatno = s.stasfno and h.satak = 'K' "
             "  and d.sfatuid = s.stuid and -d.sfatmiktar = s.stadet and d.sfatak = 'A')) "
             "or (s.sttip = 'alış' and s.stasfno = 'ILK STOK') "
             "or (s.sttip = 'alış' and exists (select 1 from alfatbaslik a join alfatdetay l on l.alfbasid = a.alid "
             "  where cast(a.alid as varchar(10)) = s.stasid and a.alfatno = s.stasfno and a.alfatak = 'K' "
             "  and l.alfatuid = s.stuid and l.alfmiktar = s.stadet)))")))
        f.add(QStringLiteral("stock movement without its line"),
              QStringLiteral("movement %1: %2 %3/%4, product %5, %6").arg(c[0], c[1], c[2], c[3], c[4], c[5]));
}

void movementsStoredTwice(Db& db, Findings& f) {
    for (const QStringList& c : db.rows(QStringLiteral(
             "select stasid, stuid, stadet, count(*) from stok where sttip in ('satış', 'alış') and stasfno <> 'ILK STOK' "
             "group by 1, 2, 3 having count(*) > 1")))
        f.add(QStringLiteral("stock movement stored twice"),
              QStringLiteral("document %1, product %2, %3: %4 times").arg(c[0], c[1], c[2], c[3]));
}

// Each product's stock on hand is the sum of its documents' movements.
void stockOnHand(Db& db, Findings& f) {
    const QVariant desktopQty = DesktopLineQty;
    for (const QStringList& c : db.rows(QStringLiteral(
             "select u.uid, (select coalesce(sum(s.stadet), 0) from stok s where s.stuid = cast(u.uid as varchar(10)) "
             "  and s.sttip in ('alış', 'satış')), "
             "(select coalesce(sum(-d.sfatmiktar), 0) from sfatdetay d join sbaslik h on d.sfatbasid = h.satid "
             "  where h.satak = 'K' and d.sfatuid = cast(u.uid as varchar(10)) and d.sfatak = 'A' "
             "  and (d.sfatmiktar < :dq or exists (select 1 from stok s where s.stasid = cast(h.satid as varchar(10)) "
             "  and s.sttip = 'satış' and s.stuid = d.sfatuid and s.stadet = -d.sfatmiktar))), "
             "(select coalesce(sum(l.alfmiktar), 0) from alfatdetay l join alfatbaslik a on l.alfbasid = a.alid "
             "  where a.alfatak = 'K' and l.alfatuid = cast(u.uid as varchar(10))), "
             "(select coalesce(sum(s.stadet), 0) from stok s where s.stuid = cast(u.uid as varchar(10)) "
             "  and s.stasfno = 'ILK STOK') from urunler u"),
             {desktopQty}))
        if (c[1].toLongLong() != c[2].toLongLong() + c[3].toLongLong() + c[4].toLongLong())
            f.add(QStringLiteral("stock on hand is not the sum of its documents"),
                  QStringLiteral("product %1: on hand %2; sold %3, delivered %4, initial %5").arg(c[0], c[1], c[2], c[3], c[4]));
}

// Initial stocks against what the clerks were told.
void initialStocks(Db& db, const Results& r, Findings& f) {
    const auto initial = countBy(db, QStringLiteral("select stuid, stadet, count(*) from stok where stasfno = 'ILK STOK' "
                                                    "group by 1, 2"));
    std::set<QString> initialReported;
    for (const auto& [name, told] : r.initialStocks) {
        initialReported.insert(name);
        const auto it = initial.find(name);
        holdToldAgainstStored(f, QStringLiteral("initial stock"), told, it == initial.end() ? 0 : it->second,
                              QStringLiteral("product %1, quantity %2").arg(name.section('\t', 0, 0), name.section('\t', 1, 1)));
    }
    for (const auto& [name, count] : initial)
        if (!initialReported.count(name))
            f.add(QStringLiteral("initial stock that no clerk booked"), QStringLiteral("%1: %2 times").arg(name).arg(count));
}

// Readings and purchase lines against what the clerks were told.
void readingsAndPurchaseLines(Db& db, const Results& r, Findings& f) {
    const auto readings =
        countBy(db, QStringLiteral("select stksymid, stkmiktar, count(*) from stkokunan group by 1, 2"));
    const auto purchased =
        countBy(db, QStringLiteral("select alfbasid, alfmiktar, count(*) from alfatdetay group by 1, 2"));
    for (const auto& [tag, what, stored] :
         {std::tuple<char, const char*, const std::map<QString, int>*>{'R', "reading", &readings},
          std::tuple<char, const char*, const std::map<QString, int>*>{'L', "purchase line", &purchased}}) {
        const auto v = r.verdicts.find(tag);
        std::set<QString> told;
        if (v != r.verdicts.end())
            for (const auto& [name, t] : v->second) {
                told.insert(name);
                const auto it = stored->find(name);
                holdToldAgainstStored(f, QString::fromLatin1(what), t, it == stored->end() ? 0 : it->second,
                                      QString(name).replace(QLatin1Char('\t'), QStringLiteral(", quantity ")));
            }
        for (const auto& [name, count] : *stored)
            if (!told.count(name) && !writtenBy(name.section(QLatin1Char('\t'), 0, 0).toInt(), r.silent))
                f.add(QStringLiteral("%1 stored that no clerk reported").arg(QLatin1String(what)),
                      QStringLiteral("%1: %2 times").arg(name).arg(count));
    }
}

// Products: each change logged by the trigger is one somebody made; a
// value nobody wrote is a stale one written back over a newer one. The
// terminals never rename a product, so a name the desktop gave stays.
using ProductLog = std::map<QString, std::map<QString, int>>;  // column -> "uid\tvalue" -> times
ProductLog productLog(Db& db) {
    ProductLog logged;
    for (const QStringList& c : db.rows(QStringLiteral("select col, uid, val, count(*) from bench_product_log group by 1, 2, 3")))
        logged[c[0]][c[1] + QLatin1Char('\t') + c[2]] = c[3].toInt();
    return logged;
}

using Written = std::vector<std::pair<QString, char>>;  // ("uid\tcents", told)

// Every sale price somebody wrote: the clerks' counts and purchases, the
// desktop's, and both sides of each race between a scan and "Gir".
Written salePricesWritten(const Results& r, const Desktop& desk) {
    Written salePrices = r.prices;
    salePrices.insert(salePrices.end(), r.purchasePrices.begin(), r.purchasePrices.end());
    for (const auto& [uid, price] : desk.prices)
        salePrices.push_back({uid + QLatin1Char('\t') + price, 'S'});
    for (const Results::Race& race : r.races) {
        salePrices.push_back({race.uid + QLatin1Char('\t') + race.deskCents, 'S'});
        salePrices.push_back({race.uid + QLatin1Char('\t') + race.cents, race.told});
    }
    return salePrices;
}

// The desktop's price stored between a clerk's scan and "Gir": the clerk's
// price of that "Gir" is never written over it.
void racesLost(const Results& r, ProductLog& logged, Findings& f) {
    for (const Results::Race& race : r.races) {
        const QString name = race.uid + QLatin1Char('\t') + race.cents;
        if (logged[QStringLiteral("usonsatfiy")].count(name))
            f.add(QStringLiteral("price written over one the desktop stored after the scan"),
                  QStringLiteral("product %1: the desktop's cents %2, the clerk's %3 (told %4)")
                      .arg(race.uid, race.deskCents, race.cents, QChar::fromLatin1(race.told)));
    }
}

// The same price written again after an unknown outcome is no change and
// not logged again; a told-stored one is here.
void priceChangesToldStored(const QString& column, const Written& written, ProductLog& logged, Findings& f) {
    for (const auto& [name, told] : written) {
        const int times = logged[column].count(name) ? logged[column].at(name) : 0;
        if (told == 'S' && times == 0)
            f.add(QStringLiteral("%1 change told stored, not stored").arg(column),
                  QStringLiteral("product %1").arg(QString(name).replace('\t', QStringLiteral(", cents "))));
    }
}

// A value nobody wrote is a stale one written back over a newer one. A
// terminal's prices are 1000 * (K + 1) and more, the desktop's below.
void staleValuesWrittenBack(const QString& column, const Written& written, const Results& r, ProductLog& logged,
                            Findings& f) {
    std::set<QString> known;
    for (const auto& w : written)
        known.insert(w.first);
    auto silentWriter = [&](const QString& name) {
        const qint64 value = name.section(QLatin1Char('\t'), 1, 1).toLongLong() / 100;
        return value >= 1000 && r.silent.count(static_cast<int>(value / 1000 - 1));
    };
    for (const auto& [name, times] : logged[column])
        if (!known.count(name) && !silentWriter(name))
            f.add(QStringLiteral("%1 written that nobody changed (a stale value written back)").arg(column),
                  QStringLiteral("product %1: %2 times").arg(QString(name).replace('\t', QStringLiteral(", cents ")))
                      .arg(times));
}

// The terminals never rename a product, so a name the desktop gave stays.
void productNames(Db& db, const Desktop& desk, ProductLog& logged, Findings& f) {
    for (const auto& [name, times] : logged[QStringLiteral("uad")]) {
        const QString uid = name.section('\t', 0, 0);
        const QString value = name.section('\t', 1);
        if (!value.contains(QStringLiteral(" D")))
            f.add(QStringLiteral("product name written back over the desktop's"),
                  QStringLiteral("product %1: '%2' %3 times").arg(uid, value).arg(times));
    }
    for (const auto& [uid, name] : desk.names) {
        const auto now = db.rows(QStringLiteral("select uad from urunler where uid = :u"), {uid.toInt()});
        if (now.empty() || now[0][0] != name)
            f.add(QStringLiteral("product name is not the desktop's last"),
                  QStringLiteral("product %1: '%2', the desktop's '%3'").arg(uid, now.empty() ? QString() : now[0][0], name));
    }
}

} // namespace

// The whole database after the day, one kind of finding after another in
// one transaction; returns the number of inconsistencies.
// What a terminal that left no results stored is nobody's report: it is
// left out of the "stored that nobody reported" findings (the missing
// terminal fails the day all the same).
int check(Db& db, const Results& r, const Desktop& desk, Findings& f) {
    const Rows closed = closedSales(db);
    closedSaleTotals(closed, desk, f);
    closedSaleDiscounts(closed, desk, f);
    closedWithoutLines(closed, desk, f);
    closedSaleCharges(closed, desk, f);
    linesTheClosingMissed(db, desk, f);
    openSalesWithMovements(db, f);
    linesWithoutTheirSale(db, f);
    lineTotals(db, f);
    const auto lines = saleLines(db);
    saleLinesAgainstTold(lines, r, desk, f);
    saleLinesNobodyReported(lines, r, desk, f);
    salesToldClosed(db, r, desk, f);
    slipTotals(db, r, desk, f);
    payments(db, r, f);
    customerAccounts(db, f);
    chargesWithoutTheirSale(db, f);
    movementsWithoutTheirLine(db, f);
    movementsStoredTwice(db, f);
    stockOnHand(db, f);
    initialStocks(db, r, f);
    readingsAndPurchaseLines(db, r, f);
    ProductLog logged = productLog(db);
    const Written salePrices = salePricesWritten(r, desk);
    racesLost(r, logged, f);
    for (const auto& [column, written] :
         {std::pair<QString, const Written*>{QStringLiteral("usonsatfiy"), &salePrices},
          std::pair<QString, const Written*>{QStringLiteral("usonalfiyat"), &r.buyPrices}}) {
        priceChangesToldStored(column, *written, logged, f);
        staleValuesWrittenBack(column, *written, r, logged, f);
    }
    productNames(db, desk, logged, f);
    checkJournal(db, r, desk, f);
    db.commit();

    std::size_t told = 0;
    for (const auto& [tag, m] : r.verdicts)
        told += m.size();
    std::printf("\nconsistency check: %zu closed sales (%zu told closed), %zu writes with the clerk's verdict, "
                "%zu payments, %zu slips, %zu price changes, %zu card saves; desktop: %zu lines, %zu prices, "
                "%zu names, %zu sales deleted\n",
                closed.size(), r.closedSales.size(), told, r.payments.size(), r.slips.size(),
                r.prices.size() + r.purchasePrices.size(), r.buyPrices.size(), desk.lines.size(), desk.prices.size(),
                desk.names.size(), desk.deleted.size());
    std::printf("check findings:\n");
    return f.print();
}

} // namespace storeday
