// A store database of a given size, for measuring the lookups the way a big
// store's data makes them cost: products with valid EAN-13 codes (a tenth
// with a second barcode, a few hundred longer codes that hold another
// product's code, a few hundred 8-digit codes held in one), ten stock
// movements per product with five top sellers, a sale per ten products with
// ten lines each, and the current accounts with every closed sale's own
// movement as the closing writes it.
//
//   gen_store [--products N] [--keep-indexes] FILE
//
// FILE must not exist; it is made from db/schema.sql as db/create-db.sh
// makes it, with the demo's users and product groups, and filled with the
// embedded engine. A settings folder for the terminal (FILE's folder,
// settings/) is written next to it unless one is there.
//
// The rows are made by the server in loops and set-based inserts, in a few
// big transactions, with forced writes off meanwhile and the lookup indexes
// inactive until the load is done (--keep-indexes leaves them in place, to
// compare). Prints the counts and the time of each step.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "data/Database.h"
#include "support/TestDb.h"

namespace {

// Names are made of a word from each list, so that a three-letter search
// ("ÇAY", "KAH", "PEY") finds some rows and not all of them.
const QStringList Brands = {
    QStringLiteral("ANADOLU"), QStringLiteral("YAYLA"), QStringLiteral("KÖY"), QStringLiteral("DOĞAL"),
    QStringLiteral("ALTIN"), QStringLiteral("GÜNEŞ"), QStringLiteral("YILDIZ"), QStringLiteral("EGE"),
    QStringLiteral("KARADENİZ"), QStringLiteral("TOROS"), QStringLiteral("ULUDAĞ"), QStringLiteral("BAHAR"),
    QStringLiteral("ÇAMLICA"), QStringLiteral("MARMARA"), QStringLiteral("SAFİ"), QStringLiteral("BEYAZ"),
    QStringLiteral("KIRMIZI"), QStringLiteral("YEŞİL"), QStringLiteral("TAZE"), QStringLiteral("EKSTRA"),
    QStringLiteral("LÜKS"), QStringLiteral("EKONOMİK"), QStringLiteral("KLASİK"), QStringLiteral("ÖZEL"),
    QStringLiteral("HALİS"), QStringLiteral("NAZ"), QStringLiteral("PINAR"), QStringLiteral("DERE"),
    QStringLiteral("ORMAN"), QStringLiteral("TARLA"), QStringLiteral("BAĞ"), QStringLiteral("SARAY")};
const QStringList Goods = {
    QStringLiteral("ÇAY"), QStringLiteral("KAHVE"), QStringLiteral("ŞEKER"), QStringLiteral("PİRİNÇ"),
    QStringLiteral("MERCİMEK"), QStringLiteral("NOHUT"), QStringLiteral("FASULYE"), QStringLiteral("BULGUR"),
    QStringLiteral("MAKARNA"), QStringLiteral("UN"), QStringLiteral("TUZ"), QStringLiteral("SALÇA"),
    QStringLiteral("GOFRET"), QStringLiteral("ÇİKOLATA"), QStringLiteral("BİSKÜVİ"), QStringLiteral("LOKUM"),
    QStringLiteral("SÜT"), QStringLiteral("AYRAN"), QStringLiteral("PEYNİR"), QStringLiteral("YOĞURT"),
    QStringLiteral("TEREYAĞI"), QStringLiteral("ZEYTİN"), QStringLiteral("BAL"), QStringLiteral("REÇEL"),
    QStringLiteral("SU"), QStringLiteral("GAZOZ"), QStringLiteral("MEYVE SUYU"), QStringLiteral("DETERJAN"),
    QStringLiteral("SABUN"), QStringLiteral("ŞAMPUAN"), QStringLiteral("HAVLU"), QStringLiteral("KAĞIT")};
const QStringList FirmKinds = {
    QStringLiteral("MARKET"), QStringLiteral("BAKKAL"), QStringLiteral("KAFE"), QStringLiteral("GIDA"),
    QStringLiteral("TİCARET"), QStringLiteral("LOKANTA"), QStringLiteral("BÜFE"), QStringLiteral("OTEL")};

// A word list as PSQL reads it: fixed ten-character slots, one bound value.
QString wordSlots(const QStringList& words) {
    QString out;
    for (const QString& w : words)
        out += w.leftJustified(10, QLatin1Char(' '), true);
    return out;
}

// The codes and names every block derives from a product id, so that a
// product, its movements and its sale lines agree without reading each
// other. The second barcode and the odd codes are kept apart by the id's
// last three digits: a long code (id ending in 007 modulo 3000) holds the
// code of the next product, a short one (ending in 013 modulo 5000) is the
// last eight digits of the next product's code, and that next product is
// always one with a plain EAN-13 of its own.
// (A sub-function cannot call another in this server version, so the check
// digit is worked out where the odd codes are chosen.)
const QString Functions = QStringLiteral(
    "declare function barcode(p_uid bigint, p_prefix varchar(3), p_plain smallint) returns varchar(20) as "
    "  declare k bigint; declare s varchar(13); declare i smallint = 1; declare t integer = 0; "
    "begin "
    "  k = iif(p_plain = 0 and (mod(p_uid, 3000) = 7 or mod(p_uid, 5000) = 13), p_uid + 1, p_uid); "
    "  s = p_prefix || lpad(k, 9, '0'); "
    "  while (i <= 12) do begin "
    "    t = t + cast(substring(s from i for 1) as smallint) * iif(bin_and(i, 1) = 1, 1, 3); "
    "    i = i + 1; "
    "  end "
    "  s = s || mod(10 - mod(t, 10), 10); "
    "  if (k = p_uid) then return s; "
    "  if (mod(p_uid, 3000) = 7) then return left('123', 1 + mod(p_uid / 3000, 3)) || s; "
    "  return substring(s from 5 for 8); "
    "end "
    "declare function word(p_list varchar(400), p_k integer) returns varchar(10) as "
    "begin "
    "  return trim(substring(p_list from p_k * 10 + 1 for 10)); "
    "end ");

struct Options {
    qint64 products = 1000000;
    bool keepIndexes = false;
    QString file;
};

Options parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--products") && i + 1 < args.size()) {
            o.products = args[++i].toLongLong();
        } else if (a == QLatin1String("--keep-indexes")) {
            o.keepIndexes = true;
        } else if (!a.startsWith(QLatin1String("--")) && o.file.isEmpty()) {
            o.file = a;
        } else {
            throw std::runtime_error("usage: gen_store [--products N] [--keep-indexes] FILE");
        }
    }
    if (o.file.isEmpty() || o.products < 100)
        throw std::runtime_error("usage: gen_store [--products N (at least 100)] [--keep-indexes] FILE");
    o.file = QFileInfo(o.file).absoluteFilePath();
    return o;
}

