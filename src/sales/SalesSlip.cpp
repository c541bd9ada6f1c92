#include "sales/SalesSlip.h"

#include <QFile>

#include <limits>

#include "core/JournalText.h"
#include "core/Settings.h"
#include "data/QueryTools.h"
#include "sales/SaleClosing.h"
#include "sales/SlipLayout.h"
#include "toolkit/Dialogs.h"
#include "base/Errors.h"
#include "base/Regional.h"

namespace sales {

namespace {

// A printer file of nothing but line breaks names no printer.
bool namesPrinter(const QStringList& printerSettings) {
    for (const QString& line : printerSettings)
        if (!line.isEmpty())
            return true;
    return false;
}

// The header keeps the customer id as text, `cari` as an integer. A sale
// started without a customer has an empty id, which the server would refuse
// to compare with an integer column; such an id, or any that is not a whole
// number, is sent as null and matches no account.
QVariant customerKey(const QString& customerId) {
    bool ok = false;
    const qint64 id = customerId.trimmed().toLongLong(&ok);
    if (!ok || id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max())
        return {};
    return id;
}

void bind(data::Param& param, const QVariant& value) {
    if (value.isNull())
        param.clear();
    else
        param.setValue(value);
}

void writeSlipFile(const QString& slipPath, const QList<QByteArray>& lines) {
    QFile file(slipPath.left(255));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw tk::FileError(QStringLiteral("Fiş yazılamadı: %1\n\r%2").arg(slipPath, file.errorString()));
    // Record by record, so that a port that fails half way keeps what it took.
    for (const QByteArray& line : lines) {
        const QByteArray record = slipFileBytes({line});
        if (file.write(record) != record.size() || !file.flush())
            throw tk::FileError(QStringLiteral("Fiş yazılamadı: %1\n\r%2").arg(slipPath, file.errorString()));
    }
    file.close();
}

} // namespace

QStringList loadSlipSettings(const QString& bareName) {
    try {
        return core::readSettingsLines(bareName);
    } catch (const tk::FileError& e) {
        tk::showError(e.message());
        return {};
    }
}

SalesSlip::SalesSlip(data::Connection& connection)
    : conn_(connection), ckhes_(connection, QStringLiteral("ckhes")), ibp_(connection, QStringLiteral("ibp")) {
    ckhes_.packetSize = 100;

    ibp_.packetSize = 100;
    ibp_.setSql(QStringLiteral("select * from PRNTR"));
    ibp_.insertSql = QStringLiteral(
        "insert into PRNTR (PRNFATNO, PRNID, PRNUSER, PRNYAZNO) values (:PRNFATNO, :PRNID, :PRNUSER, :PRNYAZNO)");
    ibp_.updateSql = QStringLiteral(
        "update PRNTR set PRNFATNO = :PRNFATNO, PRNID = :PRNID, PRNUSER = :PRNUSER, PRNYAZNO = :PRNYAZNO "
        "where PRNID = :OLD_PRNID");
    ibp_.deleteSql = QStringLiteral("delete from PRNTR where PRNID = :OLD_PRNID");
}

QString SalesSlip::printedText(const QString& slipPath) {
    return QStringLiteral("Satış Yazdırıldı..:") + slipPath;
}

SlipOutcome SalesSlip::print(const SlipInput& input, data::Query& lines, data::Query& customer) {
    if (namesPrinter(input.printerSettings)) {
        writeRequest(input);
        return SlipOutcome::RequestWritten;
    }
    if (!lines.active())
        return SlipOutcome::NotPrinted;

    QList<QByteArray> slip;

    customer.close();
    customer.setSql(QStringLiteral("select * from cari where cid = :CID"));
    bind(customer.paramByName(QStringLiteral("CID")), customerKey(input.customerId));
    customer.open();

    SlipCustomer c;
    QVariant accountId;  // null when there is no customer row: no balances
    if (!customer.isEmpty()) {
        auto text = [&customer](const char* column) {
            return customer.fieldByName(QString::fromLatin1(column)).asString();
        };
        c.firmName = text("cfirmaadi");
        c.firstName = text("cadi");
        c.lastName = text("csoyadi");
        c.address = text("cadres");
        c.phone = text("ctel");
        c.mobile = text("ccep");
        c.id = text("cid");
        accountId = customer.fieldByName(QStringLiteral("cid")).value();
    }

    const QDateTime at = input.printedAt.isValid() ? input.printedAt : QDateTime::currentDateTime();
    SlipHeading heading;
    heading.firmSettings = input.firmSettings;
    heading.customer = c;
    heading.date = tk::dateToStr(at.date());
    heading.time = tk::timeToStr(at.time());
    heading.invoiceNo = input.invoiceNo;
    slip << headingLines(heading);

    lines.last();
    const int count = lines.recordCount();
    lines.first();

    slip << columnHeadLine() << ruleLine();
    for (int i = 0; i < count; ++i) {
        SlipLine line;
        line.quantityText = lines.fieldByName(QStringLiteral("sfatmiktar")).asString();
        line.quantity = lines.fieldByName(QStringLiteral("sfatmiktar")).asFloat();
        line.unitPrice = lines.fieldByName(QStringLiteral("sfattutar")).asFloat();
        line.barcode = lines.fieldByName(QStringLiteral("sfaturunbarkod")).asString();
        line.name = lines.fieldByName(QStringLiteral("sfaturunad")).asString();
        slip << saleLine(i + 1, line);
        lines.next();
    }
    slip << ruleLine() << QByteArray(" ") << QByteArray(" ");
    slip << totalLine(QString::fromLatin1(kSaleTotalLabel), input.runningTotal);

    const double debit = accountSum(accountId, input.saleId, QStringLiteral("Borç"), QStringLiteral("borc"));
    const double credit = accountSum(accountId, input.saleId, QStringLiteral("Alacak"), QStringLiteral("alacak"));
    const double old = oldBalance(credit, debit);
    slip << totalLine(QString::fromLatin1(kOldBalanceLabel), tk::floatToStr(old));
    slip << totalLine(QString::fromLatin1(kNewBalanceLabel), tk::floatToStr(newBalance(old, input.runningTotal)));
    ckhes_.close();

    writeSlipFile(input.slipPath, slip);
    tk::showMessage(printedText(input.slipPath));
    return SlipOutcome::SlipWritten;
}

// The balance before this sale: the account movement a closing of the sale
// wrote is left out, or a slip printed at the closing would count the sale in
// the old balance and then add it once more to make the new one. That
// movement is the one carrying the header's id, as the closing writes it; the
// invoice number would not do, since headers may share one and the desktop
// may renumber a header after its closing. A movement without an id or a
// type is any other movement and counts.
double SalesSlip::accountSum(const QVariant& accountId, const QString& saleId, const QString& kind,
                             const QString& column) {
    ckhes_.close();
    ckhes_.clearSql();
    ckhes_.addSql(QStringLiteral("select chmfid, ckodtip, sum(cktutar) as borc, sum(cktutar) as alacak"));
    ckhes_.addSql(QStringLiteral("from carikart"));
    ckhes_.addSql(QStringLiteral("where chmfid = :CHMFID and ckodtip = :CKODTIP"));
    ckhes_.addSql(QStringLiteral("and (ckodtip <> :SALEODTIP or cktip is distinct from :SALETIP"));
    ckhes_.addSql(QStringLiteral("  or ckasfid is distinct from :SALEASFID)"));
    ckhes_.addSql(QStringLiteral("group by chmfid, ckodtip"));
    bind(ckhes_.paramByName(QStringLiteral("CHMFID")), accountId);
    ckhes_.paramByName(QStringLiteral("CKODTIP")).setAsString(kind);
    ckhes_.paramByName(QStringLiteral("SALEODTIP")).setAsString(SaleMovementSide);
    ckhes_.paramByName(QStringLiteral("SALETIP")).setAsString(SaleMovementType);
    ckhes_.paramByName(QStringLiteral("SALEASFID")).setAsString(saleId);
    ckhes_.open();
    return ckhes_.isEmpty() ? 0.0 : ckhes_.fieldByName(column).asFloat();
}

void SalesSlip::writeRequest(const SlipInput& input) {
    // A request whose sending failed earlier must not go out a second time
    // along with this one.
    ibp_.close();
    ibp_.open();
    ibp_.insert();
    ibp_.fieldByName(QStringLiteral("prnfatno")).setAsString(input.invoiceNo);
    ibp_.fieldByName(QStringLiteral("prnuser")).setAsString(input.userName);
    ibp_.fieldByName(QStringLiteral("prnyazno")).setAsString(input.printerSettings.value(0));
    ibp_.post();
    // The request is the terminal's write: its journal row goes with it.
    ibp_.journalEntry = [number = input.invoiceNo, saleId = input.saleId](const data::RowChange&) {
        return std::optional<data::JournalEntry>({.action = QStringLiteral("fiş yazdırma isteği"),
                                                  .saleId = core::journalId(saleId),
                                                  .change = QStringLiteral("fatura no ") + number});
    };
    ibp_.applyUpdates();
    const QVariant request = ibp_.fieldByName(QStringLiteral("prnid")).value();
    try {
        conn_.transaction().commitKeepingRows();
    } catch (const data::DatabaseError& e) {
        // A commit whose answer was lost may have been kept: the desktop
        // prints every request it finds, so one that is stored is done, and
        // must not be written again by a second press of the button.
        if (!e.connectionLost() || request.isNull() || !requestStored(request))
            throw;
        return;
    }
    ibp_.close();
}

bool SalesSlip::requestStored(const QVariant& request) {
    try {
        return data::rowExists(conn_, QStringLiteral("select prnid from PRNTR where prnid = :KEY"), request);
    } catch (const std::exception&) {
        return false;  // not known: the commit's own error is the one to show
    }
}

} // namespace sales
