// The sales lines screen over a network that fails: the terminal reaches the
// test server through a relay that can cut every connection (a server
// restart, a lost Wi-Fi) or freeze the link (a server that stops answering).
// Whatever the clerk was doing, the fault ends in one message box, leaves no
// line or closing half written, and the next action works and shows what is
// stored.

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LinkProxy.h"
#include "sales/SalesListForm.h"
#include "sales/SalesLinesForm.h"
#include "OpenSale.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

using testsupport::TestDb;

namespace {

const QString NoAnswer = QStringLiteral("Sunucu cevap vermiyor..\n\rAğ bağlantınızı kontrol edin");

class SaleOverNetwork : public testsupport::ScreenTest {
protected:
    SaleOverNetwork() : ScreenTest(TestDb::Content::Demo) {}

    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("prntr.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("firma.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        terminal.setMenuUser(QStringLiteral("ADMIN"));
        terminal.setSlipPath(QDir(settings.path()).filePath(QStringLiteral("slip.prn")));
        const QStringList address = TestDb::serverAddress().split(QLatin1Char('/'));
        proxy = std::make_unique<netsim::LinkProxy>(address.value(0).toStdString(),
                                                    static_cast<std::uint16_t>(address.value(1).toUInt()));
        db.configure(terminal.connection(), true);
        terminal.connection().setHostName(QStringLiteral("127.0.0.1/%1").arg(proxy->port()));

        db.exec(QStringLiteral(
            "insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, ukdvmatrah, uotv, uakpas) "
            "values (101, 'K101', '7770001000011', 'ALFA KALEM', 'ADET', 8, 12, 20, 0, 'A')"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, ukdvmatrah, uotv, uakpas) "
            "values (102, 'K102', '7770001000028', 'ALFA SİLGİ', 'ADET', 1.5, 2.5, 20, 0, 'A')"));
    }

    void TearDown() override {
        list.reset();
        if (proxy)
            proxy->setFrozen(false);
    }

    // An open sale of firm 1 with a 10 percent discount.
    void sale(int id) {
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, "
                               "satfirmaadi, satekiskyuzde, satak, satkul) values (?, ?, '2025-04-01', '2025-04-30', "
                               "'PEŞİN', '1', 'ALİ''NİN BAKKALI', 10, 'A', 'AYSE')"),
                {id, QString::number(id)});
    }

    // Picks the sale in the list of open sales and opens its lines; `steps`
    // run while the lines screen shows, which is closed after them if they
    // left it open.
    void onSale(int id, const std::function<void(TForm8&)>& steps) {
        if (!list) {
            list = std::make_unique<TForm6>(terminal, login.get());
            list->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        }
        testsupport::openSale(*list, QString::number(id), steps);
    }

    // The clerk's steps, through real keys and clicks.
    static void scan(TForm8& f, const QString& barcode) {
        testsupport::typeText(f.Edit1, barcode);
        testsupport::pressEnter(f.Edit1);
    }
    // Quantity, Enter, price, then Enter in the price box: what "+" does.
    static void keyQuantityAndPrice(TForm8& f, const QString& quantity, const QString& price) {
        QTest::keyClicks(f.Edit2, quantity);
        testsupport::pressEnter(f.Edit2);
        f.Edit5->selectAll();
        QTest::keyClick(f.Edit5, Qt::Key_Delete);
        QTest::keyClicks(f.Edit5, price);
    }
    static void addLine(TForm8& f, const QString& barcode, const QString& quantity, const QString& price) {
        scan(f, barcode);
        keyQuantityAndPrice(f, quantity, price);
        testsupport::pressEnter(f.Edit5);
    }
    // Taps the line of product `uid` in the lines grid.
    static void tapLine(TForm8& f, const QString& productName) {
        QAbstractItemModel* m = f.DBGrid2->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            if (m->index(row, 1).data().toString() == productName) {
                QTest::mouseClick(f.DBGrid2->viewport(), Qt::LeftButton, {},
                                  f.DBGrid2->visualRect(m->index(row, 1)).center());
                return;
            }
        }
        ADD_FAILURE() << "no line of " << productName.toStdString();
    }
    static QString currentLine(TForm8& f) { return f.ib2.fieldByName(QStringLiteral("sfaturunad")).asString(); }

    void closeSale(TForm8& f) {
        dialogs.answer(true);   // the confirmation
        dialogs.answer(false);  // no slip
        testsupport::click(f.Button3);
    }

    // What is stored, as comparable text.
    std::string lines(int id) const {
        return db.scalar(QStringLiteral("select list(s, ' ') from (select sfatuid || ':' || sfatmiktar || ':' || "
                                        "cast(sfattoplam as numeric(18,2)) s from sfatdetay where sfatbasid = ? "
                                        "order by sfatuid)"),
                         {id})
            .toStdString();
    }
    std::string header(int id) const {
        return db.scalar(QStringLiteral("select coalesce(cast(sattoplam as numeric(18,2)), 'null') || '|' || "
                                        "coalesce(cast(satgeneltop as numeric(18,2)), 'null') || '|' || satak "
                                        "from sbaslik where satid = ?"),
                         {id})
            .toStdString();
    }
    std::string movements(int id) const {
        return db.scalar(QStringLiteral("select coalesce((select list(stuid || ':' || stadet, ' ') from stok "
                                        "where stasid = ?), '') || '/' || coalesce((select list(cast(cktutar as "
                                        "numeric(18,2)), ' ') from carikart where ckasfid = ?), '') from rdb$database"),
                         {QString::number(id), QString::number(id)})
            .toStdString();
    }

    std::unique_ptr<netsim::LinkProxy> proxy;
    std::unique_ptr<TForm6> list;
};

