// The sales slip: the byte layout on its own, and whole slips printed from a
// real database and compared byte for byte with files written out by hand
// from the layout sheet (tests/sales/golden).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "core/Settings.h"
#include "sales/SalesSlip.h"
#include "sales/SlipLayout.h"
#include "support/DialogRecorder.h"
#include "support/TestDb.h"
#include "base/Errors.h"

using sales::Align;
using sales::PadColumn;
using testsupport::DialogRecorder;
using testsupport::TestDb;

namespace {

// Keeps the literal's raw bytes, so the lengths in these cases count bytes and not characters: "ş"
// has size 2. The text ends at the first zero byte.
QByteArray u8(const char* text) { return QByteArray(text); }

// Built from the path the compiler was given for this source, so the golden folder must still be
// reachable under that path when the test runs.
QString goldenPath(const QString& name) {
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("golden/") + name);
}

// An unreadable file comes back as a marker naming its path instead of ending the test, so the
// failure report of sameSlip shows which file is missing. Two different unreadable paths still
// compare as different.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + path.toUtf8() + ">";
    return f.readAll();
}

// Slip files differ in long runs of blanks; report the first line that differs.
::testing::AssertionResult sameSlip(const QByteArray& expected, const QByteArray& actual) {
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QList<QByteArray> e = expected.split('\n');
    const QList<QByteArray> a = actual.split('\n');
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        // value(i) gives an empty array past the end of the shorter list, so a missing line is
        // reported as one of 0 bytes and the longer file sets how far the loop runs.
        const QByteArray el = e.value(i), al = a.value(i);
        if (el != al)
            return ::testing::AssertionFailure()
                << "line " << i + 1 << " differs\n  expected (" << el.size() << " bytes): [" << el.toStdString()
                << "]\n  actual   (" << al.size() << " bytes): [" << al.toStdString() << "]";
    }
    // Reached when the only difference is trailing line ends: "a" against "a\n" splits into one
    // and two parts, and the absent second part compares equal to the empty one.
    return ::testing::AssertionFailure() << "files differ";
}

} // namespace

// ------------------------------------------------------------------ layout

