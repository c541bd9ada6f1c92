#pragma once

// Opened by the sales lines screen's earlier-sales button (BitBtn2).
//
// Previous sales: every line of one product on every sale of one customer,
// so that the user entering a sale sees what the customer paid before. The
// sales-lines screen opens it: it puts the customer id and name and the
// product name and id into Label2, Label3, Label5 and Label6, places it at
// left 3, top 20, and shows it; showing runs the query.

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/DataControls.h"
#include "toolkit/Widgets.h"

class TForm10 : public tk::Form {
    Q_OBJECT
public:
    TForm10(core::Terminal& terminal, QWidget* owner);
    ~TForm10() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // The lines found.
    data::Query q1;

    tk::Label* Label1;
    tk::Label* Label2;   // customer id
    tk::Label* Label3;   // customer firm name
    tk::Label* Label4;
    tk::Label* Label5;   // product name
    tk::Label* Label6;   // product id, hidden
    tk::DataSource* DataSource1;
    tk::DBGrid* DBGrid2;

    void FormCreate();
    void FormShow();
    void q1AfterOpen();
    void Label1Click();
    void Label1DblClick();
    void FormClose();

private:
    void createControls();
};

