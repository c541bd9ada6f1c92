#pragma once

// Opened by the menu's "Ürün Satış" button.
//
// The sales invoice list: where a sale is started and an unfinished one is
// re-entered. While the sales lines screen is shown over it, that screen works
// on this form's header query ib1, its customer query ibc and the customer
// labels Label8 and Label5, so the list stays alive and unchanged beneath it.

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/DataControls.h"
#include "invoice/InvoiceList.h"
#include "toolkit/Widgets.h"

class TForm6 : public tk::Form {
    Q_OBJECT
public:
    TForm6(core::Terminal& terminal, QWidget* owner);
    ~TForm6() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // The header query shown by the grid, and the customer query.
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
    tk::Label* Label3;
    tk::Label* Label6;
    tk::Label* Label2;
    tk::Label* Label8;
    tk::Label* Label5;
    tk::Label* Label7;
    tk::Edit* Edit1;
    tk::Button* Button5;
    tk::Button* Button3;

    void FormCreate();
    void Button1Click();
    void ComboBox1Change();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void ib1AfterOpen();
    void ib1AfterClose();
    void ib1AfterScroll();

private:
    void createControls();
    void setUpQueries();
    // Shows the current header's number, customer and total (sattoplam) right
    // after a listing opened.
    void showListedHeader();
    // "Kaydet" failed with its outcome unknown: shows the sale again when
    // its percent was kept.
    void showDiscountIfStored(const QVariant& satId, const QVariant& percent, const QString& key);

    invoice::InvoiceList list_;
};

