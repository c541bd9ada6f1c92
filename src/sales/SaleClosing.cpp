#include "sales/SaleClosing.h"

#include "data/Journal.h"
#include "data/QueryTools.h"
#include "core/JournalText.h"
#include "stock/ProductLookup.h"

namespace {

// The one way the header is written while the sale is worked on: only while
// it is still open, so that a terminal that has not seen the closing (or
// the deletion) of the sale elsewhere cannot write over it, nor open it
// again. A block that finds the header no longer open says how it stands in
// o_state (1 closed, 2 gone) and ends there, having written nothing more.
// The blocks hand back their one row of outputs by suspend.
QString updateOpenHeader(const QString& assignments) {
    return QStringLiteral("update sbaslik set ") + assignments +
           QStringLiteral(" where satid = :p_satid and satak = 'A'; "
                          "if (row_count = 0) then begin "
                          "o_state = iif(exists(select 1 from sbaslik where satid = :p_satid), 1, 2); suspend; exit; end ");
}

// The header totals of the lines as stored, and with the closing the sale's
// stock and account movements, in one statement whatever the number of
// lines: every amount and every movement comes from the same reading of
// the lines, so a line another terminal adds meanwhile is either in all of
// them or in none. Each line amount counts at the two places the lines
// screen shows it.
//
// A closing first removes the movements an earlier closing of this sale
// wrote, then writes one per line of an active product. sfatmiktar is an
// integer column, so minus its value is the quantity read as an integer
// with the sign turned; an empty quantity reads as 0. The movement's date,
// the account movement's id, mark and detail stay empty, named so that no
// default of the database can fill them. The account movement goes to the
// customer from the header as it has just been stored; an empty customer
// id leaves the account's empty, a missing firm name is an empty text.
const QString WriteTotals = QStringLiteral(
    "execute block (p_satid type of column sbaslik.satid = :SATID, "
    "p_fatno type of column stok.stasfno = :STASFNO, p_asid type of column stok.stasid = :STASID, "
    "p_basid type of column sfatdetay.sfatbasid = :SFATBASID, p_ak type of column sfatdetay.sfatak = :SFATAK, "
    "p_out type of column stok.sttip = :STTIP, p_user type of column sbaslik.satkul = :SATKUL, "
    "p_tipi type of column sbaslik.sattipi = :SATTIPI, p_close smallint = :CLOSING, "
    "p_asfid type of column carikart.ckasfid = :CKASFID, p_side type of column carikart.ckodtip = :CKODTIP, "
    "p_kind type of column carikart.cktip = :CKTIP, p_number type of column sbaslik.satfatno = :SATFATNO) "
    "returns (o_state smallint, o_geneltop double precision) as "
    "declare total numeric(18,2) = 0; declare amount numeric(18,2); declare discount numeric(18,2); "
    "declare uid type of column sfatdetay.sfatuid; declare ad type of column sfatdetay.sfaturunad; "
    "declare barkod type of column sfatdetay.sfaturunbarkod; declare miktar type of column sfatdetay.sfatmiktar; "
    "declare ak type of column sfatdetay.sfatak; "
    "begin "
    "o_state = 0; ") +
    // The header is locked before the lines are read: a line write, which
    // takes the same lock first, is either in every sum or refused. The lines
    // carry the sale's number, so a number the desktop gave another header
    // too leaves the sale as it is.
    updateOpenHeader(QStringLiteral("satak = satak")) +
    QStringLiteral(
    "if ((select count(*) from sbaslik where satfatno = :p_number) > 1) then begin o_state = 3; suspend; exit; end "
    "if (p_close = 1) then delete from stok where stasfno = :p_fatno and stasid = :p_asid and sttip = :p_out; "
    "for select cast(sfattoplam as numeric(10,2)), sfatuid, sfaturunad, sfaturunbarkod, sfatmiktar, sfatak "
    "from sfatdetay where sfatbasid = :p_basid into :amount, :uid, :ad, :barkod, :miktar, :ak do begin "
    "total = total + coalesce(amount, 0); "
    "if (p_close = 1 and ak = p_ak) then "
    "insert into stok (stasfno, stuid, stuad, stasid, stbarkod, sttip, stadet, stistarih) "
    "values (:p_fatno, :uid, :ad, :p_asid, :barkod, :p_out, -coalesce(:miktar, 0), null); "
    "end "
    // The discount is worked out in exact decimals and rounded to the kuruş
    // (halves away from zero), so that the account is charged exactly the
    // grand total the screen and the slip show. The header is locked, so its
    // percent is the one the update below sees.
    "select round(cast(:total * coalesce(satekiskyuzde, 0) as numeric(18,4)) / 100, 2) from sbaslik "
    "where satid = :p_satid into :discount; ") +
    updateOpenHeader(QStringLiteral(
        "sattoplam = :total, satekiskonto = :discount, satisktoplam = :discount, "
        "sataratoplam = :total - :discount, satkdvtop = 0, satotvtop = 0, satgeneltop = :total - :discount, "
        "sattipi = :p_tipi, satkul = :p_user, satsatan = :p_user, satak = iif(:p_close = 1, 'K', satak)")) +
    QStringLiteral(
        "select satgeneltop from sbaslik where satid = :p_satid into :o_geneltop; "
        "if (p_close = 1) then begin "
        "delete from carikart where ckasfid = :p_asfid and ckodtip = :p_side and cktip = :p_kind; "
        "insert into carikart (chmfid, ckak, ckasfid, ckmfad, ckodtip, cktarih, cktip, cktipdetay, cktutar) "
        "select cast(nullif(satfirmaid, '') as integer), null, :p_asfid, coalesce(satfirmaadi, ''), :p_side, "
        "satvadetarihi, :p_kind, null, coalesce(satgeneltop, 0) from sbaslik where satid = :p_satid; "
        "end "
        "suspend; end");

// The percent, over the one the clerk was shown: o_state 4 when another
// writer stored another since.
const QString SetDiscount = QStringLiteral(
    "execute block (p_satid type of column sbaslik.satid = :SATID, "
    "p_percent type of column sbaslik.satekiskyuzde = :SATEKISKYUZDE, "
    "p_shown type of column sbaslik.satekiskyuzde = :SHOWN) returns (o_state smallint) as begin "
    "o_state = 0; ") +
    updateOpenHeader(QStringLiteral("satak = satak")) +
    QStringLiteral("update sbaslik set satekiskyuzde = :p_percent where satid = :p_satid and "
                   "satekiskyuzde is not distinct from :p_shown; "
                   "if (row_count = 0) then o_state = 4; suspend; end");

// A header block with the journal's row in it, inserted when `condition`
// holds, right before the block hands back its outputs: the row is stored
// with the write or not at all.
QString withJournal(const QString& block, data::Journal& journal, const QString& condition,
                    const QHash<QString, QString>& fromBlock = {}) {
    if (!journal.on())
        return block;
    QString out = block;
    out.insert(out.lastIndexOf(QStringLiteral("suspend; end")), journal.blockInsert(condition, fromBlock));
    out.insert(out.indexOf(QStringLiteral(") returns (")), journal.blockInputs());
    return out;
}

// An empty id (a header the desktop deleted) finds no header.
QVariant idValue(const QString& satId) { return satId.isEmpty() ? QVariant() : QVariant(satId); }

void requireOpen(const data::Query& block) {
    switch (block.returnedValue(QStringLiteral("o_state")).toInt()) {
    case 0:
        return;
    case 1:
        throw sales::SaleNotOpen(sales::HeaderState::Closed);
    case 3:
        throw sales::SaleNotOpen(sales::HeaderState::NotUnique);
    default:
        throw sales::SaleNotOpen(sales::HeaderState::Gone);
    }
}

// Runs a block that writes the header `satId`. A header the desktop
// deleted while the block waited for its lock fails it with the server's own
// words; the clerk reads how the sale stands instead.
void runOnHeader(data::Query& block, data::Connection& connection, const QString& satId);

} // namespace

