// The closing of a sale on its own, without the screen: a header row and its
// lines in, the header closed with its totals and the sale's movements out,
// kept by one commit or not at all.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/Terminal.h"
#include "sales/SaleClosing.h"
#include "support/TestDb.h"

namespace {

using testsupport::TestDb;

class SaleClosingTest : public ::testing::Test {
protected:
    SaleClosingTest() : header(terminal.connection(), QStringLiteral("ib1")) {}

    void SetUp() override {
        db.configure(terminal.connection());
        terminal.setMenuUser(QStringLiteral("AYSE"));
    }

    // Sale 60 of firm 1 with a 10 % discount; its lines are (uid, quantity,
    // total, active letter).
    void sale(std::initializer_list<std::tuple<int, int, double, const char*>> saleLines) {
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, satvadetarihi, satfirmaid, satfirmaadi, "
                               "satekiskyuzde, satak) values (60, '60', '2025-04-30', '1', 'YILDIZ MARKET', 10, 'A')"));
        for (const auto& [uid, quantity, total, active] : saleLines)
            db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfaturunad, sfaturunbarkod, sfatmiktar, "
                                   "sfattoplam, sfatak) values (60, ?, 'KALEM', '777', ?, ?, ?)"),
                    {QString::number(uid), quantity, total, QString::fromLatin1(active)});
        header.setSql(QStringLiteral("select * from sbaslik where satfatno = :SATFATNO"));
        header.param("SATFATNO").setAsString(QStringLiteral("60"));
        header.open();
    }

    // The writes to sale 60's header: "hesapla", the closing and the discount.
    struct HeaderWrite {
        const char* what;
        std::function<void(sales::SaleClosing&)> run;
    };
    std::vector<HeaderWrite> headerWrites() {
        return {
            {"hesapla", [](sales::SaleClosing& c) { c.writeHeaderTotals(QStringLiteral("60")); }},
            {"the closing", [](sales::SaleClosing& c) { c.close(QStringLiteral("60")); }},
            {"the discount",
             [this](sales::SaleClosing&) { sales::setHeaderDiscount(terminal.connection(), 60, 25, 10, data::Journal::newKey()); }},
        };
    }

    // What another terminal sees.
    QString stored() const {
        return db.scalar(QStringLiteral(
            "select satak || '|' || coalesce(cast(satgeneltop as numeric(10,2)), 'null') || '|' || coalesce(satsatan, '') "
            "|| '|' || (select coalesce(list(stuid || ':' || stadet, ' '), '') from stok where stasid = '60' and sttip = 'satış') "
            "|| '|' || (select coalesce(list(cast(cktutar as numeric(10,2)), ' '), '') from carikart "
            "where ckasfid = '60' and ckodtip = 'Alacak') from sbaslik where satid = 60"));
    }

    TestDb db{TestDb::Content::SchemaOnly};
    core::Terminal terminal;
    data::Query header;
};

