#pragma once

// The login form and main menu: the program's one main form, started by the
// program. Its login fills the terminal's shared state (the user name from
// Edit1 and Label5, the slip output path from Edit2) that the screens of its
// menu are handed.

#include <memory>

#include "core/Terminal.h"
#include "data/Database.h"
#include "toolkit/Widgets.h"

class TForm1 : public tk::Form {
    Q_OBJECT
public:
    explicit TForm1(core::Terminal& terminal, QWidget* owner = nullptr);
    ~TForm1() override;

    core::Terminal& terminal;
    // The terminal's connection and its one transaction, under the names the
    // login works with.
    data::Connection& ibc1;
    data::Transaction& ibt1;
    // The user lookup.
    data::Query ib1;

    tk::Label* Label1;
    tk::Edit* Edit1;
    tk::Label* Label5;
    tk::Edit* Edit4;
    tk::Button* Button6;
    tk::Label* Label2;
    tk::ComboBox* cb1;
    tk::Button* Button7;
    tk::Button* Button2;
    tk::Button* Button3;
    tk::Button* Button1;
    tk::Button* Button4;
    tk::Button* Button5;
    tk::Image* Image1;
    tk::Edit* Edit5;
    tk::Label* Label3;
    tk::Edit* Edit3;
    tk::Label* Label4;
    tk::Edit* Edit2;
    tk::ListBox* ListBox1;

    void FormCreate();
    void Button6Click();
    void Edit1KeyPress(QChar& key);
    void Edit4KeyPress(QChar& key);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button7Click();
    void FormClose();
    void ibc1AfterConnect();

    // True once a login has succeeded: the menu is showing.
    bool inMenu() const { return Button5->isVisibleTo(this); }

private:
    void createControls();
    // Loads a connection settings file into the settings list and the five
    // value boxes, line by line; stops with an error for a missing or short
    // file after putting in what it could read.
    void loadSettings(const QString& bareName);
    // The lookup of the typed user and the check of the password (the menu
    // shows when they pass), and the end of every attempt that connected.
    void checkUser();
    void endAttempt();
    void showMenu();
};
