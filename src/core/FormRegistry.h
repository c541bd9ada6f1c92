#pragma once

// Every form of the program, entered by the forms themselves: each form's
// unit registers how to create it, so that what must hold for every form
// (that its captions and values can be read, say) is checked on forms added
// later without a list kept by hand. A form's unit adds, at namespace scope:
//
//     [[maybe_unused]] const bool registered = core::registerForm<TFormN>();
//
// A form whose constructor takes more than the terminal and an owner passes
// a factory of its own as the argument.

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "toolkit/Widgets.h"

namespace core {

class Terminal;

using FormFactory = std::unique_ptr<tk::Form> (*)(Terminal& terminal, QWidget* owner);

struct RegisteredForm {
    QString name;
    FormFactory create;
};

// Every registered form, in the order the units registered them.
const std::vector<RegisteredForm>& registeredForms();

bool registerForm(const QString& name, FormFactory create);

template <class F>
std::unique_ptr<tk::Form> createForm(Terminal& terminal, QWidget* owner) {
    return std::make_unique<F>(terminal, owner);
}

// Registers F under its class name; returns true, to initialise a constant.
template <class F>
bool registerForm(FormFactory create = &createForm<F>) {
    return registerForm(QString::fromLatin1(F::staticMetaObject.className()), create);
}

} // namespace core