TEST(SlipLayout, PadColumnCountsBytesTrimsAndCutsAtTheEnd) {
    // Blanks and control bytes go from both ends before the width is applied, so a value of blanks
    // only is filled like an empty one. The amount of 12 bytes in a width of 10 loses its last
    // two, "89". The literal with \x01 is split because a, b and c would otherwise be read as
    // further digits of the escape.
    struct Case {
        QByteArray value;
        int width;
        Align align;
        QByteArray expected;
    } cases[] = {
        {"abc", 5, Align::Left, "abc  "},
        {"abc", 5, Align::Right, "  abc"},
        {"abc", 3, Align::Right, "abc"},
        {" \tabc \r\n", 5, Align::Left, "abc  "},
        {" \x01" "abc\x02", 4, Align::Right, " abc"},
        {"abcdef", 3, Align::Left, "abc"},
        {"abcdef", 3, Align::Right, "abc"},  // cut at its end whatever the alignment
        {"1.234.567,89", 10, Align::Right, "1.234.567,"},
        {u8("ş"), 3, Align::Left, u8("ş ")},       // two bytes, one blank
        {u8("şş"), 3, Align::Left, u8("ş\xC5")},   // a byte cut, as the printer counts
        {"", 3, Align::Right, "   "},
        {"   ", 2, Align::Left, "  "},
        {"  ", 0, Align::Left, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadColumn(c.value, c.width, c.align), c.expected)
            << "[" << c.value.toStdString() << "] in " << c.width;
}

// The search resumes behind the inserted text and never looks at it again: in "aaa" the first two
// letters become "b", only one "a" is left, and the result is "ba".
TEST(SlipLayout, ReplaceAllGoesOnAfterEachReplacement) {
    struct Case {
        QByteArray text, oldPart, newPart, expected;
    } cases[] = {
        {"aXbXc", "X", "YY", "aYYbYYc"},
        {"aaa", "aa", "b", "ba"},
        {"xyz", "q", "r", "xyz"},
        {"abc", "b", "bb", "abc"},  // the new part holds the old one: unchanged
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sales::ReplaceAll(c.text, c.oldPart, c.newPart), c.expected) << c.text.toStdString();
}

// Each replaced capital shrinks from two bytes to one, here from 12 bytes to 6 for the first word,
// so text behind it in a record moves unless it is padded afterwards.
TEST(SlipLayout, LetterTableReplacesUpperCaseTurkishLettersOnly) {
    EXPECT_EQ(sales::replaceTurkishCapitals(u8("ÖÇŞİĞÜ öçşığü ABC")), u8("OCSIGU öçşığü ABC"));
}

TEST(SlipLayout, LineNumbersHaveTwoDigitsAtLeast) {
    EXPECT_EQ(sales::lineNumber(1), "01");
    EXPECT_EQ(sales::lineNumber(9), "09");
    EXPECT_EQ(sales::lineNumber(10), "10");
    EXPECT_EQ(sales::lineNumber(100), "100");
}

// The price is rounded to four places before the product is cut: 1.23456 becomes 1.2346, and twice
// that is 2.4692. Cutting the raw product 2.46912 would give 2.4691. The doubles are compared
// exactly, so a result that is off in its last bit fails.
TEST(SlipLayout, LineAmountIsCutNotRoundedAfterFourPlaces) {
    struct Case {
        double quantity, price, expected;
    } cases[] = {
        {3, 1234.5, 3703.5},
        {1.5555, 1.5555, 2.4195},    // 2.41958025: rounding would give 2.4196
        {-1.5555, 1.5555, -2.4195},  // cut toward zero
        {3, 0.1, 0.3},               // exact, not 0.30000000000000004
        {2, 1.23456, 2.4692},        // the price at four places first
        {100000, 99999999.99, 9999999999000.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sales::lineAmount(c.quantity, c.price), c.expected) << c.quantity << " x " << c.price;
}

// The old balance is the first sum less the second; the new one adds the running total, given as
// text with a decimal comma. 150.125 and 150.625 are exact in binary, so they are true halves and
// both go to the even digit 2. Text that is no number throws instead of counting as zero.
TEST(SlipLayout, BalancesRoundEachSumToTwoPlacesHalvesToEven) {
    EXPECT_EQ(sales::oldBalance(150, 50), 100);
    EXPECT_EQ(sales::newBalance(100, QStringLiteral("30")), 130);
    EXPECT_EQ(sales::oldBalance(150.125, 0), 150.12);
    EXPECT_EQ(sales::oldBalance(0, 150.625), -150.62);
    EXPECT_EQ(sales::newBalance(-20, QStringLiteral("12,5")), -7.5);
    EXPECT_THROW(sales::newBalance(0, QStringLiteral("12.5.-")), tk::ConversionError);
}

// An empty record is still written, as three bytes: 0F, CR and LF. The literal is split after \x0F
// because the "ab" that follows would be taken as more hex digits.
TEST(SlipLayout, FileRecordsStartWithTheCondensedByteAndEndInCrLf) {
    EXPECT_EQ(sales::slipFileBytes({"ab", "", u8("ş")}), u8("\x0F" "ab\r\n\x0F\r\n\x0F" "ş\r\n"));
}

// ------------------------------------------------------ printing on a database

namespace {

// The members are filled by position in kOrnek and kPark, so a new or moved member changes what
// those braces mean; as most members are strings, the compiler would not notice two of them
// swapped.
struct Account {
    int cid;
    QString firm, first, last, address, phone, mobile;
};
struct Line {
    QString barcode, name;
    int quantity;
    double price;
};
// The amount is given without a sign and the kind decides the direction: "Alacak" raises the
// balance and "Borç" lowers it. The account need not exist in cari; the movements of account 0
// have no such row.
struct Movement {
    int account;
    QString kind;  // "Borç" or "Alacak"
    double amount;
};

// The lines query as the sales lines screen selects it, ordered here so that
// the expected files have one order to follow.
const char* const kLinesSelect =
    "select SFATAK, cast(sfatalmaliyet as numeric(10,2)) as sfatalmaliyet,"
    " cast(SFATARATOPLAM as numeric(10,2)) as sfataratoplam, SFATBASID, SFATBIRIM, SFATID, SFATISK2, SFATISK3,"
    " SFATISKTOPLAM, SFATIST1, SFATKDV, SFATKDVTOPLAM, SFATMIKTAR, SFATOTV, SFATOTVTOPLAM, SFATTAR,"
    " cast(SFATTOPLAM as numeric(10,2)) as sfattoplam, cast(sfattutar as numeric(10,2)) as sfattutar,"
    " SFATUGR1, SFATUGR2, SFATUID, SFATURUNAD, SFATURUNBARKOD, SFATURUNKOD"
    " from sfatdetay where sfatbasid = :SFATBASID order by sfatid";

// Each test gets its own database, connection and output folder. Rows are added through conn
// first, openLines then commits them and opens ib2, and only after that is the slip printed. Tests
// that leave out openLines do so to check printing with a closed lines query.
class SlipPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(out.isValid());
        db.configure(conn);
        // ibc gets its statement here but is not opened; the print itself has to open it, which
        // WritesTheSlipByteForByte checks afterwards.
        ibc.readOnly = true;
        ibc.setSql(QStringLiteral("select * from cari"));
        ib2.packetSize = 100;
    }

    // Fixture rows go in through the test's own connection: a hundred lines
    // would otherwise take a hundred attachments.
    void run(const QString& sql, const std::vector<QVariant>& values = {}) {
        // Called before each statement because some tests disconnect conn between their cases. It
        // therefore also runs on a connection that is already open. The rows stay uncommitted
        // until openLines.
        conn.connect();
        conn.executeImmediate(sql, values);
    }
    void addAccount(const Account& a) {
        run(QStringLiteral("insert into cari (cid, cfirmaadi, cadi, csoyadi, cadres, ctel, ccep)"
                           " values (:CID, :FIRM, :FIRST, :LAST, :ADDRESS, :PHONE, :MOBILE)"),
            {a.cid, a.firm, a.first, a.last, a.address, a.phone, a.mobile});
    }
    // The invoice goes into sfatbasid, the column openLines filters by, so both must be given the
    // same number; no sbaslik row is needed. The line total is the plain product, for example 3 x
    // 1234.5 = 3703.5.
    void addLine(int invoice, const Line& l) {
        run(QStringLiteral("insert into sfatdetay (sfatbasid, sfaturunbarkod, sfaturunad, sfatmiktar, sfattutar,"
                           " sfattoplam, sfatak) values (:BASID, :BARKOD, :AD, :MIKTAR, :TUTAR, :TOPLAM, 'A')"),
            {invoice, l.barcode, l.name, l.quantity, l.price, l.quantity * l.price});
    }
    // `type` (cktip) and `saleId` (ckasfid) are null when empty.
    void addMovement(const Movement& m, const QString& type = {}, const QString& saleId = {}) {
        // The empty case has to be a real null: in SQL a comparison with null is neither true nor
        // false, so a simple "not this sale" condition would drop such movements from the balance.
        auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
        run(QStringLiteral("insert into carikart (chmfid, cktutar, ckodtip, cktip, ckasfid)"
                           " values (:ID, :TUTAR, :ODTIP, :TIP, :ASFID)"),
            {m.account, m.amount, m.kind, orNull(type), orNull(saleId)});
    }
    // Commits the fixture rows first, as every line the screen adds is.
    void openLines(const QString& invoice) {
        conn.transaction().commit();
        // The same query object serves one case after another, so the previous result is closed
        // before the statement and its parameter are set again.
        ib2.close();
        ib2.setSql(QString::fromLatin1(kLinesSelect));
        ib2.paramByName(QStringLiteral("SFATBASID")).setAsString(invoice);
        ib2.open();
    }
    // Counts through db and not through conn, so a request shows up only when the print has
    // committed it.
    int printRequests() { return db.scalar(QStringLiteral("select count(*) from prntr")).toInt(); }

    // The sale id and both settings lists stay at their defaults. Without printer settings the
    // print takes the file path, so a test that wants a request must fill printerSettings itself.
    sales::SlipInput input(const QString& invoice, const QString& customerId, const QString& runningTotal) {
        sales::SlipInput in;
        in.invoiceNo = invoice;
        in.customerId = customerId;
        in.userName = QStringLiteral("ADMIN");
        in.runningTotal = runningTotal;
        in.slipPath = slipPath;
        // A fixed moment, since the slips are compared byte for byte and the current time would
        // make every run differ.
        in.printedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7));
        return in;
    }

    // The order of these members matters: the queries and the slip are built on conn, and slipPath
    // is computed from out, so each must be declared after what it uses. Destruction runs the
    // other way, with db last.
    TestDb db{TestDb::Content::SchemaOnly};
    data::Connection conn;
    data::Query ib2{conn, QStringLiteral("ib2")};
    data::Query ibc{conn, QStringLiteral("ibc")};
    sales::SalesSlip slip{conn};
    QTemporaryDir out;
    QString slipPath = out.filePath(QStringLiteral("slip.prn"));
    DialogRecorder dialogs;
};

