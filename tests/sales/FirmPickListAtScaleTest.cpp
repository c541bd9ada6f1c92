// The firm pick list of the invoice lists on a store of thousands of firms,
// through the server: the list opens on a page of them, reads the next
// page when the clerk scrolls to its end or types the start of a name
// further on, and shows them in the order the list sorted them itself when
// it read every firm (the Turkish alphabet, small and capital letters
// alike), whatever happens to the attachment in between.

#include <QAbstractItemView>
#include <QCollator>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "sales/SalesListForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"
#include "support/StoreScale.h"

using testsupport::TestDb;

namespace {

constexpr int Firms = 5000;

// First words that put the Turkish letters and the small ones where a
// plain code order would not: Ç after C, Ğ after G, I before İ, i as İ and
// ı as I, Ö after O, Ş after S, Ü after U.
const QStringList Words = {
    QStringLiteral("ÇINAR"),  QStringLiteral("Cam"),     QStringLiteral("çay"),   QStringLiteral("DENİZ"),
    QStringLiteral("Gül"),    QStringLiteral("ĞÖK"),     QStringLiteral("ılgaz"), QStringLiteral("IRMAK"),
    QStringLiteral("İnci"),   QStringLiteral("istanbul"), QStringLiteral("Ölçü"), QStringLiteral("ORMAN"),
    QStringLiteral("şeker"),  QStringLiteral("SU"),      QStringLiteral("ÜNAL"),  QStringLiteral("UMUT"),
    QStringLiteral("YILDIZ"), QStringLiteral("zeytin"),  QStringLiteral("ALİ'NİN"), QStringLiteral("Bakkal"),
};

QString firmName(int id) { return Words[id % Words.size()] + QLatin1Char(' ') + QString::number(id); }

// Every firm's name in the order the list kept when it sorted them itself.
QStringList sortedTheTurkishWay() {
    QStringList names;
    for (int id = 1; id <= Firms; ++id)
        names << firmName(id);
    QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

class FirmPickListAtScale : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        db.configure(terminal.connection(), true);
        db.exec(QStringLiteral("create table words (n integer not null primary key, word varchar(20))"));
        for (int i = 0; i < Words.size(); ++i)
            db.exec(QStringLiteral("insert into words values (:n, :w)"), {i, Words[i]});
        db.exec(QStringLiteral("execute block as declare i integer = 1; begin "
                               "while (i <= %1) do begin "
                               "insert into cari (cid, cfirmaadi) select :i, word || ' ' || :i from words "
                               "where n = mod(:i, %2); "
                               "i = i + 1; end end")
                    .arg(Firms)
                    .arg(Words.size()));
    }

    QStringList shown() const { return list->ComboBox1->items(); }

    // The clerk opens the list and drags it to its end.
    void scrollToEnd() {
        tk::ComboBox* box = list->ComboBox1;
        box->showPopup();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        box->hidePopup();
    }

    std::unique_ptr<TForm6> list;
};

TEST_F(FirmPickListAtScale, TheListReadsThePagesTheClerkScrollsOrTypesTo) {
    const QStringList all = sortedTheTurkishWay();
    // The statements prepared once, their metadata read.
    showScreen(list);
    list->close();

    const testsupport::ScreenCost opening(db);
    TForm6& f = showScreen(list);
    const int page = static_cast<int>(shown().size());
    EXPECT_EQ(page, 2 * f.ComboBox1->maxVisibleItems()) << "the open list's rows and as many ahead";
    EXPECT_EQ(shown(), all.mid(0, page));
    EXPECT_EQ(f.ComboBox1->text(), QString()) << "nothing picked";
    EXPECT_LE(opening.reads(), 2 * page) << "a page, not every firm";

    // A listing lets the attachment go and come back: the names read stay,
    // and the next page follows them.
    testsupport::click(f.Button1);
    const testsupport::ScreenCost scrolling(db);
    ASSERT_NO_FATAL_FAILURE(scrollToEnd());
    EXPECT_EQ(shown(), all.mid(0, 2 * page));
    EXPECT_LE(scrolling.reads(), 3 * page) << "the page skipped and the page read";

    // Typing the start of a name further on reads on to it and picks it,
    // which lists its invoices.
    f.ComboBox1->setFocus();
    QTest::keyClicks(f.ComboBox1, QStringLiteral("y"));
    const QString firstY = *std::find_if(all.begin(), all.end(), [](const QString& n) { return n.startsWith('Y'); });
    EXPECT_EQ(f.ComboBox1->text(), firstY);
    EXPECT_LT(shown().size(), Firms) << "the pages up to it, not every firm";
    EXPECT_TRUE(f.ib1.active());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    // A name that is no firm's reads every page: the list then holds every
    // firm once, in the order it always had.
    EXPECT_EQ(f.ComboBox1->findText(QStringLiteral("YOK BÖYLE FİRMA")), -1);
    EXPECT_EQ(shown(), all);
}

} // namespace
