#pragma once

// Opened by the menu's "Ürün Alımı" button.
//
// The purchase invoice list: where the goods a supplier delivered are booked.
// It lists the open or the closed purchase headers, or all headers of one
// supplier, starts a new purchase invoice for a supplier and hands the
// current header over to the purchase lines screen.

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/DataControls.h"
#include "invoice/InvoiceList.h"
#include "toolkit/Widgets.h"

class TForm5 : public tk::Form {
    Q_OBJECT
public:
    TForm5(core::Terminal& terminal, QWidget* owner);
    ~TForm5() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // The header query shown by the grid, and the supplier query.
    data::Query ib1;
    data::Query ibc;
    tk::DataSource* DataSource1;

    tk::Button* Button1;
    tk::RadioButton* rb1;
    tk::RadioButton* rb2;
    tk::Button* Button2;
    tk::ComboBox* ComboBox1;
    tk::DBGrid* DBGrid1;
    tk::Label* Label1;
    tk::Label* Label4;
    tk::Label* Label2;
    tk::Label* Label5;
    tk::Label* Label3;
    tk::Label* Label6;
    tk::Button* Button3;
    tk::FlatButton* SpeedButton1;

    void FormCreate();
    void FormClose();
    void Button1Click();
    void ComboBox1Change();
    void Button2Click();
    void Button3Click();
    void DBGrid1DblClick();
    void SpeedButton1Click();
    void ib1AfterOpen();
    void ib1AfterClose();
    void ib1AfterScroll();

private:
    void createControls();
    void setUpQueries();
    // Label4, Label5 and Label6 from the current header.
    void showCurrentHeader();

    invoice::InvoiceList list_;
};