// Filled by position. packetSize comes last with a default, so only the case that needs small
// packets has to give it.
struct SlipCase {
    const char* golden;
    QString invoice;
    QString customerId;
    QString runningTotal;
    QStringList firmSettings;
    std::vector<Account> accounts;
    std::vector<Line> lines;
    std::vector<Movement> movements;
    int packetSize = 100;
};

// One hundred lines of 1 x 2.5 add up to 250, the running total the "hundred.prn" case passes.
// Changing the count or price here means changing that total and the golden file too.
std::vector<Line> hundredLines() {
    std::vector<Line> lines;
    for (int n = 1; n <= 100; ++n)
        lines.push_back({QStringLiteral("8690000000%1").arg(n, 3, 10, QLatin1Char('0')),
                         QStringLiteral("Urun %1").arg(n), 1, 2.5});
    return lines;
}

const Account kOrnek{7, "ÖRNEK ÇİFTLİK", "Ayşe", "Öztürk", "Çarşı Cad. No: 5", "0312 1234567", "0532 7654321"};
const Account kPark{3, "PARK KAFE", "Emre", "Kaya", "Gazi Bulvari 7/B", "0232 4256677", "0544 3108899"};

// Movements of other accounts, and of an account 0 that an empty id turned
// into a number would find.
const std::vector<Movement> kOtherAccounts{{0, "Alacak", 99}, {3, "Alacak", 1000}, {3, "Borç", 1}};

