#include "store/Store.h"

namespace storeday {

void prepareStore(Db& db, int terminals, int salesEach, const Hostility& h) {
    db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi, ciskonto) values (:c, 'MÜŞTERİ', 'MASA MÜŞTERİSİ', 0)"),
            {DesktopCustomer});
    for (int c = 0; c < (terminals + 1) / 2; ++c)
        db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi, ciskonto) values (:c, 'MÜŞTERİ', :n, :i)"),
                {CustomerBase + c, customerName(CustomerBase + c), c % 3 * 5});
    db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi) values (:c, 'TEDARİKÇİ', 'BENCH TOPTAN')"), {Supplier});
    for (int g = 1; g <= 4; ++g)
        db.exec(QStringLiteral("insert into urungrup (ugrupno, ugrupadi) values ('GRUP3', :n)"),
                {QStringLiteral("REYON %1").arg(g)});
    for (int p = 0; p < ProductCount; ++p)
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, "
                               "ukdvmatrah, uotv, uakpas) values (:u, :k, :b, :a, 'ADET', :al, :sat, 10, 0, :ak)"),
                {p + 1, QStringLiteral("B%1").arg(p + 1), barcodeOf(p), QStringLiteral("ÜRÜN %1").arg(p + 1),
                 2.0 + p, 2.5 + p * 1.25, p % PassiveEvery == PassiveEvery - 1 ? QStringLiteral("P") : QStringLiteral("A")});
    auto header = [&](int id, int customer, int percent) {
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, "
                               "satfirmaadi, satekiskyuzde, satak, satkul) values (:i, :n, current_date, current_date, "
                               "'PEŞİN', :f, :fa, :y, 'A', 'ADMIN')"),
                {id, QString::number(id), QString::number(customer), customerName(customer), percent});
    };
    for (int k = 0; k < terminals; ++k) {
        for (int s = 0; s < salesEach; ++s)
            header(saleId(k, s), customerOf(k), (k / 2) % 3 * 5);
        if (k % 2 == 0 && k + 1 < terminals)
            header(sharedSaleId(k / 2), customerOf(k), 10);
        db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaid, alfatfirmaadi, alfatak, alfatkul) "
                               "values (:i, :n, :f, 'BENCH TOPTAN', 'A', 'ADMIN')"),
                {purchaseId(k), QString::number(purchaseId(k)), QString::number(Supplier)});
    }
    // Every change of a product's sale price, purchase price and name,
    // whoever made it: a change reported once must be here once, and a
    // change nobody reported is a stale row written back over a newer one.
    db.exec(QStringLiteral("create table bench_product_log (uid bigint, col varchar(12), val varchar(100))"));
    // What makes a failing link's commit slow: the terminals behind such a
    // link (by process id) and the settings.
    db.exec(QStringLiteral("create table bench_lossy (pid integer)"));
    db.exec(QStringLiteral("create table bench_slow (share double precision)"));
    db.exec(QStringLiteral("create table bench_gate (id integer)"));
    // A terminal that wants the answer of its next commit lost (by process id).
    db.exec(QStringLiteral("create table bench_lose_next (pid integer)"));
    db.commit();
    db.exec(QStringLiteral("insert into bench_slow (share) values (:s)"), {h.lostAnswerPercent / 100.0});
    db.exec(QStringLiteral("insert into bench_gate (id) values (1)"));
    db.exec(QStringLiteral(
        "create trigger bench_product_au for urunler active after update as begin "
        "if (new.usonsatfiy is distinct from old.usonsatfiy) then insert into bench_product_log values "
        "(new.uid, 'usonsatfiy', cast(round(new.usonsatfiy * 100) as bigint)); "
        "if (new.usonalfiyat is distinct from old.usonalfiyat) then insert into bench_product_log values "
        "(new.uid, 'usonalfiyat', cast(round(new.usonalfiyat * 100) as bigint)); "
        "if (new.uad is distinct from old.uad) then insert into bench_product_log values (new.uid, 'uad', new.uad); "
        "end"));
    // A writing transaction of a failing link's terminal is drawn once, at
    // its first write, to be slow: its commit waits for the gate that
    // CommitGate holds, mostly past the time after which that link loses
    // the answer, and is kept all the same. It waits on a lock, so the
    // server's processors stay free for the others, as a real slow link's
    // would.
    db.exec(QStringLiteral(
        "create trigger bench_slow_commit on transaction commit as begin "
        "if (rdb$get_context('USER_TRANSACTION', 'BENCH_SLOW') = '1') then begin "
        "in autonomous transaction do update bench_gate set id = id; "
        "when any do begin end end end"));
    for (const char* table : {"sfatdetay", "sbaslik", "carikart", "stkokunan", "stok", "urunler", "alfatdetay"})
        db.exec(QStringLiteral(
                    "create trigger bench_slow_%1 for %1 active after insert or update or delete position 30 as "
                    "declare r integer; begin "
                    "if (rdb$get_context('USER_TRANSACTION', 'BENCH_SLOW') is null) then "
                    "r = rdb$set_context('USER_TRANSACTION', 'BENCH_SLOW', "
                    "iif((exists(select 1 from bench_lossy where pid = cast(rdb$get_context('SYSTEM', 'CLIENT_PID') "
                    "as integer)) and rand() < (select first 1 share from bench_slow)) or exists(select 1 from "
                    "bench_lose_next where pid = cast(rdb$get_context('SYSTEM', 'CLIENT_PID') as integer)), "
                    "'1', '0')); end")
                    .arg(QLatin1String(table)));
    db.commit();
}

} // namespace storeday