QString dbDir() {
    const QString fromEnv = qEnvironmentVariable("TERMINAL_DB_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TERMINAL_DB_DIR) : fromEnv;
}

void run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + p.readAll().toStdString());
}

void writeIfMissing(const QString& path, const QString& text) {
    if (QFile::exists(path))
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text.toUtf8());
}

// The demo's statements that start with `prefix`, one per line in demo.sql,
// and the block that moves the generators past the data: the same users,
// groups and generator rule as the demo store.
QStringList demoStatements(const QString& prefix) {
    QFile f(QDir(dbDir()).filePath(QStringLiteral("demo.sql")));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read demo.sql");
    QStringList out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            out << line.trimmed().chopped(1);  // without the ';'
    return out;
}

QString generatorsBlock() {
    QFile f(QDir(dbDir()).filePath(QStringLiteral("demo.sql")));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read demo.sql");
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(execute block as\\s.*?\\bend)\\^"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(text, text.indexOf(QStringLiteral("generators past the data")));
    if (!m.hasMatch())
        throw std::runtime_error("demo.sql has no block that moves the generators");
    return m.captured(1);
}

class Generator {
public:
    explicit Generator(const Options& o) : o_(o) {
        conn_.setDatabaseName(o.file);
        conn_.setUserName(testsupport::TestDb::user());
        conn_.setPassword(testsupport::TestDb::password());
        conn_.setAnswerTimeout(0);
        conn_.setKeepAttachedSeconds(0);
        total_.start();
    }