std::vector<SlipCase> slipCases() {
    return {
        // Turkish capitals in the customer (the date moves left), a lower-case
        // "ş" in a name, a name over 70 bytes, a barcode over 15, a quantity of
        // four digits, a price with grouping, credits that round half to even.
        {"turkish.prn", "57", "7", "6571,8",
         {"ZEMA KUTS GIDA LTD. ŞTİ.", "Tel: 0312 000 00 00"},
         {kOrnek, kPark},
         {{"8690000000017", "Kaşar Peyniri 500 g", 3, 1234.5},
          {"86900000000240001", "Organik Tam Buğday Ekmeği Dilimlenmiş Ekşi Mayalı Köy Usulü Büyük Boy 750 g", 1234,
           2.25},
          {"8690000000031", "ÇİĞ KÖFTE", 2, 45.9}},
         {{7, "Alacak", 100.125}, {7, "Alacak", 50}, {7, "Borç", 50}, {0, "Alacak", 99}}},
        // More lines than a packet: numbered 01..09, 10.., 100; no firm text.
        {"hundred.prn", "60", "3", "250", {}, {kPark}, hundredLines(), {}, 7},
        // A sale started without a customer, and ids that find none: empty
        // fields and zero balances instead of a refused comparison.
        {"no_customer.prn", "58", "", "12,5", {"ZEMA KUTS"}, {kPark}, {{"8690000000048", "Ekmek", 1, 12.5}},
         kOtherAccounts},
        {"no_customer.prn", "58", "999", "12,5", {"ZEMA KUTS"}, {kPark}, {{"8690000000048", "Ekmek", 1, 12.5}},
         kOtherAccounts},
        {"no_customer.prn", "58", "3 or 1=1", "12,5", {"ZEMA KUTS"}, {kPark}, {{"8690000000048", "Ekmek", 1, 12.5}},
         kOtherAccounts},
    };
}

} // namespace

