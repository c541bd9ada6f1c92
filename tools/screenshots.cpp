// Renders every screen of the program at work - the login form, the main
// menu, the product query, the stock count, the product card with its stock
// page, the sales list, a sale being entered, a product's
// previous sales, the purchase list, a purchase being entered, the current
// accounts with a firm's statement - to PNG files for the README:
//   screenshots SETTINGS_DIR OUT_DIR
// The settings folder must hold a server.txt that logs in on the demo store.
// Each screen is modal, so the steps inside it run from its own event loop.
// Under QT_SCALE_FACTOR=2 the pictures come out at twice the size.

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "core/Settings.h"
#include "accounts/AccountsForm.h"
#include "app/LoginForm.h"
#include "purchase/PurchaseLinesForm.h"
#include "purchase/PurchaseListForm.h"
#include "sales/PreviousSalesForm.h"
#include "sales/SalesListForm.h"
#include "sales/SalesLinesForm.h"
#include "stock/ProductCardForm.h"
#include "stock/ProductQueryForm.h"
#include "stock/StockCountForm.h"
#include "toolkit/Dialogs.h"
#include "toolkit/HandheldLook.h"
#include "base/Regional.h"

// No one is there to press OK: boxes are printed and questions answered No.
class PrintedDialogs : public tk::DialogSeam {
public:
    void message(QWidget*, const QString& text) override { fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool question(QWidget*, const QString& text) override {
        fprintf(stderr, "question (No): %s\n", qPrintable(text));
        return false;
    }
    void error(QWidget*, const QString& text) override { fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

// Runs `step` once a modal screen of class T is up, showing and active.
template <class T>
static void whenShown(std::function<void(T*)> step) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            poll->stop();
            poll->deleteLater();
            // Keys typed before the window is active would be undone by the
            // focus arriving late: a box that empties itself on entry.
            if (!QTest::qWaitForWindowActive(w))
                fprintf(stderr, "%s did not become active\n", w->metaObject()->className());
            step(w);
        }
    });
    poll->start(20);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tk::applyHandheldLook();
    const QStringList args = application.arguments();
    if (args.size() != 3) {
        fprintf(stderr, "usage: screenshots SETTINGS_DIR OUT_DIR\n");
        return 2;
    }
    tk::setRegional(tk::RegionalSettings::turkish());
    PrintedDialogs dialogs;
    tk::setDialogSeam(&dialogs);
    core::setSettingsDir(args[1]);
    QDir().mkpath(args[2]);

    core::Terminal terminal;
    TForm1 form(terminal);
    form.show();
    QTest::qWait(50);
    // The password box shows stars, never the password itself.
    form.grab().save(QDir(args[2]).filePath("login.png"));

    QTest::mouseClick(form.Button6, Qt::LeftButton);
    if (!form.inMenu()) {
        fprintf(stderr, "login failed: check the settings in %s\n", qPrintable(args[1]));
        return 1;
    }
    QTest::qWait(50);
    const QDir out(args[2]);
    form.grab().save(out.filePath("menu.png"));

    // A product scanned on the product query.
    whenShown<TForm4>([&out](TForm4* query) {
        QTest::keyClicks(query->Edit1, QStringLiteral("8694602001019"));
        QTest::keyClick(query->Edit1, Qt::Key_Return);
        QTest::qWait(50);
        query->grab().save(out.filePath("product-query.png"));
        query->close();
    });
    QTest::mouseClick(form.Button3, Qt::LeftButton);

    // A product scanned on the stock count, under a count number, with the
    // quantity found on the shelf typed.
    whenShown<TForm2>([&out](TForm2* count) {
        QTest::keyClicks(count->Edit4, QStringLiteral("1"));
        QTest::keyClicks(count->Edit1, QStringLiteral("8694602001019"));
        QTest::keyClick(count->Edit1, Qt::Key_Return);
        QTest::keyClicks(count->Edit2, QStringLiteral("18"));
        QTest::qWait(50);
        count->grab().save(out.filePath("stock-count.png"));
        count->close();
    });
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    // A product loaded on the product card, then its stock page: the stock on
    // hand and the purchase prices.
    whenShown<TForm3>([&out](TForm3* card) {
        QTest::keyClicks(card->Edit1, QStringLiteral("8694602001019"));
        QTest::keyClick(card->Edit1, Qt::Key_Return);
        QTest::qWait(50);
        card->grab().save(out.filePath("product-card.png"));
        QTest::mouseClick(card->PageControl1->tabBar(), Qt::LeftButton, {},
                          card->PageControl1->tabBar()->tabRect(1).center());
        QTest::qWait(50);
        card->grab().save(out.filePath("product-stock.png"));
        card->close();
    });
    QTest::mouseClick(form.Button2, Qt::LeftButton);

    // The sales list with the open sales, then the first open sale with a
    // product scanned and a quantity typed.
    whenShown<TForm6>([&out](TForm6* list) {
        QPointer<TForm6> shownList = list;
        QTest::mouseClick(list->Button1, Qt::LeftButton);
        QTest::qWait(50);
        list->grab().save(out.filePath("sales-list.png"));
        whenShown<TForm8>([&out, shownList](TForm8* lines) {
            QTest::keyClicks(lines->Edit1, QStringLiteral("8694602001019"));
            QTest::keyClick(lines->Edit1, Qt::Key_Return);
            QTest::keyClicks(lines->Edit2, QStringLiteral("2"));
            QTest::qWait(50);
            lines->grab().save(out.filePath("sale.png"));
            // The earlier sales of the scanned product to this customer.
            QPointer<TForm8> shownLines = lines;
            whenShown<TForm10>([&out, shownLines, shownList](TForm10* previous) {
                QTest::qWait(50);
                previous->grab().save(out.filePath("previous-sales.png"));
                previous->close();
                QTimer::singleShot(100, [shownLines, shownList] {
                    if (shownLines)
                        shownLines->close();
                    QTimer::singleShot(100, [shownList] {
                        if (shownList)
                            shownList->close();
                    });
                });
            });
            QTest::mouseClick(lines->BitBtn2, Qt::LeftButton);
        });
        QTest::mouseClick(list->Button3, Qt::LeftButton);
    });
    QTest::mouseClick(form.Button5, Qt::LeftButton);

    // The purchase list with the open invoices, then the first of them with
    // a product scanned and a quantity typed.
    whenShown<TForm5>([&out](TForm5* list) {
        QPointer<TForm5> shownList = list;
        QTest::mouseClick(list->Button1, Qt::LeftButton);
        QTest::qWait(50);
        list->grab().save(out.filePath("purchase-list.png"));
        whenShown<TForm7>([&out, shownList](TForm7* lines) {
            QTest::keyClicks(lines->Edit1, QStringLiteral("8694602001019"));
            QTest::keyClick(lines->Edit1, Qt::Key_Return);
            QTest::keyClicks(lines->Edit2, QStringLiteral("12"));
            QTest::qWait(50);
            lines->grab().save(out.filePath("purchase.png"));
            lines->close();
            QTimer::singleShot(100, [shownList] {
                if (shownList)
                    shownList->close();
            });
        });
        QTest::mouseClick(list->Button3, Qt::LeftButton);
    });
    QTest::mouseClick(form.Button4, Qt::LeftButton);

    // The firms found by part of a name, then the first one's statement.
    whenShown<TForm9>([&out](TForm9* accounts) {
        QTest::mouseClick(accounts->Button1, Qt::LeftButton);
        QTest::qWait(50);
        accounts->grab().save(out.filePath("accounts.png"));
        QTest::mouseClick(accounts->PageControl1->tabBar(), Qt::LeftButton, {},
                          accounts->PageControl1->tabBar()->tabRect(1).center());
        QTest::mouseClick(accounts->Button5, Qt::LeftButton);
        QTest::qWait(50);
        accounts->grab().save(out.filePath("statement.png"));
        accounts->close();
    });
    QTest::mouseClick(form.Button7, Qt::LeftButton);
    return 0;
}