    void generate();

private:
    // Runs `sql` with `values` and commits; prints the step's time.
    void step(const char* what, const QString& sql, const std::vector<QVariant>& values = {}) {
        QElapsedTimer t;
        t.start();
        conn_.connect();
        conn_.executeImmediate(sql, values);
        conn_.transaction().commit();
        std::printf("  %-44s %8.1f s\n", what, static_cast<double>(t.elapsed()) / 1000.0);
        std::fflush(stdout);
    }
    qint64 count(const QString& table) {
        data::Query q(conn_);
        q.setSql(QStringLiteral("select count(*) n from ") + table);
        q.open();
        const qint64 n = q.field("n").asInteger();
        q.close();
        return n;
    }
    // The project's own indexes; with `withKeys` the primary keys' too.
    QStringList userIndexes(bool withKeys) {
        data::Query q(conn_);
        q.setSql(QStringLiteral("select trim(rdb$index_name) n from rdb$indices where coalesce(rdb$system_flag, 0) = 0 "
                                "and (:KEYS = 1 or rdb$index_name not in (select rdb$index_name "
                                "from rdb$relation_constraints where rdb$index_name is not null)) order by rdb$index_name"));
        q.param("KEYS").setAsInteger(withKeys ? 1 : 0);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field("n").asString();
        q.close();
        return out;
    }
    void setIndexes(const QStringList& names, bool active) {
        // Index names come from the catalog; DDL takes no parameters.
        for (const QString& n : names)
            conn_.executeImmediate(QStringLiteral("alter index ") + n + (active ? QStringLiteral(" active")
                                                                              : QStringLiteral(" inactive")));
        conn_.transaction().commit();
    }

    void products();
    void movements();
    void sales();
    void accounts();

    Options o_;
    data::Connection conn_;
    QElapsedTimer total_;
    qint64 sales_ = 0;
    qint64 firms_ = 0;
};