// Every case starts from a sale with one line entered on the screen
// (3 × 12), the link then cut right before the clerk's action. That action
// shows one error box; the next action shows none, and it and what it
// leaves on the screen agree with what is stored.
TEST_F(SaleOverNetwork, TheLinkCutBeforeAnActionEndsInOneErrorAndTheNextActionWorks) {
    struct Case {
        const char* what;
        std::function<void(TForm8&)> before;  // on the live link
        std::function<void(TForm8&)> action;  // on the cut link: fails
        std::function<void(TForm8&)> next;    // works
        const char* lines;    // stored after the next action
        const char* header;   // sattoplam|satgeneltop|satak
        const char* moves;    // stock/account movements
        const char* count;    // Label4 after the next action ("" when the screen closed)
        const char* total;    // Label5 after the next action
    };
    const auto second = [](TForm8& f) {
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5"));
    };
    const auto scanSecond = [](TForm8& f) { scan(f, QStringLiteral("7770001000028")); };
    const auto hesapla = [](TForm8& f) { testsupport::click(f.Button5); };
    const auto close = [this](TForm8& f) { closeSale(f); };
    // A closing that fails asks no print question.
    const auto tryClose = [this](TForm8& f) {
        dialogs.answer(true);
        testsupport::click(f.Button3);
    };
    const auto print = [](TForm8& f) { testsupport::click(f.BitBtn1); };
    const auto printed = [this](TForm8& f) {
        QFile::remove(terminal.slipPath());
        testsupport::click(f.BitBtn1);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Satış Yazdırıldı..:") + terminal.slipPath()});
        QFile slip(terminal.slipPath());
        ASSERT_TRUE(slip.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(slip.readAll()).contains(QStringLiteral("ALFA KALEM")));
        dialogs.clear();
    };
    const auto nothing = [](TForm8&) {};
    const Case cases[] = {
        {"a scan between two lines", nothing, scanSecond, second,
         "101:3:36.00 102:2:5.00", "null|null|A", "/", "2", "41"},
        {"\"+\"", [](TForm8& f) {
             scan(f, QStringLiteral("7770001000028"));
             keyQuantityAndPrice(f, QStringLiteral("2"), QStringLiteral("2,5"));
         },
         [](TForm8& f) { testsupport::pressEnter(f.Edit5); }, second,
         "101:3:36.00 102:2:5.00", "null|null|A", "/", "2", "41"},
        {"hesapla", nothing, hesapla, hesapla, "101:3:36.00", "36.00|32.40|A", "/", "1", "32,4"},
        {"a scan, then hesapla", nothing, scanSecond, hesapla, "101:3:36.00", "36.00|32.40|A", "/", "1", "32,4"},
        {"the slip", nothing, print, printed, "101:3:36.00", "null|null|A", "/", "1", "36"},
        {"a scan, then the slip", nothing, scanSecond, printed, "101:3:36.00", "null|null|A", "/", "1", "36"},
        {"Sat.Kapat", nothing, tryClose, close, "101:3:36.00", "36.00|32.40|K", "101:-3/32.40", "", ""},
        {"a scan, then Sat.Kapat", nothing, scanSecond, close, "101:3:36.00", "36.00|32.40|K", "101:-3/32.40", "",
         ""},
    };
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale(++id);
        dialogs.clear();
        onSale(id, [&](TForm8& f) {
            addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12"));
            c.before(f);
            ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();

            proxy->dropAll();
            dialogs.clear();
            c.action(f);
            EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(f.isVisible());
            // Nothing of the action is kept, and nothing is half written.
            EXPECT_EQ(lines(id), "101:3:36.00");
            EXPECT_EQ(header(id), "null|null|A");
            EXPECT_EQ(movements(id), "/");

            dialogs.clear();
            c.next(f);
            EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join('|').toStdString();
            if (*c.count) {
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(f.Label4->caption(), QString::fromLatin1(c.count));
                EXPECT_EQ(f.Label5->caption(), QString::fromLatin1(c.total));
                EXPECT_EQ(f.DBGrid2->model()->rowCount(), f.Label4->caption().toInt());
            } else {
                EXPECT_FALSE(f.isVisible()) << "the closed sale leaves the screen";
            }
        });
        EXPECT_EQ(lines(id), c.lines);
        EXPECT_EQ(header(id), c.header);
        EXPECT_EQ(movements(id), c.moves);
    }
}

