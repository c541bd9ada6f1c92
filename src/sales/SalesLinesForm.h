#pragma once

// Opened by the sales invoice list's "Fatura İçeriği" button.
//
// The sales lines screen: the goods of one open sale, entered line by line
// with the scanner, and the closing of the sale. The sales invoice list opens
// it for one header; while it is shown it works on that list's header query
// (ib1), customer query (ibc) and customer labels (Label8, Label5), and when
// it closes it reopens the list's header query on this sale.

#include "core/Terminal.h"
#include "data/Database.h"
#include "sales/SaleClosing.h"
#include "sales/SalesSlip.h"
#include "datacontrols/DataControls.h"
#include "invoice/InvoiceLines.h"
#include "toolkit/Widgets.h"

class TForm6;
namespace sales {
class LineHistory;
}

namespace sales {
// What the sales lines are to the lines step they share with the purchases.
invoice::LinesTable linesTable();
} // namespace sales

class TForm8 : public tk::Form {
    Q_OBJECT
public:
    // `list` is the sales invoice list that opened the screen and stays
    // beneath it.
    TForm8(core::Terminal& terminal, QWidget* owner, TForm6& list);
    ~TForm8() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // Products found by the search, each with its stock on hand; the lines
    // of the sale.
    data::Query ib1;
    data::Query ib2;
    // The lines step shared with the purchase lines, on ib2.
    invoice::InvoiceLines lines;

    tk::RadioButton* rb1;
    tk::RadioButton* rb2;
    tk::Edit* Edit1;
    tk::Label* Label7;
    tk::Label* Label9;
    tk::BitButton* BitBtn1;
    tk::BitButton* BitBtn2;
    tk::DataSource* Datasource1;
    tk::DBGrid* DBGrid1;
    tk::Label* Label2;
    tk::Edit* Edit2;
    tk::Label* Label8;
    tk::Edit* Edit5;
    tk::Button* Button6;
    tk::Button* Button1;
    tk::Button* Button2;
    tk::Label* Label1;
    tk::Label* Label5;
    tk::Label* Label3;
    tk::Label* Label4;
    tk::Button* Button5;
    tk::Label* Label10;
    tk::Label* Label6;
    tk::Button* Button4;
    tk::Button* Button3;
    tk::DataSource* Datasource2;
    tk::DBGrid* DBGrid2;
    tk::Edit* Edit3;
    tk::Memo* Memo1;
    tk::Memo* Memo2;
    tk::Memo* Memo3;
    // The current line's history, on F2 or a long press on the line (the
    // form owns it).
    sales::LineHistory* lineHistory = nullptr;

    void FormCreate();
    void FormShow();
    void FormPaint();
    void FormClose();
    void Edit1Enter();
    void Edit1Exit();
    void Edit1KeyPress(QChar& key);
    void rb1MouseUp();
    void rb2MouseUp();
    void ib1AfterOpen();
    void ib1AfterClose();
    void DBGrid1CellClick();
    void Edit2Enter();
    void Edit2Exit();
    void Edit2KeyPress(QChar& key);
    void Edit5Enter();
    void Edit5Exit();
    void Edit5KeyPress(QChar& key);
    void Button6Click();
    void Label8Click();
    void Button1Click();
    void Button2Click();
    void DBGrid2ColExit();
    void ib2AfterOpen();
    void ib2AfterPost();
    void ib2AfterClose();
    void Button5Click();
    void Button4Click();
    void BitBtn2Click();
    void Button3Click();
    void BitBtn1Click();

    // The slip step with its own queries: the customer balance (ckhes) and
    // the print request (ibp).
    sales::SalesSlip slip;
    data::Query& ckhes;
    data::Query& ibp;
    // The closing of this sale, on the list's header row and these lines.
    sales::SaleClosing closing;

private:
    void createControls();
    void setUpQueries();

    // Label4 and Label5 from the loaded lines.
    void showLineCountAndTotal();
    // A connection lost to the network closes every query, the lines among
    // them; the totals, the closing and the slip read the lines, so they
    // bring them back first instead of failing on them, or printing nothing,
    // until the next scan. The total shown stays as it was.
    void showLinesAgain();
    // Brings the lines back and stores a line edit still waiting in the grid,
    // so that what follows reads the lines and the running total as stored.
    void storePendingLineEdit();
    // A quantity or price changed in the grid and posted: written with the
    // line's new total, guarded by what the clerk was shown, and Label5
    // moved by the difference.
    void storeLineEdit();
    // Lets the status label paint; user input waits, so nothing the user
    // does can slip into the middle of a unit of work.
    void paintStatus(const QString& text);
    void showGrandTotal(double grandTotal);
    // Shows the lines again after a closing that failed and was undone.
    void showLinesAfterUndo();
    // After a closing that failed: the screen as the stored header says.
    void showWhatTheClosingLeft();
    // "hesapla" or the closing found the sale closed or deleted elsewhere.
    void showSaleNoLongerOpen(const invoice::InvoiceNotOpen& e);
    // A sale that is closed (or may be) stays on the screen read-only: only
    // leaving it, and with `printing` the print button.
    void keepReadOnly(bool printing);
    // The new line of "+" from the product found and the boxes.
    void fillNewLine();
    // After a line is added: empty boxes, no product, the focus on the scan.
    void readyForNextScan();

    TForm6& list_;
    // Set while the closing runs: the rollback of a failed closing closes the
    // lines query, which must not disconnect then, since a disconnect commits.
    bool closingRuns_ = false;
};

