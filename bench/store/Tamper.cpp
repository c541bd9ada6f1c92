/*
 * Spoils a finished day's store with a fixed list of SQL statements and later tells which of them
 * the check noticed. tamper writes the faults to the database; the check then runs over it, and
 * missedTampers looks in its Findings for the kind that each case names. Both walk the same list,
 * so a new case needs only a new entry.
 */
#include "store/Tamper.h"

#include <cstdio>

namespace storeday {

namespace {

// One fault made on purpose, and the kind of finding that must show it.
struct Tamper {
    const char* what;
    const char* sql;
    const char* kind;  // part of the finding's kind
};
// Many cases pick their row from what the day left, such as a sale with satak 'K' or a logged
// name; where the day left none, the statement changes nothing. The product cases also pass
// through the trigger on urunler: a price of 1.23 for uid 2 is logged as 123, unless it was that
// already.
const Tamper TamperCases[] = {
    {"a grand total changed after the closing",
     "update sbaslik set satgeneltop = satgeneltop + 1 where satid = (select min(satid) from sbaslik where satak = 'K')",
     "discount or grand total"},
    {"a customer charged for another's sale",
     "update carikart set chmfid = 99 where ckid = (select max(ckid) from carikart where ckodtip = 'Alacak')",
     "customer charged"},
    {"a closing's stock movement lost",
     "delete from stok where stid = (select max(stid) from stok where sttip = 'satış')", "stock on hand"},
    {"a payment nobody made", "insert into carikart (chmfid, ckodtip, cktip, cktutar, cktipdetay) "
                              "values (100, 'Borç', 'Nakit', 5, 'by hand')", "payment stored that no clerk made"},
    {"a terminal's line stored twice",
     "insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam, sfatak) select first 1 sfatbasid, "
     "sfatuid, sfatmiktar, sfattutar, sfattoplam, sfatak from sfatdetay where sfatmiktar < 100",
     "sale line"},
    {"a stale name written back",
     "update urunler set uad = 'ÜRÜN X' where uid = (select first 1 uid from bench_product_log where col = 'uad')",
     "name written back"},
    {"a stale sale price written back", "update urunler set usonsatfiy = 1.23 where uid = 2", "usonsatfiy written"},
    {"a movement of no document", "insert into stok (stasfno, stuid, stasid, sttip, stadet) "
                                  "values ('BY HAND', '3', '0', 'alış', 5)", "stock movement without its line"},
    {"a line added under a closed sale",
     "insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam, sfatak) select first 1 satid, "
     "'4', 99, 1, 99, 'A' from sbaslik where satak = 'K'",
     "closing did not count"},
    // Which closing a clerk was told of is the clerks' record, not the
    // store's: all of them go, so that at least one told one does.
    {"the closings' journal rows lost", "delete from terminal_gunluk where islem = 'satış kapatıldı'",
     "closing told stored without its row"},
    {"a journal row put down to another handheld",
     "update terminal_gunluk set el_terminali = 'EL-X' where id = (select min(id) from terminal_gunluk "
     "where kullanici starting with 'K')",
     "another handheld"},
    {"a journal row of a line never stored",
     "insert into terminal_gunluk (anahtar, kullanici, el_terminali, islem, satis_id, satir_id) select first 1 "
     "'00000000000000000000000000000000', 'ADMIN', 'EL', 'satış satırı eklendi', satid, -1 from sbaslik",
     "row of a sale line write that is not stored"},
};

} // namespace

void tamper(Db& db) {
    for (const Tamper& t : TamperCases) {
        db.exec(QString::fromUtf8(t.sql));
        // Committed one by one, so that a statement that fails leaves the faults before it in the
        // store.
        db.commit();
    }
}

int missedTampers(const Findings& f) {
    int missed = 0;
    std::printf("faults made on purpose:\n");
    for (const Tamper& t : TamperCases) {
        // The match is by kind, not by row: a finding whose kind holds this text counts, whichever
        // row it speaks of.
        const bool found = f.foundKind(QString::fromUtf8(t.kind));
        std::printf("  %-44s %s\n", t.what, found ? "found" : "MISSED");
        missed += found ? 0 : 1;
    }
    // Zero when the check found every case.
    return missed;
}

} // namespace storeday