TEST_F(SlipPrinting, WritesTheSlipByteForByte) {
    for (const SlipCase& c : slipCases()) {
        SCOPED_TRACE(std::string(c.golden) + " customer [" + c.customerId.toStdString() + "]");
        conn.disconnect();  // as the lines screen does between prints
        // The cases share one database, so rows of the previous case would otherwise be printed or
        // counted in the balance. The commit in openLines makes these deletes final together with
        // the new rows.
        for (const char* table : {"cari", "sfatdetay", "carikart"})
            run(QStringLiteral("delete from ") + QLatin1String(table));
        for (const Account& a : c.accounts)
            addAccount(a);
        for (const Line& l : c.lines)
            addLine(c.invoice.toInt(), l);
        for (const Movement& m : c.movements)
            addMovement(m);
        // A longer slip of an earlier print must not survive.
        {
            QFile old(slipPath);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(40000, 'x'));
        }
        dialogs.clear();
        // Set before openLines, so that it holds from the first fetch. With 7 rows a packet, the
        // hundred lines need 15 packets, and a print that stopped after the first would show 7
        // lines.
        ib2.packetSize = c.packetSize;
        openLines(c.invoice);

        sales::SlipInput in = input(c.invoice, c.customerId, c.runningTotal);
        in.firmSettings = c.firmSettings;
        // Caught here so that one failing print is reported and the loop goes on; an exception
        // leaving the body would end the test and skip the remaining cases.
        try {
            EXPECT_EQ(slip.print(in, ib2, ibc), sales::SlipOutcome::SlipWritten);
        } catch (const tk::AppError& e) {
            ADD_FAILURE() << "print failed: " << e.message().toStdString();
            continue;
        }

        EXPECT_TRUE(sameSlip(readAll(goldenPath(QString::fromLatin1(c.golden))), readAll(slipPath)));
        // The whole list is compared, so a second box of any kind fails as well as a missing one.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Satış Yazdırıldı..:") + slipPath});
        EXPECT_TRUE(ibc.active());  // left on the customer's row for the lines screen
        EXPECT_FALSE(slip.balanceQuery().active());
        EXPECT_EQ(printRequests(), 0);
    }
}

TEST_F(SlipPrinting, PrinterSettingsLeaveOneRequestAndNothingElse) {
    // Only the first line of the printer settings names the printer; the second case has another
    // line that must not reach the request.
    struct Case {
        QStringList printerSettings;
        QString printer;
    } cases[] = {
        {{"2"}, "2"},
        {{"Yazici 3", "ikinci satir"}, "Yazici 3"},
    };
    addAccount(kPark);
    addLine(57, {"8690000000017", "Ekmek", 1, 12.5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer.toStdString());
        conn.disconnect();
        // Removes the request of the previous case so that the count below is 1 each time.
        // openLines commits the delete, without which db would still see the old row.
        run(QStringLiteral("delete from prntr"));
        openLines(QStringLiteral("57"));
        sales::SlipInput in = input(QStringLiteral("57"), QStringLiteral("3"), QStringLiteral("12,5"));
        in.printerSettings = c.printerSettings;
        in.firmSettings = {QStringLiteral("ZEMA KUTS")};

        EXPECT_EQ(slip.print(in, ib2, ibc), sales::SlipOutcome::RequestWritten);

        EXPECT_EQ(printRequests(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("select prnfatno || '|' || prnuser || '|' || prnyazno from prntr")),
                  QStringLiteral("57|ADMIN|") + c.printer);
        EXPECT_FALSE(db.scalar(QStringLiteral("select prnid from prntr")).isEmpty());
        // The output folder is new for each test, so a file here could only come from this print.
        EXPECT_FALSE(QFile::exists(slipPath));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_FALSE(slip.requestQuery().active());
    }
}