// The server keeps a commit but its answer never reaches the terminal: the
// link drops while the server is committing. Before the screen offers
// anything it reads back what was kept: a closed sale goes read-only with
// printing, a stored line shows as stored with the product let go (so that
// it is not added twice), a stored print request counts as printed.
TEST_F(SaleOverNetwork, ACommitWhoseAnswerWasLostIsReadBackBeforeAnythingIsOffered) {
    // A commit that keeps a write to a table named in slow_commits takes the
    // server 2.5 s; the relay cuts a link whose answer takes over 1.5 s.
    db.addSlowCommits({"SBASLIK", "SFATDETAY", "PRNTR"});
    proxy->setSlowAnswersLost(1500);

    struct Case {
        const char* what;
        const char* slowTable;
        const char* printer;  // prntr.txt
        std::function<void(TForm8&)> action;
        int errors;  // boxes the action shows
        std::function<void(TForm8&)> check;  // the screen after it
        const char* lines;
        const char* header;
        const char* moves;
        const char* requests;  // PRNTR rows of the sale
    };
    const Case cases[] = {
        {"Sat.Kapat", "SBASLIK", "",
         [this](TForm8& f) {
             dialogs.answer(true);
             testsupport::click(f.Button3);
         },
         1,
         [this](TForm8& f) {
             EXPECT_EQ(f.Label5->caption(), QStringLiteral("32,4")) << "the total the account was charged";
             for (QWidget* w : std::initializer_list<QWidget*>{f.Edit1, f.Edit2, f.Edit5, f.DBGrid2, f.Button1,
                                                               f.Button2, f.Button3, f.Button5})
                 EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
             dialogs.clear();
             testsupport::click(f.BitBtn1);
             EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Satış Yazdırıldı..:") + terminal.slipPath()});
         },
         "101:3:36.00", "36.00|32.40|K", "101:-3/32.40", "0"},
        {"\"+\"", "SFATDETAY", "",
         [](TForm8& f) { addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5")); },
         1,
         [](TForm8& f) {
             EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
             EXPECT_EQ(f.DBGrid2->model()->rowCount(), 2);
             EXPECT_FALSE(f.ib1.active()) << "the product is let go";
             EXPECT_EQ(f.Edit5->text(), QStringLiteral("0"));
             testsupport::pressEnter(f.Edit5);  // "+" again adds nothing
         },
         "101:3:36.00 102:2:5.00", "null|null|A", "/", "0"},
        {"a print request", "PRNTR", "2", [](TForm8& f) { testsupport::click(f.BitBtn1); }, 0, [](TForm8&) {},
         "101:3:36.00", "null|null|A", "/", "1"},
    };
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale(++id);
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("prntr.txt"), QString::fromLatin1(c.printer)));
        dialogs.clear();
        onSale(id, [&](TForm8& f) {
            addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12"));
            ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

            db.exec(QStringLiteral("insert into slow_commits values (?)"), {QString::fromLatin1(c.slowTable)});
            c.action(f);
            db.exec(QStringLiteral("delete from slow_commits"));
            EXPECT_EQ(dialogs.errors().size(), c.errors) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(f.isVisible());
            c.check(f);
        });
        EXPECT_EQ(lines(id), c.lines);
        EXPECT_EQ(header(id), c.header);
        EXPECT_EQ(movements(id), c.moves);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from prntr where prnfatno = ?"), {QString::number(id)})
                      .toStdString(),
                  c.requests);
    }
}

