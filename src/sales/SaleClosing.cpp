#include "sales/SaleClosing.h"

#include "data/QueryTools.h"
#include "stock/ProductLookup.h"

namespace {

// The sale's stock movements replaced in one statement, whatever the number
// of lines: a repeated closing first removes what an earlier one of this
// sale wrote; then one movement per line of an active product. sfatmiktar is
// an integer column, so minus its value is the quantity "read as an
// integer" with the sign turned; an empty quantity reads as 0, as a null
// field does. The movement's date stays empty, named so that no default of
// the database can fill it.
const QString StockReplace = QStringLiteral(
    "execute block (p_fatno type of column stok.stasfno = :STASFNO, p_satid type of column stok.stasid = :STASID, "
    "p_tip type of column stok.sttip = :STTIP, p_basid type of column sfatdetay.sfatbasid = :SFATBASID, "
    "p_ak type of column sfatdetay.sfatak = :SFATAK) as begin "
    "delete from stok where stasfno = :p_fatno and stasid = :p_satid and sttip = :p_tip; "
    "insert into stok (stasfno, stuid, stuad, stasid, stbarkod, sttip, stadet, stistarih) "
    "select :p_fatno, sfatuid, sfaturunad, :p_satid, sfaturunbarkod, :p_tip, -coalesce(sfatmiktar, 0), null "
    "from sfatdetay where sfatbasid = :p_basid and sfatak = :p_ak; "
    "end");

// The sale's account movement replaced in one statement: an earlier
// closing's is removed, and the grand total goes to the customer's account
// from the header row as the closing has just stored it. The customer id is
// kept as text in the header; an empty one leaves the account's empty, while
// a firm name the header lacks is an empty text and a missing total 0, as
// the header's fields read. The
// id is the database's to give; the mark and the detail are named empty, so
// that no default of the database can fill them.
const QString AccountReplace = QStringLiteral(
    "execute block (p_asfid type of column carikart.ckasfid = :CKASFID, "
    "p_odtip type of column carikart.ckodtip = :CKODTIP, p_tip type of column carikart.cktip = :CKTIP, "
    "p_satid type of column sbaslik.satid = :SATID) as begin "
    "delete from carikart where ckasfid = :p_asfid and ckodtip = :p_odtip and cktip = :p_tip; "
    "insert into carikart (chmfid, ckak, ckasfid, ckmfad, ckodtip, cktarih, cktip, cktipdetay, cktutar) "
    "select cast(nullif(satfirmaid, '') as integer), null, :p_asfid, coalesce(satfirmaadi, ''), :p_odtip, "
    "satvadetarihi, :p_tip, null, coalesce(satgeneltop, 0) from sbaslik where satid = :p_satid; "
    "end");


} // namespace

namespace sales {

double linesTotal(data::Query& lines) { return data::sumAmounts(lines, "sfattoplam"); }

SaleClosing::SaleClosing(app::Terminal& terminal, data::Query& header, data::Query& lines)
    : terminal_(terminal),
      header_(header),
      lines_(lines),
      stock_(terminal.connection(), QStringLiteral("ib3")),
      ck(terminal.connection(), QStringLiteral("ck")) {
    stock_.packetSize = 10;
    ck.packetSize = 10;
}

void SaleClosing::status(const QString& text) {
    if (onStatus)
        onStatus(text);
}

void SaleClosing::writeHeaderTotals() {
    lines_.first();
    status(QStringLiteral("Ürünler Hesaplanıyor"));
    const double total = linesTotal(lines_);
    status(QStringLiteral("Fatura Bilgileri Yazılıyor"));

    header_.open();
    header_.edit();
    auto h = [this](const char* column) -> data::Field& { return header_.field(column); };
    h("sattoplam").setAsFloat(total);
    h("satekiskonto").setAsFloat(total * h("satekiskyuzde").asFloat() / 100);
    h("satisktoplam").setAsFloat(h("satekiskonto").asFloat());
    h("sataratoplam").setAsFloat(total - h("satisktoplam").asFloat());
    h("satkdvtop").setAsFloat(0);
    h("satotvtop").setAsFloat(0);
    h("satgeneltop").setAsFloat(h("sattoplam").asFloat() - h("satisktoplam").asFloat());
    h("sattipi").setAsString(QStringLiteral("PEŞİN"));
    h("satkul").setAsString(terminal_.menuUser());
    h("satsatan").setAsString(terminal_.menuUser());
}

void SaleClosing::close(const QString& fatNo) {
    data::allOrNothing(terminal_.transaction(), [&] {
        writeHeaderTotals();
        header_.field("satak").setAsString(QStringLiteral("K"));
        header_.post();
        header_.applyUpdates();
        writeStockMovements(fatNo, header_.field("satid").asString());
        writeAccountMovement();
        terminal_.transaction().commitRetaining();
    });
}

void SaleClosing::writeStockMovements(const QString& fatNo, const QString& satId) {
    status(QStringLiteral("Stok İşleniyor"));

    stock_.close();
    stock_.setSql(StockReplace);
    stock_.param("STASFNO").setAsString(fatNo);
    stock_.param("STASID").setAsString(satId);
    stock_.param("STTIP").setAsString(stock::StockOut);
    stock_.param("SFATBASID").setAsString(fatNo);
    stock_.param("SFATAK").setAsString(QStringLiteral("A"));
    stock_.execSql();
}

void SaleClosing::writeAccountMovement() {
    stock_.close();
    ck.close();
    ck.setSql(AccountReplace);
    ck.param("CKASFID").setAsString(header_.field("satid").asString());
    ck.param("CKODTIP").setAsString(SaleMovementSide);
    ck.param("CKTIP").setAsString(SaleMovementType);
    ck.param("SATID").setValue(header_.field("satid").value());
    ck.execSql();
}

} // namespace sales