// Neither addLine nor openLines is called, so ib2 is closed. The request must still be written,
// while the same closed query without a printer gives NotPrinted.
TEST_F(SlipPrinting, RequestNeedsNoOpenLines) {
    sales::SlipInput in = input(QStringLiteral("57"), QString(), QStringLiteral("0"));
    in.printerSettings = {QStringLiteral("2")};
    EXPECT_EQ(slip.print(in, ib2, ibc), sales::SlipOutcome::RequestWritten);
    EXPECT_EQ(printRequests(), 1);
}

// The list itself is not empty, it holds two empty strings, so the choice between request and file
// has to look at the text and not at the number of lines. The empty customer id makes the slip
// equal to no_customer.prn.
TEST_F(SlipPrinting, PrinterFileOfBlankLinesNamesNoPrinter) {
    addLine(58, {"8690000000048", "Ekmek", 1, 12.5});
    openLines(QStringLiteral("58"));
    sales::SlipInput in = input(QStringLiteral("58"), QString(), QStringLiteral("12,5"));
    in.printerSettings = {QString(), QString()};
    in.firmSettings = {QStringLiteral("ZEMA KUTS")};
    EXPECT_EQ(slip.print(in, ib2, ibc), sales::SlipOutcome::SlipWritten);
    EXPECT_TRUE(sameSlip(readAll(goldenPath(QStringLiteral("no_customer.prn"))), readAll(slipPath)));
    EXPECT_EQ(printRequests(), 0);
}

// The line exists in the table, but ib2 was never opened. The print reports this by its return
// value alone, with no exception, box, file or request.
TEST_F(SlipPrinting, ClosedLinesQueryPrintsNothingSilently) {
    addLine(58, {"8690000000048", "Ekmek", 1, 12.5});
    EXPECT_EQ(slip.print(input(QStringLiteral("58"), QString(), QStringLiteral("12,5")), ib2, ibc),
              sales::SlipOutcome::NotPrinted);
    EXPECT_FALSE(QFile::exists(slipPath));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(printRequests(), 0);
}

