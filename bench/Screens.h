#pragma once

// How every benchmark starts the screens: offscreen unless a platform is
// named, with the store's Turkish regional formats, as the terminal runs.

#include <QApplication>

#include <memory>
#include <stdexcept>

#include "base/Regional.h"

namespace bench {

inline std::unique_ptr<QApplication> startScreens(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    tk::setRegional(tk::RegionalSettings::turkish());
    return app;
}

// A scanner's code into a screen's scan box (Edit1), ended by its Enter.
template <class Form>
void scanInto(Form& form, const QString& code) {
    form.Edit1->setText(code);
    QChar enter(13);
    form.Edit1KeyPress(enter);
}

// The sales list showing its open sales, on the one numbered `fatNo`; fails
// when that sale is not among them.
template <class SalesList>
void goToOpenSale(SalesList& list, const QString& fatNo) {
    list.rb1->setChecked(true);
    list.Button1Click();
    for (list.ib1.first(); !list.ib1.eof(); list.ib1.next())
        if (list.ib1.fieldByName(QStringLiteral("satfatno")).asString() == fatNo)
            return;
    throw std::runtime_error("sale " + fatNo.toStdString() + " is not listed");
}

} // namespace bench