TEST_F(SaleClosingTest, ClosesTheHeaderAndWritesTheMovementsInOneCommit) {
    // The movement's date is left empty even where the database would fill it.
    db.exec(QStringLiteral("alter table stok alter column stistarih set default current_date"));
    sale({{101, 3, 120, "A"}, {102, 2, 40, "P"}});
    sales::SaleClosing closing(terminal, header);
    QStringList steps;
    closing.onStatus = [&](const QString& text) { steps << text; };

    closing.close(QStringLiteral("60"));

    EXPECT_EQ(steps, (QStringList{QStringLiteral("Ürünler Hesaplanıyor"), QStringLiteral("Fatura Bilgileri Yazılıyor"),
                                  QStringLiteral("Stok İşleniyor")}));
    // A passive product's line counts in the total but moves no stock.
    EXPECT_EQ(stored(), QStringLiteral("K|144.00|AYSE|101:-3|144.00"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from stok where stistarih is not null")), QStringLiteral("0"));
}

// Whichever stage the database refuses, nothing of the closing is kept and
// the error reaches the caller.
TEST_F(SaleClosingTest, AFailureAtAnyStageKeepsNothing) {
    db.exec(QStringLiteral("create exception e_refused 'refused by the test'"));
    db.exec(QStringLiteral("create table refusal (stage varchar(10))"));
    db.exec(QStringLiteral("create trigger refuse_header for sbaslik active before update position 5 as begin "
                           "if (exists(select 1 from refusal where stage = 'header')) then exception e_refused; end"));
    db.exec(QStringLiteral("create trigger refuse_stok for stok active before insert position 5 as begin "
                           "if (exists(select 1 from refusal where stage = 'stock')) then exception e_refused; end"));
    db.exec(QStringLiteral("create trigger refuse_account for carikart active before insert position 5 as begin "
                           "if (exists(select 1 from refusal where stage = 'account')) then exception e_refused; end"));
    sale({{101, 3, 120, "A"}});
    for (const char* stage : {"header", "stock", "account"}) {
        SCOPED_TRACE(stage);
        db.exec(QStringLiteral("delete from refusal"));
        db.exec(QStringLiteral("insert into refusal values (?)"), {QString::fromLatin1(stage)});
        header.close();
        header.open();
        sales::SaleClosing closing(terminal, header);
        try {
            closing.close(QStringLiteral("60"));
            ADD_FAILURE() << "the closing went through";
        } catch (const std::exception& e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("refused by the test")), -1) << e.what();
        }
        EXPECT_EQ(stored(), QStringLiteral("A|null|||"));
    }
    // The cause gone, the same closing goes through.
    db.exec(QStringLiteral("delete from refusal"));
    header.open();
    sales::SaleClosing(terminal, header).close(QStringLiteral("60"));
    EXPECT_EQ(stored(), QStringLiteral("K|108.00|AYSE|101:-3|108.00"));
}

// Another terminal or the desktop changes the lines after the screen read
// them: the total, the customer's charge and the stock movements all follow
// the lines as stored at the closing, line for line.
TEST_F(SaleClosingTest, TotalStockAndAccountFollowTheLinesStoredAtTheClosing) {
    sale({{101, 3, 120, "A"}, {102, 2, 40, "A"}});
    db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfaturunad, sfaturunbarkod, sfatmiktar, "
                           "sfattoplam, sfatak) values (60, '103', 'DEFTER', '888', 5, 50, 'A')"));
    db.exec(QStringLiteral("delete from sfatdetay where sfatuid = '102'"));
    db.exec(QStringLiteral("update sfatdetay set sfatmiktar = 4, sfattoplam = 160 where sfatuid = '101'"));

    const double charged = sales::SaleClosing(terminal, header).close(QStringLiteral("60"));

    EXPECT_EQ(charged, 189);
    EXPECT_EQ(stored(), QStringLiteral("K|189.00|AYSE|101:-4 103:-5|189.00"));
}

// A header closed by another terminal, or deleted on the desktop, after this
// terminal read it: neither "hesapla", nor the closing, nor the discount
// writes anything, so the sale is not opened again nor its movements
// written anew, and each says how the sale stands.
TEST_F(SaleClosingTest, AHeaderNoLongerOpenIsNotWritten) {
    struct Case {
        const char* what;
        const char* elsewhere;  // what the other side does
        sales::HeaderState state;
        const char* message;
    } cases[] = {
        {"closed elsewhere",
         "update sbaslik set satak = 'K', satgeneltop = 999, satekiskyuzde = 0 where satid = 60",
         sales::HeaderState::Closed, "Bu satış kapatılmış.."},
        {"deleted on the desktop", "delete from sbaslik where satid = 60", sales::HeaderState::Gone,
         "Bu satış silinmiş.."},
    };
    for (const Case& c : cases) {
        for (const HeaderWrite& w : headerWrites()) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            db.exec(QStringLiteral("delete from sfatdetay"));
            db.exec(QStringLiteral("delete from sbaslik"));
            sale({{101, 3, 120, "A"}});
            db.exec(QString::fromUtf8(c.elsewhere));
            const QString before = stored() + db.scalar(QStringLiteral("select count(*) from stok")) +
                                   db.scalar(QStringLiteral("select count(*) from carikart"));
            sales::SaleClosing closing(terminal, header);
            try {
                w.run(closing);
                ADD_FAILURE() << "the write went through";
            } catch (const sales::SaleNotOpen& e) {
                EXPECT_EQ(e.state(), c.state);
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
            terminal.transaction().commit();
            EXPECT_EQ(stored() + db.scalar(QStringLiteral("select count(*) from stok")) +
                          db.scalar(QStringLiteral("select count(*) from carikart")),
                      before);
            EXPECT_EQ(sales::storedHeader(terminal.connection(), QStringLiteral("60")).state, c.state);
            header.close();
        }
    }
}

