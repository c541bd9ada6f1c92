// The terminal's journal: each write of the terminal stores one journal row
// with it, saying who, on which handheld, what was touched and what changed;
// a store without the journal's table works as before.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include "core/Settings.h"
#include "core/Terminal.h"
#include "data/Journal.h"
#include "data/QueryTools.h"
#include "invoice/InvoiceLines.h"
#include "sales/SaleClosing.h"
#include "sales/SalesLinesForm.h"
#include "stock/ProductLookup.h"
#include "stock/StockEntry.h"
#include "support/DialogRecorder.h"
#include "support/TestDb.h"

namespace {

using testsupport::TestDb;

class Journal : public ::testing::Test {
protected:
    Journal() : lines(terminal.connection(), QStringLiteral("ib2")), header(terminal.connection(), QStringLiteral("ib1")),
                movements(terminal.connection(), QStringLiteral("ibstok")), invoiceLines(terminal, lines, sales::linesTable()) {}

    void SetUp() override {
        ASSERT_TRUE(settings.isValid());
        core::setSettingsDir(settings.path());
        core::writeSettingsLines(QStringLiteral("el_terminali.txt"), {QStringLiteral("EL-3")});
        db.configure(terminal.connection());
        terminal.setUserName(QStringLiteral("AYSE"));
        terminal.setMenuUser(QStringLiteral("AYSE"));
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, satvadetarihi, satfirmaid, satfirmaadi, "
                               "satekiskyuzde, satak) values (60, '60', '2025-04-30', '1', 'YILDIZ MARKET', 10, 'A')"));
        invoiceLines.show(QStringLiteral("60"));
        header.setSql(QStringLiteral("select * from sbaslik where satfatno = :SATFATNO"));
        header.param("SATFATNO").setAsString(QStringLiteral("60"));
    }

    void addLine(int quantity, double price) {
        invoiceLines.add(
            [&] {
                lines.field("SFATBASID").setAsString(QStringLiteral("60"));
                lines.field("SFATUID").setAsString(QStringLiteral("5"));
                lines.field("SFATURUNAD").setAsString(QStringLiteral("KALEM"));
                lines.field("SFATMIKTAR").setAsInteger(quantity);
                lines.field("SFATTUTAR").setAsFloat(price);
                lines.field("SFATTOPLAM").setAsFloat(quantity * price);
                lines.field("SFATAK").setAsString(QStringLiteral("A"));
            },
            [] {});
    }
    qint64 lastLine() { return db.scalar(QStringLiteral("select max(sfatid) from sfatdetay")).toLongLong(); }

    // The journal's rows, oldest first, one text a row.
    QStringList journal() const {
        QStringList rows;
        const int n = db.scalar(QStringLiteral("select count(*) from terminal_gunluk")).toInt();
        for (int i = 0; i < n; ++i)
            rows << db.scalar(QStringLiteral(
                                  "select kullanici || '|' || el_terminali || '|' || islem || '|' || "
                                  "coalesce(satis_id, '') || '|' || coalesce(satir_id, '') || '|' || "
                                  "coalesce(urun_id, '') || '|' || coalesce(degisim, '') from terminal_gunluk "
                                  "order by id offset ? rows fetch next 1 rows only"),
                              {i});
        return rows;
    }

    QTemporaryDir settings;
    TestDb db;
    core::Terminal terminal;
    data::Query lines, header, movements;
    invoice::InvoiceLines invoiceLines;
    testsupport::DialogRecorder dialogs;
};

