// Program start: the title, the toolkit, the settings folder (or the demo
// store, made on first use, with --demo), the login form as main form, and
// the message loop until the application terminates or is told to stop by a
// signal.

#include <QApplication>

#include "app/DemoStore.h"
#include "core/Settings.h"
#include "app/LoginForm.h"
#include "app/StopSignals.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "toolkit/HandheldLook.h"
#include "base/Regional.h"

namespace {
// --regional=tr (or TERMINAL_REGIONAL=tr) runs with the Turkish formats
// whatever the machine's locale; otherwise the system locale decides. The
// demo store is a Turkish one and runs with them unless told otherwise.
tk::RegionalSettings chooseRegional(const QStringList& args, bool demo) {
    QString choice = qEnvironmentVariable("TERMINAL_REGIONAL");
    if (choice.isEmpty() && demo)
        choice = QStringLiteral("tr");
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--regional=")))
            choice = a.mid(11);
    if (choice.compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0)
        return tk::RegionalSettings::turkish();
    return tk::RegionalSettings::fromSystem();
}
} // namespace

int main(int argc, char** argv) {
    tk::Application::setTitle(QStringLiteral("Tezmol WinCE App"));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("store-terminal"));
    app::stopOnSignals();
    tk::applyHandheldLook();
    const QString demoDir = app::demoDirFromArguments(application.arguments());
    tk::setRegional(chooseRegional(application.arguments(), !demoDir.isEmpty()));
    if (demoDir.isEmpty()) {
        core::setSettingsDir(core::settingsDirFromArguments(application.arguments()));
    } else {
        try {
            core::setSettingsDir(app::prepareDemoStore(demoDir));
        } catch (const tk::AppError& e) {
            tk::showError(QStringLiteral("Demo mağaza hazırlanamadı:\n\r%1").arg(e.message()));
            return 1;
        }
    }

    core::Terminal terminal;
    TForm1 form(terminal);
    form.show();
    // A signal that came while the program was starting (the demo store
    // being made, a box about the settings) ends it here.
    if (app::stopAsked())
        return 0;
    return application.exec();
}
