#pragma once

// Opened by the purchase invoice list's "Fatura İçeriği" button (or a double
// tap on a header).
//
// The purchase lines screen: the products one delivery brought, booked line
// by line with the scanner into the lines of one purchase header. It works
// on the header id in its hidden Label6 alone and never touches the header
// row itself.

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/DataControls.h"
#include "invoice/InvoiceLines.h"
#include "toolkit/Widgets.h"

class TForm7 : public tk::Form {
    Q_OBJECT
public:
    TForm7(core::Terminal& terminal, QWidget* owner);
    ~TForm7() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // Products found by the search; the lines of the invoice.
    data::Query ib1;
    data::Query ib2;
    // The lines step shared with the sales lines, on ib2.
    invoice::InvoiceLines lines;
    tk::DataSource* DataSource1;
    tk::DataSource* DataSource2;

    tk::RadioButton* rb1;
    tk::RadioButton* rb2;
    tk::Edit* Edit1;
    tk::Label* Label6;
    tk::Label* Label1;
    tk::Label* Label5;
    tk::DBGrid* DBGrid1;
    tk::Label* Label2;
    tk::Edit* Edit2;
    tk::Label* Label7;
    tk::Edit* Edit4;
    tk::Label* Label8;
    tk::Edit* Edit5;
    tk::Button* Button1;
    tk::Button* Button2;
    tk::Label* Label4;
    tk::DBGrid* DBGrid2;

    void FormCreate();
    void FormShow();
    void FormClose();
    void rb1Click();
    void rb2Click();
    void Edit1Enter();
    void Edit1Exit();
    void Edit1KeyPress(QChar& key);
    void ib1AfterOpen();
    void DBGrid1CellClick();
    void Edit2Enter();
    void Edit2KeyPress(QChar& key);
    void Edit4KeyPress(QChar& key);
    void Edit5KeyPress(QChar& key);
    void Button1Click();
    void Button2Click();
    void ib2AfterOpen();
    void ib2AfterClose();
    void Label1Click();

private:
    void createControls();
    void setUpQueries();
    // Label5: the invoice's total, the sum of alftoplam over its lines. The
    // current line stays where it was.
    void showInvoiceTotal();
    // Back to the scan box with the text that found nothing selected, so the
    // next scan replaces it.
    void awaitScanAgain();

    // A lost connection closes the lines, the one "-" was removing among
    // them. Shows them again, back on that line if "-" had one in hand;
    // returns whether the clerk's line is current again.
    bool showLinesAgain();

    // The new line of "+" from the product found and the boxes; asks
    // whether the product's sale price changes to the one typed, and keeps
    // that change on its own.
    void fillNewLine();
    // After a line is added: empty boxes, no product, the focus on the scan.
    // The sale price question found the product changed elsewhere: the
    // price box shows it as stored.
    void showStoredSalePrice();
    void readyForNextScan();
    // A purchase closed or deleted elsewhere: says so and goes read-only.
    void showInvoiceNoLongerOpen(const QString& message);
    // Only looking at the lines and leaving.
    void keepReadOnly();

    // The operation key of the sale price's last write, in the journal.
    QString priceKey_;
};