void Generator::generate() {
    std::printf("gen_store: %lld products into %s\n", static_cast<long long>(o_.products),
                o_.file.toUtf8().constData());
    std::fflush(stdout);
    QDir().mkpath(QFileInfo(o_.file).absolutePath());
    run(QStringLiteral("bash"), {QDir(dbDir()).filePath(QStringLiteral("create-db.sh")), QStringLiteral("--empty"), o_.file});
    // A bulk load needs no wait for the disk at each page; the store's
    // setting is put back at the end.
    run(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), o_.file, QStringLiteral("-user"),
                                 testsupport::TestDb::user(), QStringLiteral("-password"), testsupport::TestDb::password()});
    conn_.connect();
    for (const QString& s : demoStatements(QStringLiteral("insert into kul ")) +
                                demoStatements(QStringLiteral("insert into urungrup ")))
        conn_.executeImmediate(s);
    conn_.transaction().commit();

    const QStringList indexes = o_.keepIndexes ? QStringList() : userIndexes(false);
    setIndexes(indexes, false);

    sales_ = o_.products / 10;
    firms_ = std::max<qint64>(10, o_.products / 200);
    products();
    movements();
    accounts();  // firms first: a sale names its customer
    sales();

    QElapsedTimer t;
    t.start();
    setIndexes(indexes, true);
    // The primary keys were made on empty tables: their selectivity is
    // counted anew, as a store's maintenance would.
    for (const QString& n : userIndexes(true))
        conn_.executeImmediate(QStringLiteral("set statistics index ") + n);
    conn_.transaction().commit();
    std::printf("  %-44s %8.1f s\n", "indexes made active, statistics", static_cast<double>(t.elapsed()) / 1000.0);
    conn_.executeImmediate(generatorsBlock());
    conn_.transaction().commit();

    const qint64 products = count(QStringLiteral("urunler"));
    std::printf("\nrows: urunler %lld (second barcode %lld, codes longer than 13 %lld, of 8 digits %lld), stok %lld, "
                "sbaslik %lld, sfatdetay %lld, cari %lld, carikart %lld, kul %lld\n",
                static_cast<long long>(products),
                static_cast<long long>(count(QStringLiteral("urunler where obrk2 is not null"))),
                static_cast<long long>(count(QStringLiteral("urunler where char_length(ubarkod) > 13"))),
                static_cast<long long>(count(QStringLiteral("urunler where char_length(ubarkod) = 8"))),
                static_cast<long long>(count(QStringLiteral("stok"))),
                static_cast<long long>(count(QStringLiteral("sbaslik"))),
                static_cast<long long>(count(QStringLiteral("sfatdetay"))),
                static_cast<long long>(count(QStringLiteral("cari"))),
                static_cast<long long>(count(QStringLiteral("carikart"))),
                static_cast<long long>(count(QStringLiteral("kul"))));
    conn_.transaction().commit();
    conn_.disconnect();
    conn_.setKeepAttachedSeconds(0);
    run(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), o_.file, QStringLiteral("-user"),
                                 testsupport::TestDb::user(), QStringLiteral("-password"), testsupport::TestDb::password()});

    const QString settings = QDir(QFileInfo(o_.file).absolutePath()).filePath(QStringLiteral("settings"));
    QDir().mkpath(settings);
    const QString server = QStringLiteral("\r\nADMIN\r\n1234\r\n%1\r\n%2\r\n")
                               .arg(o_.file, QDir(QFileInfo(o_.file).absolutePath()).filePath(QStringLiteral("slip.txt")));
    writeIfMissing(QDir(settings).filePath(QStringLiteral("server.txt")), server);
    writeIfMissing(QDir(settings).filePath(QStringLiteral("uzak.txt")), server);
    writeIfMissing(QDir(settings).filePath(QStringLiteral("prntr.txt")), QString());
    writeIfMissing(QDir(settings).filePath(QStringLiteral("firma.txt")), QStringLiteral("BÜYÜK MARKET\r\n"));
    std::printf("size %.0f MB, %.1f s in all; settings for the terminal: %s\n",
                static_cast<double>(QFileInfo(o_.file).size()) / 1e6, static_cast<double>(total_.elapsed()) / 1000.0,
                settings.toUtf8().constData());
}

