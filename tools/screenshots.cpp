// Renders the login form and the main menu to PNG files for the README:
//   screenshots SETTINGS_DIR OUT_DIR
// The settings folder must hold a server.txt that logs in (the demo one).

#include <QApplication>
#include <QDir>
#include <QTest>

#include "app/Settings.h"
#include "app/Unit1.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Regional.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3) {
        fprintf(stderr, "usage: screenshots SETTINGS_DIR OUT_DIR\n");
        return 2;
    }
    tk::setRegional(tk::RegionalSettings::turkish());
    app::setSettingsDir(args[1]);
    QDir().mkpath(args[2]);

    TForm1 form;
    form.show();
    QTest::qWait(50);
    // The password box shows stars, never the password itself.
    form.grab().save(QDir(args[2]).filePath("login.png"));

    QTest::mouseClick(form.Button6, Qt::LeftButton);
    if (!form.inMenu()) {
        fprintf(stderr, "login failed: check the settings in %s\n", qPrintable(args[1]));
        return 1;
    }
    QTest::qWait(50);
    form.grab().save(QDir(args[2]).filePath("menu.png"));
    return 0;
}
