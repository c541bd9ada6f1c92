#pragma once

// Opened by the menu's "Stok Sayım" button.
//
// The stock count: under a count number the clerk scans a product and types
// the quantity found on the shelf, and each reading is stored with the
// clerk's name. The same scan lets the clerk change the product's sale price
// and shelf section ("Reyon"), and a second box registers products on the
// shelf-barcode list.

#include "core/Terminal.h"
#include "data/Database.h"
#include "toolkit/Widgets.h"

class TForm2 : public tk::Form {
    Q_OBJECT
public:
    TForm2(core::Terminal& terminal, QWidget* owner);
    ~TForm2() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // The readings; the current product's lookup, kept set so that storing
    // runs it again; the shelf sections; the shelf-barcode list; the
    // shelf-barcode box's own lookup, which leaves the current product alone.
    data::Query ib1;
    data::Query ib2;
    data::Query ib3;
    data::Query ibq;
    data::Query ibr;

    tk::Label* Label1;
    tk::Edit* Edit1;
    tk::Label* Label6;
    tk::Edit* Edit4;
    tk::FlatButton* SpeedButton1;
    tk::Label* Label3;
    tk::Label* Label4;
    tk::Edit* Edit5;
    tk::Label* Label2;
    tk::Edit* Edit2;
    tk::Button* Button1;
    tk::Label* Label7;
    tk::Label* Label5;
    tk::Edit* Edit3;
    tk::Label* Label8;
    tk::ComboBox* ComboBox1;
    tk::Button* Button2;
    tk::Label* Label9;
    tk::Edit* Edit6;
    tk::Button* Button3;
    tk::Label* Label10;
    tk::Label* Label11;
    tk::Label* Label12;
    tk::Label* Label13;

    void FormCreate();
    void FormShow();
    void Edit1Enter();
    void Edit1KeyPress(QChar& key);
    void Edit2KeyPress(QChar& key);
    void Button1Click();
    void Edit3KeyPress(QChar& key);
    void Button2Click();
    void Edit6Enter();
    void Edit6KeyPress(QChar& key);
    void Button3Click();
    void SpeedButton1Click();
    void FormClose();

private:
    void setUpQueries();
    void createControls();
    // Binds the count number of Edit4 to the readings' select.
    void bindCountNumber();
    // The barcode a reading records: the text of Edit1, unless it is a
    // barcode the lookup did not find.
    QString countedBarcode() const;
    void emptyShelfBarcodeLabels();
    // "Gir" found the product changed since the scan: says so and shows it
    // as stored.
    void showStoredProduct();

    // What Edit1 held when the lookup last found nothing; it stays on view,
    // selected, so that the next scan replaces it.
    QString unknownBarcode_;
    // The product the price box was filled from, and its price as the scan
    // showed it: "Gir" writes the price only over that value, and only when
    // the box no longer holds what was shown.
    QVariant shownProduct_;
    QVariant shownPrice_;
    QVariant shownSection_;  // for the journal: the section the scan showed
    QString shownPriceText_;
};