void Generator::products() {
    // In slices, so that no transaction grows without bound and the time
    // shows as it goes.
    const qint64 slice = 250000;
    for (qint64 from = 1; from <= o_.products; from += slice) {
        const qint64 to = std::min(o_.products, from + slice - 1);
        step("products", QStringLiteral(
            "execute block (p_from bigint = :P_FROM, p_to bigint = :P_TO, w1 varchar(400) = :BRANDS, "
            "w2 varchar(400) = :GOODS, p_main varchar(3) = :MAIN, p_second varchar(3) = :SECOND, "
            "p_g1 varchar(10) = :G1, p_g2 varchar(10) = :G2, p_g3 varchar(10) = :G3, p_firm varchar(30) = :FIRM, "
            "p_yes varchar(1) = :YES, p_active varchar(1) = :ACTIVE, p_passive varchar(1) = :PASSIVE, "
            "p_unit1 varchar(10) = :UNIT1, p_unit2 varchar(10) = :UNIT2, p_first date = :FIRST) as "
            "declare u bigint; declare price double precision; ") + Functions + QStringLiteral(
            "begin "
            "  u = p_from; "
            "  while (u <= p_to) do begin "
            "    price = 1 + mod(u * 37, 2000) / 4e0; "
            "    insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, "
            "      ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) "
            "    values (:u, 'U' || :u, barcode(:u, :p_main, 0), iif(mod(:u, 10) = 0, barcode(:u, :p_second, 1), null), "
            "      word(:w1, mod(:u, 32)) || ' ' || word(:w2, mod(:u / 32, 32)) || ' ' || (50 + mod(:u / 1024, 40) * 25) "
            "        || iif(mod(:u, 3) = 0, ' ML', ' G'), "
            "      iif(mod(:u, 3) = 0, :p_unit1, :p_unit2), :price, round(:price * 1.3, 2), :p_g1, :p_g2, :p_g3 || (1 + mod(:u, 6)), "
            "      :p_firm, :p_yes, 10, 0, 30, 5, 100, iif(mod(:u, 97) = 0, :p_passive, :p_active), "
            "      dateadd(mod(:u, 1500) day to :p_first)); "
            "    u = u + 1; "
            "  end "
            "end"),
            {from, to, wordSlots(Brands), wordSlots(Goods), QStringLiteral("869"), QStringLiteral("868"), QStringLiteral("GIDA"),
             QStringLiteral("KURU GIDA"), QStringLiteral("REYON "), QStringLiteral("ÖZ GIDA TOPTAN"), QStringLiteral("E"),
             QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("PAKET"), QStringLiteral("ADET"),
             QDate(2021, 1, 1)});
    }
}

void Generator::movements() {
    // Ten movements a product, a third of them in: nine rounds over every
    // product and a tenth over three in four, the rest going to the top
    // sellers (products 1 to 5), a twentieth of the whole in all.
    const qint64 top = o_.products / 4;
    const QString round = QStringLiteral(
        "execute block (p_round bigint = :P_ROUND, p_n bigint = :P_N, p_sales bigint = :P_SALES, "
        "p_in varchar(10) = :P_IN, p_out varchar(10) = :P_OUT, p_doc varchar(1) = :P_DOC, p_first date = :FIRST, "
        "p_every integer = :P_EVERY) as "
        "begin "
        "  insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) "
        "  select :p_round * :p_n + uid, uid, uad, ubarkod, "
        "    iif(mod(uid + :p_round, 3) = 0, :p_in, :p_out), "
        "    iif(mod(uid + :p_round, 3) = 0, 1 + mod(uid, 24), -(1 + mod(uid + :p_round, 5))), "
        "    iif(mod(uid + :p_round, 3) = 0, :p_doc || mod(uid, 9000), 1 + mod(uid * 7 + :p_round, :p_sales)), "
        "    iif(mod(uid + :p_round, 3) = 0, mod(uid, 9000), 1 + mod(uid * 7 + :p_round, :p_sales)), "
        "    dateadd(mod(uid * 13 + :p_round * 101, 1800) day to :p_first) "
        "  from urunler where mod(uid, :p_every) <> 0; "
        "end");
    for (qint64 r = 0; r < 10; ++r)
        step("stock movements, a round over the products", round,
             {r, o_.products, sales_, QStringLiteral("alış"), QStringLiteral("satış"), QStringLiteral("A"),
              QDate(2021, 1, 1), r < 9 ? o_.products + 1 : 4});
    step("stock movements of the top sellers", QStringLiteral(
        "execute block (p_from bigint = :P_FROM, p_count bigint = :P_COUNT, p_sales bigint = :P_SALES, "
        "p_in varchar(10) = :P_IN, p_out varchar(10) = :P_OUT, p_doc varchar(1) = :P_DOC, p_first date = :FIRST) as "
        "declare i bigint = 0; declare u bigint; declare q integer; "
        "declare ad type of column urunler.uad; declare kod type of column urunler.ubarkod; "
        "begin "
        "  while (i < p_count) do begin "
        "    u = 1 + mod(i, 5); "
        "    select uad, ubarkod from urunler where uid = :u into :ad, :kod; "
        "    q = iif(mod(i, 3) = 0, 1 + mod(i, 48), -(1 + mod(i, 4))); "
        "    insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) "
        "    values (:p_from + :i, :u, :ad, :kod, iif(:q > 0, :p_in, :p_out), :q, "
        "      iif(:q > 0, :p_doc || mod(:i, 9000), 1 + mod(:i, :p_sales)), "
        "      iif(:q > 0, mod(:i, 9000), 1 + mod(:i, :p_sales)), dateadd(mod(:i, 1800) day to :p_first)); "
        "    i = i + 1; "
        "  end "
        "end"),
        {10 * o_.products + 1, top, sales_, QStringLiteral("alış"), QStringLiteral("satış"), QStringLiteral("A"),
         QDate(2021, 1, 1)});
}