// The server stops answering in the middle of a scan or of "+": with a short
// answer timeout the action is given up within seconds with the terminal's
// own message, nothing of it is stored, and once the link is back the next
// scan and "+" work.
TEST_F(SaleOverNetwork, AFrozenLinkIsGivenUpWithAMessage) {
    struct Case {
        const char* what;
        std::function<void(TForm8&)> before;  // on the live link
        std::function<void(TForm8&)> action;  // on the frozen link
    };
    const Case cases[] = {
        {"a scan", [](TForm8&) {}, [](TForm8& f) { scan(f, QStringLiteral("7770001000028")); }},
        {"\"+\"", [](TForm8& f) {
             scan(f, QStringLiteral("7770001000028"));
             keyQuantityAndPrice(f, QStringLiteral("2"), QStringLiteral("2,5"));
         },
         [](TForm8& f) { testsupport::pressEnter(f.Edit5); }},
    };
    terminal.connection().setAnswerTimeout(1);
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale(++id);
        dialogs.clear();
        onSale(id, [&](TForm8& f) {
            addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12"));
            c.before(f);
            ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();

            proxy->setFrozen(true);
            // Should the action never be given up, the link thaws after a
            // while, so that the test fails instead of hanging.
            std::jthread thaw([this](std::stop_token stop) {
                for (int i = 0; i < 150 && !stop.stop_requested(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                proxy->setFrozen(false);
            });
            dialogs.clear();
            QElapsedTimer timer;
            timer.start();
            c.action(f);
            EXPECT_LT(timer.elapsed(), 6000);
            thaw.request_stop();
            thaw.join();
            EXPECT_EQ(dialogs.texts(), QStringList{NoAnswer});
            EXPECT_EQ(lines(id), "101:3:36.00");

            proxy->setFrozen(false);
            dialogs.clear();
            addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5"));
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
            EXPECT_EQ(f.Label5->caption(), QStringLiteral("41"));
            EXPECT_EQ(f.DBGrid2->model()->rowCount(), 2);
        });
        EXPECT_EQ(lines(id), "101:3:36.00 102:2:5.00");
    }
}

// A "+" given up on a frozen link closes everything the screen showed.
// Once the link answers again, the lines come back by themselves; the boxes
// still hold the quantity and price, and "+" on them, with the product gone,
// says to scan it again instead of doing nothing.
TEST_F(SaleOverNetwork, AfterAPlusGivenUpTheLinesComeBackAndPlusAsksForTheProductAgain) {
    terminal.connection().setAnswerTimeout(1);
    sale(81);
    onSale(81, [&](TForm8& f) {
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12"));
        scan(f, QStringLiteral("7770001000028"));
        keyQuantityAndPrice(f, QStringLiteral("2"), QStringLiteral("2,5"));
        proxy->setFrozen(true);
        dialogs.clear();
        testsupport::pressEnter(f.Edit5);
        proxy->setFrozen(false);
        EXPECT_EQ(dialogs.texts(), QStringList{NoAnswer});
        EXPECT_EQ(f.DBGrid2->model()->rowCount(), 0);

        EXPECT_TRUE(QTest::qWaitFor([&] { return f.DBGrid2->model()->rowCount() == 1; }, 10000))
            << "the lines are read again without a key";
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("1"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("36"));

        dialogs.clear();
        testsupport::click(f.Button1);
        EXPECT_EQ(dialogs.texts(), QStringList{invoice::ScanProductAgain});
        EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
        EXPECT_EQ(lines(81), "101:3:36.00");

        dialogs.clear();
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5"));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        dialogs.clear();
        testsupport::click(f.Button1);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << "a second \"+\" after a stored line stays silent";
    });
    EXPECT_EQ(lines(81), "101:3:36.00 102:2:5.00");
}

// "hesapla" shows the grand total with the sale's discount. Lines that a
// lost link closed come back by themselves with that total still on view,
// as the slip of an open sale prints it.
TEST_F(SaleOverNetwork, TheLinesComingBackKeepTheTotalHesaplaShowed) {
    terminal.connection().setAnswerTimeout(1);
    sale(82);
    onSale(82, [&](TForm8& f) {
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12"));
        scan(f, QStringLiteral("7770001000028"));
        keyQuantityAndPrice(f, QStringLiteral("2"), QStringLiteral("2,5"));
        testsupport::click(f.Button5);
        ASSERT_EQ(f.Label5->caption(), QStringLiteral("32,4"));
        proxy->setFrozen(true);
        dialogs.clear();
        testsupport::pressEnter(f.Edit5);
        proxy->setFrozen(false);
        EXPECT_EQ(dialogs.texts(), QStringList{NoAnswer});
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.DBGrid2->model()->rowCount() == 1; }, 10000))
            << "the lines are read again without a key";
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("32,4"));
    });
}

