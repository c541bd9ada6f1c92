#include "store/Clerk.h"

#include "Screens.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#include "app/LoginForm.h"
#include "core/Settings.h"
#include "sales/SalesLinesOpener.h"

namespace storeday {

void TerminalDay::run(const QString& dbPath, const QString& host, const QString& work) {
    tk::setDialogSeam(&answers_);
    dbPath_ = dbPath;
    work_ = work;
    QDir().mkpath(work);
    slipPath_ = QDir(work).filePath(QStringLiteral("slip.prn"));
    core::setSettingsDir(work);
    // What a login leaves: the connection file with the slip path; an empty
    // printer file, so the slip goes to that path, a file.
    const QByteArray server =
        QStringLiteral("%1\r\nADMIN\r\n1234\r\n%2\r\n%3\r\n").arg(host, dbPath, slipPath_).toUtf8();
    for (const auto& [name, text] : {std::pair<const char*, QByteArray>{"server.txt", server},
                                     std::pair<const char*, QByteArray>{"firma.txt", "BENCH MARKET\r\n"},
                                     std::pair<const char*, QByteArray>{"prntr.txt", ""}}) {
        QFile f(QDir(work).filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(std::string("cannot write ") + name);
        f.write(text);
    }
    core::Terminal terminal;
    TForm1 login(terminal);
    data::Connection& conn = terminal.connection();
    conn.setHostName(host);
    conn.setDatabaseName(dbPath);
    conn.setUserName(testsupport::TestDb::user());
    conn.setPassword(testsupport::TestDb::password());
    terminal.setUserName(QStringLiteral("K%1").arg(k_));
    terminal.setMenuUser(QStringLiteral("K%1").arg(k_));
    terminal.setSlipPath(slipPath_);
    TForm6 list(terminal, &login);

    sales::salesLinesStandIn = [&](TForm6& from, const QString& fatNo, const QString& firmaAdi, const QString& firmaId) {
        // What the real opener does, without the modal loop.
        auto form = std::make_unique<TForm8>(terminal, nullptr, from);
        form->setCaption(fatNo + QStringLiteral("./.") + firmaAdi);
        form->Label6->setCaption(fatNo);
        form->Edit3->setText(firmaId);
        form->show();
        if (onLines_)
            onLines_(*form);
        // The clerk leaves a screen the closing did not close.
        if (form->isVisible())
            tk::runGuarded([&] { form->close(); });
    };

    QElapsedTimer day;
    day.start();
    bool purchased = false;
    for (int s = 0; s < sales_; ++s) {
        if (chance(0.25))
            setDiscount(list, saleId(k_, s));
        playSale(list, saleId(k_, s), 1, std::uniform_int_distribution<int>(5, 30)(rng_));
        if (s == 0 && (k_ ^ 1) < envInt("BENCH_N", 1))
            playShared(list);
        // Between sales, one of the other screens, in a clerk's mix; each
        // terminal books its delivery once.
        const int what = std::uniform_int_distribution<int>(0, 9)(rng_);
        if (what < 3)
            playPayment(terminal);
        else if (what < 5)
            playCount(terminal);
        else if (what < 7)
            playCard(terminal);
        else if (!purchased) {
            playPurchase(terminal);
            purchased = true;
        }
    }
    settle(QStringLiteral("went on"));
    sales::salesLinesStandIn = nullptr;
    tk::setDialogSeam(nullptr);
    out_ << "D\t" << QString::number(day.elapsed() / 1000.0, 'f', 3) << '\t' << actions_ << '\n';
    out_.flush();
    QFile f(outFile_);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + outFile_.toStdString());
    f.write(out_text_.toUtf8());
}

} // namespace storeday