void Generator::accounts() {
    // Customers, the first of them a big one: a tenth of the sales and the
    // payments are its.
    step("firms", QStringLiteral(
        "execute block (p_count bigint = :P_COUNT, w1 varchar(400) = :BRANDS, w2 varchar(400) = :KINDS, "
        "p_customer varchar(10) = :CUSTOMER, p_supplier varchar(10) = :SUPPLIER) as "
        "declare c bigint = 1; ") + Functions + QStringLiteral(
        "begin "
        "  while (c <= p_count) do begin "
        "    insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, ctel, crisklimit, ciskonto) "
        "    values (:c, iif(mod(:c, 10) = 9, :p_supplier, :p_customer), "
        "      word(:w1, mod(:c * 7, 32)) || ' ' || word(:w2, mod(:c, 8)) || ' ' || :c, "
        "      word(:w1, mod(:c, 32)), word(:w1, mod(:c / 32, 32)), '0212 ' || lpad(mod(:c * 7919, 10000000), 7, '0'), "
        "      20000, mod(:c, 4) * 5); "
        "    c = c + 1; "
        "  end "
        "end"),
        {firms_, wordSlots(Brands), wordSlots(FirmKinds), QStringLiteral("MÜŞTERİ"), QStringLiteral("TEDARİKÇİ")});
}