// Lines A, B, C; "-" on B, and the answer of its commit is lost. Whatever
// the server did, what is stored says so before "-" is offered again, and a
// "-" pressed again never removes a line the clerk did not choose: a line
// removed after all is told as removed, with no error; a line the server
// never removed (the link froze before the statement reached it, and the
// server was still away for the read-back) is the current row again once
// the lines are back, and "-" then removes it, not its neighbour.
TEST_F(SaleOverNetwork, ARetriedMinusRemovesTheLineTheClerkChoseOrSaysItWasRemoved) {
    db.exec(QStringLiteral(
        "insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, ukdvmatrah, uotv, uakpas) "
        "values (103, 'K103', '7770001000035', 'ALFA CETVEL', 'ADET', 3, 4, 20, 0, 'A')"));
    db.addSlowCommits({"SBASLIK"});
    proxy->setSlowAnswersLost(1500);
    const auto threeLines = [](TForm8& f) {
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12"));
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5"));
        addLine(f, QStringLiteral("7770001000035"), QStringLiteral("1"), QStringLiteral("4"));
    };

    {
        SCOPED_TRACE("kept by the server");
        sale(91);
        onSale(91, [&](TForm8& f) {
            threeLines(f);
            tapLine(f, QStringLiteral("ALFA SİLGİ"));
            dialogs.clear();
            db.exec(QStringLiteral("insert into slow_commits values ('SBASLIK')"));
            dialogs.answer(true);
            testsupport::click(f.Button2);
            db.exec(QStringLiteral("delete from slow_commits"));
            EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(dialogs.messages(), QStringList{invoice::LineRemoved});
            EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
            EXPECT_EQ(f.Label5->caption(), QStringLiteral("40"));
        });
        EXPECT_EQ(lines(91), "101:3:36.00 103:1:4.00");
    }
    for (const bool pressAgain : {true, false}) {
        SCOPED_TRACE(pressAgain ? "not kept, \"-\" pressed again at once" : "not kept, the lines back by themselves");
        const int id = pressAgain ? 92 : 93;
        sale(id);
        terminal.connection().setAnswerTimeout(1);
        onSale(id, [&](TForm8& f) {
            threeLines(f);
            tapLine(f, QStringLiteral("ALFA SİLGİ"));
            dialogs.clear();
            dialogs.answer(true);
            proxy->setFrozen(true);
            std::jthread thaw([this](std::stop_token stop) {
                for (int i = 0; i < 150 && !stop.stop_requested(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                proxy->setFrozen(false);
            });
            testsupport::click(f.Button2);
            proxy->setFrozen(false);
            thaw.request_stop();
            EXPECT_EQ(dialogs.texts(), (QStringList{invoice::DeleteLineQuestion, NoAnswer}));
            EXPECT_EQ(lines(id), "101:3:36.00 102:2:5.00 103:1:4.00");

            if (!pressAgain) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return f.DBGrid2->model()->rowCount() == 3; }, 10000))
                    << "the lines are read again without a key";
                EXPECT_EQ(currentLine(f), QStringLiteral("ALFA SİLGİ"));
            }
            dialogs.clear();
            dialogs.answer(true);
            testsupport::click(f.Button2);
            EXPECT_EQ(dialogs.texts(), QStringList{invoice::DeleteLineQuestion});
            EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
            EXPECT_EQ(f.Label5->caption(), QStringLiteral("40"));
        });
        terminal.connection().setAnswerTimeout(15);
        EXPECT_EQ(lines(id), "101:3:36.00 103:1:4.00");
    }
}

