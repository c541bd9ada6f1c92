// The previous-sales screen as the sales-lines screen opens it: the customer
// and product put into its labels, then shown, against a real database.

#include <gtest/gtest.h>

#include "sales/PreviousSalesForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"
#include "toolkit/Application.h"

namespace {

class PreviousSalesTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startTerminal());

        // Customer 7 bought before on closed sale 1 and buys now on open
        // sale 2; customer 8 has sale 3. Sale "D-17" of customer 7 was
        // numbered by the desktop program.
        header(1, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("K"));
        header(2, QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("A"));
        header(3, QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("K"));
        header(4, QStringLiteral("D-17"), QStringLiteral("7"), QStringLiteral("K"));
        line(1, QStringLiteral("5"), 2, 10.254, 20.508, QDate(2024, 5, 1));
        line(1, QStringLiteral("6"), 4, 3, 12, QDate(2024, 5, 1));      // another product
        line(2, QStringLiteral("5"), 1, 12.4, 12.4, QDate(2024, 6, 2));  // the sale being entered
        line(3, QStringLiteral("5"), 9, 9, 81, QDate(2024, 7, 3));       // another customer
        line(17, QStringLiteral("5"), 3, 8, 24, QDate(2024, 8, 4));      // no header numbered 17
    }

    void header(int id, const QString& number, const QString& firm, const QString& state) {
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, satfirmaid, satfirmaadi, satak) "
                               "values (?, ?, ?, 'Yıldız Market', ?)"),
                {id, number, firm, state});
    }
    void line(qint64 invoice, const QString& product, int quantity, double price, double total, const QDate& date) {
        db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam, sfattar) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {invoice, product, quantity, price, total, date});
    }

    // What the sales-lines screen does before showing the form.
    TForm10& open(const QString& customer, const QString& product) {
        form = std::make_unique<TForm10>(terminal, login.get());
        form->Label2->setCaption(customer);
        form->Label3->setCaption(QStringLiteral("Yıldız Market"));
        form->Label5->setCaption(QStringLiteral("Siyah Çay 1 kg"));
        form->Label6->setCaption(product);
        form->setPosition(3, 20);
        return activate(*form);
    }

    // The grid's rows as "date|quantity|price|total", sorted: no order is asked for.
    QStringList gridLines() const {
        const QAbstractItemModel* m = form->DBGrid2->model();
        QStringList lines;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            lines << cells.join(QLatin1Char('|'));
        }
        lines.sort();
        return lines;
    }
    QStringList gridTitles() const {
        const QAbstractItemModel* m = form->DBGrid2->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        return titles;
    }

    std::unique_ptr<TForm10> form;
};

TEST_F(PreviousSalesTest, ListsTheProductsLinesOfEverySaleOfTheCustomerOpenOrClosed) {
    open(QStringLiteral("7"), QStringLiteral("5"));

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(gridTitles(), (QStringList{"Sat.Tarihi", "Adet", "Sat.Fiy", "Sat.Top."}));
    // Prices come cut to two decimals by the select.
    EXPECT_EQ(gridLines(), (QStringList{"01.05.2024|2|10,25|20,51", "02.06.2024|1|12,4|12,4"}));
}

// Invoice numbers the desktop program wrote with leading zeros or blanks
// still find their lines by number; numbers with letters find none, and
// never break the select for the others.
TEST_F(PreviousSalesTest, HeaderNumbersAreComparedAsNumbersWhereTheyAreDigits) {
    // Header numbers of customer 9, and one line on each of sales 57 to 59.
    const char* numbers[] = {"057", " 57 ", "0000000058", "57A", "5 9", ""};
    int id = 10;
    for (const char* number : numbers)
        header(id++, QString::fromUtf8(number), QStringLiteral("9"), QStringLiteral("K"));
    for (int invoice : {57, 58, 59})
        line(invoice, QStringLiteral("5"), 1, invoice, invoice, QDate(2024, 9, 1));
    open(QStringLiteral("9"), QStringLiteral("5"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    // "057" and " 57 " are both sale 57: its line shows once for each.
    EXPECT_EQ(gridLines(), (QStringList{"01.09.2024|1|57|57", "01.09.2024|1|57|57", "01.09.2024|1|58|58"}));
}

TEST_F(PreviousSalesTest, AProductNeverSoldToTheCustomerGivesAnEmptyGridWithItsTitles) {
    struct Case {
        const char* customer;
        const char* product;
    } cases[] = {
        {"8", "6"},    // the product was sold, to another customer
        {"7", "99"},   // no such product on any line
        {"70", "5"},   // a customer id that only begins like one
        {"", "5"},     // no customer: the line of sale 17, which has no header, stays out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + "/" + c.product);
        open(QString::fromUtf8(c.customer), QString::fromUtf8(c.product));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_TRUE(form->q1.active());
        EXPECT_EQ(gridLines(), QStringList());
        EXPECT_EQ(gridTitles(), (QStringList{"Sat.Tarihi", "Adet", "Sat.Fiy", "Sat.Top."}));
        form->close();
        EXPECT_FALSE(form->q1.active());
    }
}

// A store holds many sales: the product's lines are found through their own
// index and each one's header through the index on its number read as a
// number, never by reading a table through.
TEST_F(PreviousSalesTest, TheLinesOfTheProductDriveTheJoinThroughIndexes) {
    open(QStringLiteral("7"), QStringLiteral("5"));
    EXPECT_EQ(db.plan(form->q1.sqlText()).toStdString(),
              "PLAN JOIN (SFATDETAY INDEX (IX_SFATDETAY_SFATUID), SBASLIK INDEX (IX_SBASLIK_SATFATNO_NUM))");
}

TEST_F(PreviousSalesTest, ClickOnTheFirmTitleEndsTheProgram) {
    open(QStringLiteral("7"), QStringLiteral("5"));
    login->show();
    testsupport::click(form->Label1);
    EXPECT_TRUE(tk::Application::terminated());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(login->isVisible());
    tk::Application::reset();
}

} // namespace