void Generator::sales() {
    // One line per product, each on the sale its id falls to (ten to a sale,
    // spread), every twentieth line a top seller's; the headers from the
    // lines' sums, one in a hundred still open, a tenth of them the first
    // customer's (chosen by the sale's id over 7: a top seller's lines all
    // fall on sales of one residue modulo 20, and the first customer must
    // have bought them too); each closed sale's own
    // account movement as the closing writes it; then payments, up to half
    // as many account rows as products.
    const qint64 n = o_.products;
    step("sale lines", QStringLiteral(
        "execute block (p_sales bigint = :P_SALES, p_first date = :FIRST, p_ak varchar(1) = :P_AK) as "
        "begin "
        "  insert into sfatdetay (sfatid, sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, sfatmiktar, "
        "    sfatbirim, sfatkdv, sfatotv, sfattutar, sfattoplam, sfatalmaliyet, sfattar, sfatugr1, sfatugr2, sfatak) "
        "  select l.uid, 1 + mod(l.uid * 2654435761, :p_sales), p.uid, p.ukod, p.ubarkod, p.uad, 1 + mod(l.uid, 5), "
        "    p.ubirim, 10, 0, p.usonsatfiy, round((1 + mod(l.uid, 5)) * p.usonsatfiy, 2), p.usonalfiyat, "
        "    dateadd(mod(l.uid * 2654435761, :p_sales) / 60 day to :p_first), p.ugrup1, p.ugrup2, :p_ak "
        "  from urunler l join urunler p on p.uid = iif(mod(l.uid, 20) = 0, 1 + mod(l.uid / 20, 5), l.uid); "
        "end"),
        {sales_, QDate(2021, 1, 1), QStringLiteral("A")});
    step("sale headers", QStringLiteral(
        "execute block (p_firms bigint = :P_FIRMS, p_first date = :FIRST, p_kind varchar(10) = :P_KIND, "
        "p_open varchar(1) = :P_OPEN, p_closed varchar(1) = :P_CLOSED, p_user varchar(5) = :P_USER) as "
        "begin "
        "  insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, satfirmaadi, "
        "    sattoplam, satisktoplam, sataratoplam, satekiskyuzde, satekiskonto, satkdvtop, satotvtop, satgeneltop, "
        "    satak, satkul, satsatan) "
        "  select l.s, l.s, dateadd(l.s / 60 day to :p_first), dateadd(l.s / 60 day to :p_first), :p_kind, c.cid, "
        "    c.cfirmaadi, l.total, 0, l.total, 0, 0, 0, 0, l.total, "
        "    iif(mod(l.s, 100) = 0, :p_open, :p_closed), :p_user, :p_user "
        "  from (select sfatbasid s, sum(cast(sfattoplam as numeric(18,2))) total from sfatdetay group by sfatbasid) l "
        "  join cari c on c.cid = iif(mod(l.s / 7, 10) = 0, 1, 1 + mod(l.s * 7919, :p_firms)); "
        "end"),
        {firms_, QDate(2021, 1, 1), QStringLiteral("PEŞİN"), QStringLiteral("A"), QStringLiteral("K"),
         QStringLiteral("ADMIN")});
    step("account movements of the closed sales", QStringLiteral(
        "execute block (p_closed varchar(1) = :P_CLOSED, p_side varchar(10) = :P_SIDE, p_kind varchar(10) = :P_KIND) as "
        "begin "
        "  insert into carikart (ckid, chmfid, ckak, ckasfid, ckmfad, ckodtip, cktarih, cktip, cktipdetay, cktutar) "
        "  select satid, cast(satfirmaid as integer), null, satid, satfirmaadi, :p_side, satvadetarihi, :p_kind, null, "
        "    satgeneltop from sbaslik where satak = :p_closed; "
        "end"),
        {QStringLiteral("K"), QStringLiteral("Alacak"), QStringLiteral("Satış")});
    const qint64 closed = sales_ - sales_ / 100;
    const qint64 payments = std::max<qint64>(0, n / 2 - firms_ - closed);
    step("payments", QStringLiteral(
        "execute block (p_from bigint = :P_FROM, p_count bigint = :P_COUNT, p_firms bigint = :P_FIRMS, "
        "p_side varchar(10) = :P_SIDE, p_kind varchar(10) = :P_KIND, p_detail varchar(50) = :P_DETAIL, "
        "p_first date = :FIRST) as "
        "declare i bigint = 0; declare c bigint; declare ad type of column cari.cfirmaadi; "
        "begin "
        "  while (i < p_count) do begin "
        "    c = iif(mod(i, 10) = 0, 1, 1 + mod(i * 7919, p_firms)); "
        "    select cfirmaadi from cari where cid = :c into :ad; "
        "    insert into carikart (ckid, chmfid, ckak, ckasfid, ckmfad, ckodtip, cktarih, cktip, cktipdetay, cktutar) "
        "    values (:p_from + :i, :c, null, null, :ad, :p_side, dateadd(mod(:i, 1800) day to :p_first), :p_kind, "
        "      :p_detail, 50 + mod(:i * 37, 5000)); "
        "    i = i + 1; "
        "  end "
        "end"),
        {sales_ + 1, payments, firms_, QStringLiteral("Borç"), QStringLiteral("Nakit"), QStringLiteral("Elden tahsilat"),
         QDate(2021, 1, 1)});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const Options o = parse(app.arguments());
        if (QFile::exists(o.file))
            throw std::runtime_error(o.file.toStdString() + " exists already");
        Generator(o).generate();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_store: %s\n", e.what());
        return 1;
    }
}