namespace sales {

double linesTotal(data::Query& lines) { return data::sumAmounts(lines, "sfattoplam"); }

QString saleNotOpenText(HeaderState state) {
    switch (state) {
    case HeaderState::Gone:
        return QStringLiteral("Bu satış silinmiş..");
    case HeaderState::NotUnique:
        return QStringLiteral("Bu satış numarası birden çok faturada var..\n\rSatışı PC den düzeltmeniz gerekir..");
    default:
        return QStringLiteral("Bu satış kapatılmış..");
    }
}

SaleNotOpen::SaleNotOpen(HeaderState state) : invoice::InvoiceNotOpen(state, saleNotOpenText(state)) {}

StoredHeader storedHeader(data::Connection& connection, const QString& satId) {
    data::Query q(connection);
    q.readOnly = true;
    q.setSql(QStringLiteral("select satak, satgeneltop from sbaslik where satid = :SATID"));
    q.param("SATID").setValue(idValue(satId));
    q.open();
    StoredHeader stored;
    if (!q.isEmpty()) {
        stored.state = q.field("satak").asString() == QStringLiteral("A") ? HeaderState::Open : HeaderState::Closed;
        stored.grandTotal = q.field("satgeneltop").asFloat();
    }
    q.close();
    return stored;
}

bool setHeaderDiscount(data::Connection& connection, const QVariant& satId, const QVariant& percent,
                       const QVariant& shown, const QString& key) {
    data::Journal journal(connection);
    data::Query block(connection);
    block.setSql(withJournal(SetDiscount, journal, QStringLiteral("o_state = 0")));
    block.param("SATID").setValue(satId);
    block.param("SATEKISKYUZDE").setValue(percent);
    block.param("SHOWN").setValue(shown);
    journal.bind(block, {.key = key,
                         .action = QStringLiteral("satış iskontosu"),
                         .saleId = satId,
                         .change = core::valueChange(QStringLiteral("iskonto %"), shown, percent)});
    runOnHeader(block, connection, satId.toString());
    // Committed whatever the block found, so that the header's lock goes at
    // once; nothing but the percent was written.
    connection.transaction().commitKeepingRows();
    if (block.returnedValue(QStringLiteral("o_state")).toInt() == 4)
        return false;
    requireOpen(block);
    return true;
}

bool headerDiscountStored(data::Connection& connection, const QVariant& satId, const QVariant& percent,
                          const QString& key) {
    if (data::Journal journal(connection); journal.on())
        return journal.stored(key);
    data::Query q(connection);
    q.readOnly = true;
    q.setSql(QStringLiteral("select satid from sbaslik where satid = :SATID and satekiskyuzde = :SATEKISKYUZDE"));
    q.param("SATID").setValue(satId);
    q.param("SATEKISKYUZDE").setValue(percent);
    q.open();
    const bool stored = !q.isEmpty();
    q.close();
    return stored;
}

SaleClosing::SaleClosing(core::Terminal& terminal, data::Query& header)
    : terminal_(terminal), header_(header), totals_(terminal.connection(), QStringLiteral("ib3")) {}

void SaleClosing::status(const QString& text) {
    if (onStatus)
        onStatus(text);
}

QString SaleClosing::headerId() {
    if (!header_.active())
        header_.open();
    return header_.isEmpty() ? QString() : header_.field("satid").asString();
}

double SaleClosing::writeTotals(const QString& fatNo, bool closing) {
    status(QStringLiteral("Ürünler Hesaplanıyor"));
    const QString satId = headerId();
    status(QStringLiteral("Fatura Bilgileri Yazılıyor"));
    if (closing)
        status(QStringLiteral("Stok İşleniyor"));

    data::Journal journal = terminal_.journal();
    totals_.close();
    // Only the closing is journaled: "hesapla" writes totals the lines
    // already say.
    totals_.setSql(withJournal(
        WriteTotals, journal, QStringLiteral("o_state = 0 and p_close = 1"),
        {{QStringLiteral("degisim"), QStringLiteral("'genel toplam ' || replace(cast(cast(:o_geneltop as "
                                                    "numeric(18,2)) as varchar(30)), '.', ',')")}}));
    totals_.param("SATID").setValue(idValue(satId));
    totals_.param("STASFNO").setAsString(fatNo);
    totals_.param("STASID").setAsString(satId);
    totals_.param("SFATBASID").setAsString(fatNo);
    totals_.param("SFATAK").setAsString(QStringLiteral("A"));
    totals_.param("STTIP").setAsString(stock::StockOut);
    totals_.param("SATKUL").setAsString(terminal_.menuUser());
    totals_.param("SATTIPI").setAsString(QStringLiteral("PEŞİN"));
    totals_.param("CLOSING").setAsInteger(closing ? 1 : 0);
    totals_.param("CKASFID").setAsString(satId);
    totals_.param("CKODTIP").setAsString(SaleMovementSide);
    totals_.param("CKTIP").setAsString(SaleMovementType);
    totals_.param("SATFATNO").setAsString(fatNo);
    closingKey_ = closing ? data::Journal::newKey() : QString();
    journal.bind(totals_, {.key = closingKey_.isEmpty() ? data::Journal::newKey() : closingKey_,
                           .action = QStringLiteral("satış kapatıldı"),
                           .saleId = idValue(satId)});
    runOnHeader(totals_, terminal_.connection(), satId);
    requireOpen(totals_);
    return totals_.returnedValue(QStringLiteral("o_geneltop")).toDouble();
}

double SaleClosing::writeHeaderTotals(const QString& fatNo) { return writeTotals(fatNo, false); }

bool SaleClosing::closingStored() {
    if (data::Journal journal = terminal_.journal(); journal.on())
        return !closingKey_.isEmpty() && journal.stored(closingKey_);
    return storedHeader(terminal_.connection(), headerId()).state == HeaderState::Closed;
}

double SaleClosing::close(const QString& fatNo) {
    double grandTotal = 0;
    data::allOrNothing(terminal_.transaction(), [&] {
        grandTotal = writeTotals(fatNo, true);
        terminal_.transaction().commitKeepingRows();
    });
    return grandTotal;
}

} // namespace sales

namespace {

void runOnHeader(data::Query& block, data::Connection& connection, const QString& satId) {
    try {
        block.execSql();
    } catch (const data::DatabaseError& e) {
        if (e.connectionLost())
            throw;
        sales::HeaderState state = sales::HeaderState::Open;
        try {
            state = sales::storedHeader(connection, satId).state;
        } catch (const std::exception&) {
            // The statement's own failure is the one to show.
        }
        if (state != sales::HeaderState::Open)
            throw sales::SaleNotOpen(state);
        throw;
    }
}

} // namespace