// Each write path stores exactly one row with its write, and the row says
// what the clerk did.
TEST_F(Journal, EveryWriteStoresItsRow) {
    struct Case {
        const char* what;
        std::function<void()> write;
        // The newest row, with {line} for the line written last.
        const char* row;
    };
    const Case cases[] = {
        {"+", [&] { addLine(2, 10); }, "AYSE|EL-3|satış satırı eklendi|60|{line}|5|ürün KALEM; miktar 2; fiyat 10,00"},
        {"grid edit",
         [&] {
             ASSERT_TRUE(invoiceLines.change(lastLine(), {{QStringLiteral("SFATMIKTAR"), 3, true, 2},
                                                           {QStringLiteral("SFATTUTAR"), 12.0, true, 10.0}}));
         },
         "AYSE|EL-3|satış satırı değişti|60|{line}|5|miktar 2 → 3; fiyat 10,00 → 12,00"},
        {"-",
         [&] {
             addLine(1, 4);
             dialogs.answer(true);
             ASSERT_TRUE(data::locate(lines, QStringLiteral("SFATID"), lastLine()));
             const qint64 line = lastLine();
             ASSERT_TRUE(invoiceLines.removeCurrent());
             EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sfatdetay where sfatid = ?"), {line}),
                       QStringLiteral("0"));
             EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from terminal_gunluk where satir_id = ? and "
                                                "islem = 'satış satırı silindi'"),
                                 {line}),
                       QStringLiteral("1"));
         },
         nullptr},
        {"discount",
         [&] { ASSERT_TRUE(sales::setHeaderDiscount(terminal.connection(), 60, 25, 10, data::Journal::newKey())); },
         "AYSE|EL-3|satış iskontosu|60|||iskonto % 10 → 25"},
        {"closing",
         [&] {
             sales::SaleClosing closing(terminal, header);
             closing.close(QStringLiteral("60"));
             EXPECT_TRUE(closing.closingStored());
         },
         "AYSE|EL-3|satış kapatıldı|60|||genel toplam 15,00"},
        {"initial stock",
         [&] {
             stock::StockEntry entry(movements);
             entry.prepare();
             const auto booked = entry.book(stock::InitialStockDocument, stock::StockIn,
                                            {QStringLiteral("5"), QStringLiteral("KALEM"), QStringLiteral("777")},
                                            [](data::Field& q) { q.setAsInteger(7); });
             entry.keep(booked.id, [&] { terminal.transaction().commit(); });
         },
         "AYSE|EL-3|ilk stok|||5|miktar 7"},
    };
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        if (HasFatalFailure())
            return;
        const QStringList stored = journal();
        ++rows;
        if (c.what == std::string("-"))
            ++rows;  // its "+" first
        ASSERT_EQ(stored.size(), rows);
        if (c.row) {
            EXPECT_EQ(stored.last().toStdString(),
                      QString::fromUtf8(c.row).replace(QStringLiteral("{line}"), QString::number(lastLine())).toStdString());
        }
    }
    // Every key is its own.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(distinct anahtar) from terminal_gunluk")), QString::number(rows));
}

// A write refused by its guard stores no row either.
TEST_F(Journal, ARefusedWriteStoresNoRow) {
    addLine(2, 10);
    db.exec(QStringLiteral("update sfatdetay set sfatmiktar = 5"));
    EXPECT_FALSE(invoiceLines.change(lastLine(), {{QStringLiteral("SFATMIKTAR"), 3, true, 2}}));
    db.exec(QStringLiteral("update sbaslik set satak = 'K'"));
    EXPECT_THROW(addLine(1, 1), invoice::InvoiceNotOpen);
    EXPECT_EQ(journal().size(), 1);
}

std::vector<QString>* logged = nullptr;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (logged)
        logged->push_back(text);
}

// A store whose admin never made the journal: the lines are written as
// before, and the log says once that the journal is off.
TEST_F(Journal, AStoreWithoutItWorksAsBefore) {
    db.exec(QStringLiteral("drop table terminal_gunluk"));
    std::vector<QString> log;
    logged = &log;
    const QtMessageHandler before = qInstallMessageHandler(keepLog);
    try {
        addLine(2, 10);
        ASSERT_TRUE(invoiceLines.change(lastLine(), {{QStringLiteral("SFATMIKTAR"), 3, true, 2}}));
        dialogs.answer(true);
        addLine(1, 1);
        ASSERT_TRUE(invoiceLines.removeCurrent());
    } catch (...) {
        qInstallMessageHandler(before);
        logged = nullptr;
        throw;
    }
    qInstallMessageHandler(before);
    logged = nullptr;
    EXPECT_EQ(db.scalar(QStringLiteral("select list(sfatmiktar) from sfatdetay")), QStringLiteral("3"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.contains(QStringLiteral("journal")); }), 1)
        << log.size();
}

} // namespace
