#pragma once

// Opened by the menu's "Cari Ekranlar" button, and by the sales lines on the sale's customer.
//
// The current account screen: find a customer or supplier by part of its
// name, edit its details in place or add a new firm, show its account
// movements with the paid, bought and balance totals, and record a payment.
//
// The menu opens it empty. Another screen that wants one firm shown at once
// (the sales lines, for the sale's customer) opens it through
// accounts/StatementOpener.h: the first page then shows that firm.

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/DataControls.h"
#include "toolkit/Widgets.h"

class TForm9 : public tk::Form {
    Q_OBJECT
public:
    TForm9(core::Terminal& terminal, QWidget* owner);
    ~TForm9() override;

    // The terminal this screen works for: its connection, transaction and user.
    core::Terminal& terminal;

    // Firms; the current firm's movements; one balance sum at a time.
    data::Query ib1;
    data::Query ib2;
    data::Query ckhes;

    tk::DataSource* DataSource1;
    tk::DataSource* DataSource2;

    tk::Label* Label1;
    tk::Edit* Edit1;
    tk::Button* Button1;
    tk::Button* Button2;
    tk::Button* Button3;
    tk::DBGrid* DBGrid1;
    tk::PageControl* PageControl1;

    // "Firma Bilgi": the firm's details, edited in place.
    tk::TabSheet* TabSheet1;
    tk::Label* Label2;
    tk::DBEdit* DBEdit1;
    tk::Label* Label3;
    tk::DBEdit* DBEdit2;
    tk::Label* Label4;
    tk::DBEdit* DBEdit3;
    tk::Label* Label5;
    tk::DBEdit* DBEdit4;
    tk::Label* Label6;
    tk::DBEdit* DBEdit6;
    tk::Label* Label7;
    tk::DBEdit* DBEdit7;
    tk::Label* Label8;
    tk::DBEdit* DBEdit5;
    tk::Button* Button4;

    // "Cari Döküm": the statement and its totals.
    tk::TabSheet* TabSheet2;
    tk::Button* Button5;
    tk::Button* Button6;
    tk::Label* Label9;
    tk::Label* Label12;
    tk::Label* Label10;
    tk::Label* Label11;
    tk::Label* Label13;
    tk::Label* Label14;
    tk::DBGrid* DBGrid2;
    tk::Memo* Memo1;

    // "Ödeme Giriş": a payment.
    tk::TabSheet* TabSheet3;
    tk::Label* Label15;
    tk::MaskEdit* medit1;
    tk::Label* Label16;
    tk::Edit* Edit2;
    tk::Label* Label17;
    tk::ComboBox* cb1;
    tk::Label* Label18;
    tk::ComboBox* cb2;
    tk::Label* Label19;
    tk::Edit* Edit3;
    tk::Button* Button7;

    void FormCreate();
    void FormClose();
    void Edit1Enter();
    void Edit1KeyPress(QChar& key);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void ib1AfterOpen();
    void ib1BeforeClose();
    void ib1AfterClose();
    void ib2AfterOpen();
    void TabSheet1Resize();
    void medit1Enter();
    void Edit2KeyPress(QChar& key);

private:
    void createControls();
    void createQueries();
    // Sum of CKTUTAR over the current firm's movements of kind `kind`, read
    // from the column `column` of ckhes, rounded to 2 decimals; 0 with none.
    double movementTotal(const QString& kind, const QString& column);
    // A lost connection closes the firms and the statement as a disconnect
    // does, while the screen still stands on its firm. "Göster" and the
    // payment bring them back, on that firm and page, instead of doing
    // nothing; each returns whether its query is open again.
    bool showFirmAgain();
    bool showStatementAgain();

    // The firm the firms' query stood on when it last closed; 0 for none,
    // a new one not yet saved, or a new search.
    qint64 firmLeft_ = 0;
    // Set by "Göster"; a search or the first page's resize lets the
    // statement go, a lost connection keeps it to be shown again.
    bool statementShown_ = false;
    // The operation key of the firm's last write, in the journal.
    QString firmKey_;
};