// The answer of a "-" or of a grid edit is lost while the server commits.
// Where the desktop had made the same change after the screen showed the
// line, what is stored reads exactly as if the terminal's write had been
// kept, and only the write's own key in the journal tells: absent, the
// clerk gets the error and the line as stored; found, the write shows as
// stored with no error.
TEST_F(SaleOverNetwork, ALostAnswerIsToldStoredOrNotByTheWritesOwnKey) {
    db.addSlowCommits({"SBASLIK"});
    proxy->setSlowAnswersLost(1500);
    const auto minus = [this](TForm8& f) {
        tapLine(f, QStringLiteral("ALFA KALEM"));
        dialogs.answer(true);
        testsupport::click(f.Button2);
    };
    const auto quantity = [](TForm8& f) { testsupport::editCell(f, 0, 2, QStringLiteral("5"), Qt::Key_Tab); };
    const auto price = [](TForm8& f) { testsupport::editCell(f, 0, 3, QStringLiteral("15"), Qt::Key_Tab); };
    struct Case {
        const char* what;
        const char* desktop;  // the same change, made on the desktop meanwhile; null for none
        std::function<void(TForm8&)> action;
        const char* action_;  // the journal's words for it
        bool stored;          // whether the terminal's write was kept
        QStringList messages;
        const char* lines;
        const char* count;    // Label4 after it
    };
    const Case cases[] = {
        {"\"-\", kept", nullptr, minus, "satış satırı silindi", true, {invoice::LineRemoved}, "", "0"},
        {"\"-\" of a line the desktop removed", "delete from sfatdetay", minus, "satış satırı silindi", false, {}, "",
         "0"},
        {"a quantity edited in the grid, kept", nullptr, quantity, "satış satırı değişti", true, {}, "101:5:60.00",
         "1"},
        {"a quantity edited in the grid, the desktop's the same meanwhile",
         "update sfatdetay set sfatmiktar = 5, sfattoplam = 60", quantity, "satış satırı değişti", false, {},
         "101:5:60.00", "1"},
        {"a price edited in the grid, kept", nullptr, price, "satış satırı değişti", true, {}, "101:3:45.00", "1"},
        {"a price edited in the grid, the desktop's the same meanwhile",
         "update sfatdetay set sfattutar = 15, sfattoplam = 45", price, "satış satırı değişti", false, {},
         "101:3:45.00", "1"},
    };
    int id = 110;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale(++id);
        onSale(id, [&](TForm8& f) {
            addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12"));
            if (c.desktop)
                db.exec(QString::fromLatin1(c.desktop) + QStringLiteral(" where sfatbasid = ?"), {QString::number(id)});
            dialogs.clear();
            db.exec(QStringLiteral("insert into slow_commits values ('SBASLIK')"));
            c.action(f);
            db.exec(QStringLiteral("delete from slow_commits"));
            EXPECT_EQ(dialogs.errors().size(), c.stored ? 0 : 1) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(dialogs.messages(), c.messages) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&] { return f.ib2.active(); }, 10000)) << "the lines show as stored";
            EXPECT_EQ(f.Label4->caption(), QString::fromLatin1(c.count));
        });
        EXPECT_EQ(lines(id), c.lines);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from terminal_gunluk where satis_id = ? and islem = ?"),
                            {id, QString::fromUtf8(c.action_)}),
                  c.stored ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

} // namespace

namespace {

// "+" on a sale whose header another writer holds: the guarded write waits
// for the lock, the other writer commits meanwhile, and the clerk reads the
// same whatever server the store runs: what the sale is now, or nothing when
// it is still open and the line is stored.
TEST_F(SaleOverNetwork, APlusThatWaitedForAnotherWritersCommitSeesTheSaleAsItIsNow) {
    struct Case {
        const char* what;
        const char* change;  // of the sale, committed while "+" waits for it
        QStringList seen;
        const char* stored;
    };
    const Case cases[] = {
        {"the discount changed", "update sbaslik set satekiskyuzde = 20 where satid = ?", {}, "101:2:24.00"},
        {"closed", "update sbaslik set satak = 'K' where satid = ?", {QStringLiteral("Bu satış kapatılmış..")}, ""},
        {"deleted", "delete from sbaslik where satid = ?", {QStringLiteral("Bu satış silinmiş..")}, ""},
    };
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale(++id);
        data::Connection other;
        db.configure(other, true);
        other.setTransactionEnd(0, 0);
        onSale(id, [&](TForm8& f) {
            scan(f, QStringLiteral("7770001000011"));
            keyQuantityAndPrice(f, QStringLiteral("2"), QStringLiteral("12"));
            dialogs.clear();
            other.executeImmediate(QString::fromUtf8(c.change), {id});
            std::thread commit([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                other.transaction().commit();
            });
            testsupport::pressEnter(f.Edit5);
            commit.join();
            EXPECT_EQ(dialogs.texts(), c.seen);
        });
        EXPECT_EQ(lines(id), c.stored);
        other.disconnect();
    }
}

} // namespace
