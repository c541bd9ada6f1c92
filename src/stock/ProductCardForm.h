#pragma once

// Opened by the menu's "Ürün Tanımı" button, and by the purchase lines for a barcode the store does not know.
//
// The product card: look a product up by its barcode, create a product for
// a barcode no product has, change its name, groups, active flag and prices,
// register its shelf barcode. The second page shows its stock and purchase
// prices and corrects the stock to the quantity counted on the shelf; the
// first page also records an initial stock.
//
// The card keeps no product of its own: every step reads the product again,
// by the barcode of the last search, and most steps end by disconnecting so
// that the terminal holds the connection only while it works.

#include <memory>
#include <utility>
#include <vector>

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/DataControls.h"
#include "toolkit/Widgets.h"
#include "stock/ProductHistory.h"
#include "stock/StockEntry.h"

class TForm3 : public tk::Form {
    Q_OBJECT
public:
    TForm3(core::Terminal& terminal, QWidget* owner);
    ~TForm3() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // 0: no product loaded; 1: exactly one product loaded; 2: the user agreed
    // to add a product for a barcode that none has.
    int cardState = 0;
    // The barcode box's text when the last search started; every later
    // re-read, the save and the shelf-barcode check go by it.
    QString searchedBarcode;

    // The product; group names while the screen is created; shelf barcodes;
    // new stock movements; the stock sum; the purchase prices.
    data::Query ib1;
    data::Query ib3;
    data::Query ibq;
    data::Query ibstok;
    // The initial stock and the correction, booked through ibstok.
    stock::StockEntry stockEntry;
    data::Query ib4;
    data::Query ib2;

    tk::DataSource* Datasource2;
    tk::DataSource* Datasource3;

    tk::Label* Label1;
    tk::Edit* Edit1;
    tk::Button* Button2;
    tk::Button* Button1;
    tk::FlatButton* SpeedButton1;
    tk::Label* Label2;
    // The product id of the loaded product; read back by the steps that need it.
    tk::Label* Label8;
    tk::Edit* Edit4;
    // Stands for the main barcode; bound to nothing, so it shows nothing.
    tk::Label* DBText1;
    tk::PageControl* PageControl1;

    // "Ürün Bilgisi"
    tk::TabSheet* TabSheet1;
    tk::Label* Label4;
    tk::ComboBox* ComboBox1;
    tk::Label* Label5;
    tk::ComboBox* ComboBox2;
    tk::Label* Label6;
    tk::ComboBox* ComboBox3;
    tk::Label* Label11;
    tk::ComboBox* ComboBox4;
    tk::Button* temizle;
    tk::Button* RafBrkd;
    tk::Label* Label12;
    tk::Edit* Edit2;
    tk::Button* Button4;
    tk::Label* Label13;
    tk::Edit* Edit3;
    tk::Button* Button5;
    tk::Label* Label10;
    tk::Edit* Edit6;
    tk::Button* Button3;
    // The status line.
    tk::Label* Label9;

    // "St/Al.Durum"
    tk::TabSheet* TabSheet2;
    tk::Panel* Panel2;
    tk::Button* Button6;
    tk::Label* Label7;
    tk::Label* Label3;
    tk::Edit* Edit5;
    tk::Button* Button7;
    tk::DBGrid* DBGrid2;

    // "Geçmiş": the product's last changes, from the journal.
    std::unique_ptr<stock::ProductHistory> history;

    void FormCreate();
    void FormShow();
    void FormClose();
    void Edit1Enter();
    void Edit1Exit();
    void Edit1KeyPress(QChar& key);
    void Edit2Enter();
    void Edit3Enter();
    void Button2Click();
    void Button1Click();
    void RafBrkdClick();
    void temizleClick();
    void Button4Click();
    void Button5Click();
    void SpeedButton1Click();
    void ib1BeforeOpen();
    void ib1AfterOpen();
    void ib1AfterPost();
    void ib1AfterClose();
    void ibstokAfterClose();
    void TabSheet2Show();
    void TabSheet2Hide();
    void Button7Click();
    void Button3Click();
    void Edit6KeyPress(QChar& key);

private:
    void createQueries();
    void createControls();
    // Fills the list of group level `level` (1..3) with its names.
    void loadGroups(int level, tk::ComboBox* list);
    // ib1 on the product whose main barcode is the searched one.
    void rereadByMainBarcode();
    // Puts the product row of ib1 into the card's boxes.
    void showProduct();
    // Writes the card's boxes into the current row of ib1 (a new product).
    void writeProduct();
    // The card's boxes and the columns they show: as shown when the product
    // was loaded, and as they are now.
    std::vector<std::pair<QString, QString>> boxTexts() const;
    // Writes the boxes the clerk changed since the product was shown, each
    // guarded by the value shown; false when another writer changed one of
    // those columns meanwhile, with nothing written.
    bool writeChangedBoxes();
    // Says the product was changed elsewhere and shows it as stored.
    void showChangedElsewhere();
    std::vector<std::pair<QString, QString>> shown_;

    // The product in ib1, for a movement of its stock.
    stock::MovedProduct productShown();

    // Asks whether to register the shelf barcode of the product just saved.
    void offerShelfBarcode();

    // Whether the boxes hold the product a search loaded, or the new one the
    // card set up: not since cleared. Only then does a save write them.
    bool productShown_ = false;
    // Set while the search runs again for a product just added.
    bool addingProduct_ = false;
    // The operation key of the product's last write, in the journal.
    QString cardKey_;
};