// The desktop deletes the sale, and commits, while a write of this terminal
// waits for the header's lock: the write says the sale is deleted in the
// clerk's words, never in the server's, and writes nothing.
TEST_F(SaleClosingTest, ASaleDeletedWhileAWriteWaitsForItsLockSaysSo) {
    for (const bool viaServer : {false, true}) {
        if (viaServer && !TestDb::serverAvailable())
            continue;
        terminal.connection().disconnect();
        db.configure(terminal.connection(), viaServer);
        for (const HeaderWrite& w : headerWrites()) {
            SCOPED_TRACE(std::string(w.what) + (viaServer ? " (server)" : " (embedded)"));
            db.exec(QStringLiteral("delete from sfatdetay"));
            db.exec(QStringLiteral("delete from sbaslik"));
            sale({{101, 3, 120, "A"}});
            sales::SaleClosing closing(terminal, header);
            ASSERT_EQ(closing.headerId(), QStringLiteral("60"));
            data::Connection desktop;
            db.configure(desktop, viaServer);
            desktop.executeImmediate(QStringLiteral("delete from sfatdetay where sfatbasid = '60'"));
            desktop.executeImmediate(QStringLiteral("delete from sbaslik where satid = 60"));
            std::thread commit([&desktop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                desktop.transaction().commit();
            });
            try {
                w.run(closing);
                ADD_FAILURE() << "the write went through";
            } catch (const sales::SaleNotOpen& e) {
                EXPECT_EQ(e.state(), sales::HeaderState::Gone);
                EXPECT_EQ(e.message(), QStringLiteral("Bu satış silinmiş.."));
            } catch (const tk::AppError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
            commit.join();
            try {
                terminal.transaction().rollback();
            } catch (const std::exception&) {
            }
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from stok")) +
                          db.scalar(QStringLiteral("select count(*) from carikart")) +
                          db.scalar(QStringLiteral("select count(*) from sbaslik")),
                      QStringLiteral("000"));
            header.close();
            desktop.disconnect();
        }
    }
}

TEST(LinesTotal, AddsFourPlaceValuesSoTenthsComeToWholes) {
    TestDb db{TestDb::Content::SchemaOnly};
    core::Terminal terminal;
    db.configure(terminal.connection());
    struct Case {
        std::vector<double> totals;
        double expected;
    } cases[] = {{{}, 0}, {{0.3, 0.3, 0.4}, 1}, {{0.1, 0.2}, 0.3}, {{16.25, 32.5, 0.00005}, 48.7501}};
    int sale = 0;
    for (const Case& c : cases) {
        ++sale;
        for (double t : c.totals)
            db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfattoplam) values (?, ?)"), {sale, t});
        data::Query lines(terminal.connection(), QStringLiteral("ib2"));
        lines.setSql(QStringLiteral("select sfattoplam from sfatdetay where sfatbasid = :B"));
        lines.param("B").setAsInteger(sale);
        lines.open();
        EXPECT_EQ(sales::linesTotal(lines), c.expected) << sale;
    }
}

} // namespace
