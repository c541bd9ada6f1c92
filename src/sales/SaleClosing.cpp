#include "sales/SaleClosing.h"

#include "stock/ProductLookup.h"
#include "toolkit/Regional.h"

namespace {

// A repeated closing first removes what an earlier one of this sale wrote.
const QString StockDelete =
    QStringLiteral("delete from stok where stasfno = :STASFNO and stasid = :STASID and sttip = :STTIP");

// One stock movement per line of an active product, written by the server in
// one statement whatever the number of lines. sfatmiktar is an integer
// column, so minus its value is the quantity "read as an integer" with the
// sign turned; an empty quantity reads as 0, as a null field does. The
// movement's date stays empty, named so that no default of the database can
// fill it.
const QString StockInsert = QStringLiteral(
    "insert into stok (stasfno, stuid, stuad, stasid, stbarkod, sttip, stadet, stistarih) "
    "select cast(:STASFNO as varchar(10)), sfatuid, sfaturunad, cast(:STASID as varchar(10)), "
    "sfaturunbarkod, cast(:STTIP as varchar(10)), -coalesce(sfatmiktar, 0), null "
    "from sfatdetay where sfatbasid = :SFATBASID and sfatak = :SFATAK");

const QString AccountDelete =
    QStringLiteral("delete from carikart where ckasfid = :CKASFID and ckodtip = :CKODTIP and cktip = :CKTIP");
const QString AccountInsertTarget = QStringLiteral("select * from carikart where ckasfid = :CKASFID");

const QString AccountInsert = QStringLiteral(
    "insert into CARIKART (CHMFID, CKAK, CKASFID, CKID, CKMFAD, CKODTIP, CKTARIH, CKTIP, CKTIPDETAY, CKTUTAR) "
    "values (:CHMFID, :CKAK, :CKASFID, :CKID, :CKMFAD, :CKODTIP, :CKTARIH, :CKTIP, :CKTIPDETAY, :CKTUTAR)");
const QString AccountUpdate = QStringLiteral(
    "update CARIKART set CHMFID = :CHMFID, CKAK = :CKAK, CKASFID = :CKASFID, CKID = :CKID, CKMFAD = :CKMFAD, "
    "CKODTIP = :CKODTIP, CKTARIH = :CKTARIH, CKTIP = :CKTIP, CKTIPDETAY = :CKTIPDETAY, CKTUTAR = :CKTUTAR "
    "where CKID = :OLD_CKID");
const QString AccountDeleteRow = QStringLiteral("delete from CARIKART where CKID = :OLD_CKID");

const QString Receivable = QStringLiteral("Alacak");
const QString Sale = QStringLiteral("Satış");

} // namespace

namespace sales {

double linesTotal(data::Query& lines) {
    lines.first();
    double total = 0;
    const int n = lines.recordCount();
    for (int i = 0; i < n; ++i) {
        total = tk::addAmount(total, lines.field("sfattoplam").asFloat());
        lines.next();
    }
    return total;
}

SaleClosing::SaleClosing(app::Terminal& terminal, data::Query& header, data::Query& lines)
    : terminal_(terminal),
      header_(header),
      lines_(lines),
      stock_(terminal.connection(), QStringLiteral("ib3")),
      ck(terminal.connection(), QStringLiteral("ck")) {
    stock_.packetSize = 10;
    ck.packetSize = 10;
    ck.insertSql = AccountInsert;
    ck.updateSql = AccountUpdate;
    ck.deleteSql = AccountDeleteRow;
    ck.keyField = QStringLiteral("CKID");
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
    try {
        writeHeaderTotals();
        header_.field("satak").setAsString(QStringLiteral("K"));
        header_.post();
        header_.applyUpdates();
        writeStockMovements(fatNo, header_.field("satid").asString());
        writeAccountMovement();
        terminal_.transaction().commitRetaining();
    } catch (...) {
        try {
            terminal_.transaction().rollback();
        } catch (const std::exception&) {
            // The transaction went with the connection: nothing of it was kept.
        }
        throw;
    }
}

void SaleClosing::writeStockMovements(const QString& fatNo, const QString& satId) {
    status(QStringLiteral("Stok İşleniyor"));

    stock_.close();
    stock_.setSql(StockDelete);
    stock_.param("STASFNO").setAsString(fatNo);
    stock_.param("STASID").setAsString(satId);
    stock_.param("STTIP").setAsString(stock::StockOut);
    stock_.execSql();

    stock_.close();
    stock_.setSql(StockInsert);
    stock_.param("STASFNO").setAsString(fatNo);
    stock_.param("STASID").setAsString(satId);
    stock_.param("STTIP").setAsString(stock::StockOut);
    stock_.param("SFATBASID").setAsString(fatNo);
    stock_.param("SFATAK").setAsString(QStringLiteral("A"));
    stock_.execSql();
}

void SaleClosing::writeAccountMovement() {
    auto h = [this](const char* column) { return header_.field(column).asString(); };
    const QString satId = h("satid");

    stock_.close();
    ck.close();
    ck.setSql(AccountDelete);
    ck.param("CKASFID").setAsString(satId);
    ck.param("CKODTIP").setAsString(Receivable);
    ck.param("CKTIP").setAsString(Sale);
    ck.execSql();

    ck.close();
    ck.setSql(AccountInsertTarget);
    ck.param("CKASFID").setAsString(QStringLiteral("0"));
    ck.open();
    ck.insert();
    ck.field("chmfid").setAsString(h("satfirmaid"));
    ck.field("ckmfad").setAsString(h("satfirmaadi"));
    ck.field("cktarih").setAsDate(header_.field("satvadetarihi").asDate());
    ck.field("cktutar").setAsFloat(header_.field("satgeneltop").asFloat());
    ck.field("ckodtip").setAsString(Receivable);
    ck.field("cktip").setAsString(Sale);
    ck.field("ckasfid").setAsString(satId);
    ck.post();
    ck.applyUpdates();
    ck.refresh();
}

} // namespace sales