// Opening a file for writing does not create its folder, so the write fails. The message that the
// sale was printed may only come after the file is written.
TEST_F(SlipPrinting, UnwritablePathEndsThePrintWithoutTheMessage) {
    addLine(58, {"8690000000048", "Ekmek", 1, 12.5});
    openLines(QStringLiteral("58"));
    sales::SlipInput in = input(QStringLiteral("58"), QString(), QStringLiteral("12,5"));
    in.slipPath = out.filePath(QStringLiteral("no such folder/slip.prn"));
    EXPECT_THROW(slip.print(in, ib2, ibc), tk::FileError);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The total has to be converted before the file is opened. With the opposite order, a bad total
// would already have emptied the slip of an earlier print.
TEST_F(SlipPrinting, RunningTotalThatIsNoNumberLeavesTheFileUntouched) {
    addLine(58, {"8690000000048", "Ekmek", 1, 12.5});
    openLines(QStringLiteral("58"));
    EXPECT_THROW(slip.print(input(QStringLiteral("58"), QString(), QStringLiteral("12,5 TL")), ib2, ibc),
                 tk::ConversionError);
    EXPECT_FALSE(QFile::exists(slipPath));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The old balance leaves out the one movement a closing of the printed sale
// wrote, the credit carrying its header's id; the invoice number the screen
// shows says nothing about it.
TEST_F(SlipPrinting, OldBalanceLeavesOutExactlyThePrintedSalesOwnMovement) {
    addAccount(kPark);
    // Sales 70 and 71 share number 57; the desktop renumbered sale 72 to 90
    // after its closing and gave 72 to sale 74.
    for (const auto& [id, number] : std::vector<std::pair<int, QString>>{{70, "57"}, {71, "57"}, {72, "90"}, {74, "72"}})
        run(QStringLiteral("insert into sbaslik (satid, satfatno, satfirmaid, satak) values (:ID, :NO, '3', 'K')"),
            {id, number});
    // The credits are 100 + 20 + 3 + 4 + 1000 + 7000. A row is left out only if its type is
    // "Satış" and its id is that of the printed sale, so the payment of 50 naming sale 70 stays
    // in.
    const struct {
        Movement movement;
        QString type, saleId;
    } movements[] = {
        {{3, "Alacak", 100}, "Satış", "70"},
        {{3, "Alacak", 20}, "Satış", "71"},
        {{3, "Alacak", 3}, "Satış", "72"},
        {{3, "Alacak", 4}, "Satış", "74"},
        {{3, "Borç", 50}, "Tahsilat", "70"},  // a payment naming the sale still counts
        {{3, "Alacak", 1000}, "", ""},        // nor does a movement without type or id go missing
        {{3, "Alacak", 7000}, "Satış", ""},
    };
    for (const auto& m : movements)
        addMovement(m.movement, m.type, m.saleId);
    // Credits 8127, debits 50.
    struct Case {
        // For sale 70 the old balance is 8127 - 100 - 50 = 7977, and its running total of 100
        // brings it to 8077. Sale 72 gives 8077 - 3 = 8074 under either number; matching by number
        // 72 would drop the 4 of sale 74 and give 8073. Sale 75 has no movement, so nothing is
        // left out.
        const char* what;
        QString invoice;  // as the lines screen shows it
        QString saleId;
        QString runningTotal;
        QStringList balances;  // old, new
    } cases[] = {
        {"first of two sharing a number", "57", "70", "100", {"7977.-TL", "8077.-TL"}},
        {"second of two sharing a number", "57", "71", "20", {"8057.-TL", "8077.-TL"}},
        {"renumbered, the screen showing its new number", "90", "72", "3", {"8074.-TL", "8077.-TL"}},
        {"renumbered, the screen showing its old number", "72", "72", "3", {"8074.-TL", "8077.-TL"}},
        {"a sale never closed", "75", "75", "10", {"8077.-TL", "8087.-TL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This test adds no sale lines. An open query with no rows is enough for a slip; only a
        // closed one stops it.
        openLines(c.invoice);
        sales::SlipInput in = input(c.invoice, QStringLiteral("3"), c.runningTotal);
        in.saleId = c.saleId;
        ASSERT_EQ(slip.print(in, ib2, ibc), sales::SlipOutcome::SlipWritten);

        // Takes what follows the first colon of each labelled record; trimming removes the padding
        // and the CR left by the split. A label that is missing, repeated or out of order changes
        // the list and fails the comparison.
        QStringList balances;
        for (const QByteArray& record : readAll(slipPath).split('\n'))
            for (const char* label : {"ESKI BAKIYE", "TOPLAM BAKIYE"})
                if (record.contains(label))
                    balances << QString::fromUtf8(record.mid(record.indexOf(':') + 1)).trimmed();
        EXPECT_EQ(balances, c.balances);
    }
}

TEST(SlipSettings, UnreadableFileShowsTheErrorAndCountsAsEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The settings folder is shared by the whole process, so the old one is kept to be put back at
    // the end.
    const QString previous = core::settingsDir();
    core::setSettingsDir(dir.path());
    DialogRecorder dialogs;

    // The new folder is empty, so the file does not exist: the load shows one box and returns an
    // empty list instead of throwing.
    EXPECT_TRUE(sales::loadSlipSettings(QString::fromLatin1(sales::kPrinterSettingsFile)).isEmpty());
    EXPECT_EQ(dialogs.errors().size(), 1);

    core::writeSettingsLines(QString::fromLatin1(sales::kFirmSettingsFile), {"ZEMA KUTS", "Tel: 1"});
    EXPECT_EQ(sales::loadSlipSettings(QString::fromLatin1(sales::kFirmSettingsFile)),
              (QStringList{"ZEMA KUTS", "Tel: 1"}));
    // Still 1: the load that succeeded added no box of its own.
    EXPECT_EQ(dialogs.errors().size(), 1);
    // The temporary folder is deleted when the test ends, so later tests must not be left pointing
    // at it. The checks above are EXPECTs, which let a failed test still reach this line.
    core::setSettingsDir(previous);
}
