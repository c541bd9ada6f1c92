/*
 * Keeps the title and a terminated flag for the whole process; terminate() acts once, and run()
 * enters the event loop only while the flag is clear.
 */
#include "toolkit/Application.h"

#include <QApplication>
#include <QPointer>

#include "base/Regional.h"
#include "toolkit/Widgets.h"

namespace tk {

namespace {
QString appTitle;
bool wasTerminated = false;
} // namespace

void Application::setTitle(const QString& title) { appTitle = title; }
QString Application::title() { return appTitle; }

void Application::initialize() { setRegional(RegionalSettings::fromSystem()); }

int Application::run(Form& mainForm) {
    // quit() has no effect before the loop runs, so an earlier terminate() is honoured here.
    if (wasTerminated)
        return 0;
    mainForm.show();
    return QApplication::exec();
}

void Application::terminate() {
    if (wasTerminated)
        return;
    // Set before the forms close, so a close handler calling terminate() again returns at once.
    wasTerminated = true;
    // A close handler may destroy other forms, so each is held weakly.
    QList<QPointer<Form>> forms;
    for (Form* f : Form::openForms())
        forms.prepend(f);
    for (const QPointer<Form>& f : forms)
        if (f && f->isVisible())
            f->close();
    QCoreApplication::quit();
}

bool Application::terminated() { return wasTerminated; }
void Application::reset() { wasTerminated = false; }

} // namespace tk
