#pragma once

// The application object: the title its message boxes carry, start-up of the
// regional settings, the message loop and its end.

#include <QString>

namespace tk {

class Form;

class Application {
public:
    static void setTitle(const QString& title);
    static QString title();

    // Takes the device's regional settings for number and date formats.
    static void initialize();

    // Shows the main form and runs the message loop until terminate().
    static int run(Form& mainForm);

    // Closes every open form, innermost first (their close handlers run),
    // then ends the message loop. Safe to call from inside a handler.
    static void terminate();
    static bool terminated();
    // Forget an earlier terminate (tests run many programs in one process).
    static void reset();
};

} // namespace tk
