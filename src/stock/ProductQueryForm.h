#pragma once

// Opened by the menu's "Ürün Fiyat/Stok Sor" button.
//
// The product query: a barcode or its first characters in, the first
// matching product's name, sale price and stock on hand out, with the prices
// it was bought at. It only reads.

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/DataControls.h"
#include "toolkit/Widgets.h"

class TForm4 : public tk::Form {
    Q_OBJECT
public:
    TForm4(core::Terminal& terminal, QWidget* owner);
    ~TForm4() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // The product lookup, with the product's stock on hand; its purchase
    // prices.
    data::Query ib1;
    data::Query ib2;

    tk::Label* Label1;
    tk::Edit* Edit1;
    tk::FlatButton* SpeedButton1;
    tk::Label* Label2;
    tk::Label* Label7;
    tk::Label* Label6;
    tk::Label* Label8;
    tk::Label* Label4;
    tk::Label* Label5;
    tk::Label* Label3;
    tk::DataSource* Datasource1;
    tk::DataSource* Datasource2;
    tk::DBGrid* DBGrid2;

    void FormCreate();
    void FormShow();
    void Edit1KeyPress(QChar& key);
    void ib1AfterOpen();
    void ib1BeforeClose();
    void ib1AfterClose();
    void ib2AfterClose();
    void SpeedButton1Click();
    void FormClose();

private:
    void createControls();
};

