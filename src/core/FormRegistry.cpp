#include "core/FormRegistry.h"

namespace core {

namespace {
// Filled while the program's static objects are initialised, so it is made
// on first use rather than relying on the order units are initialised in.
std::vector<RegisteredForm>& forms() {
    static std::vector<RegisteredForm> registered;
    return registered;
}
} // namespace

const std::vector<RegisteredForm>& registeredForms() { return forms(); }

bool registerForm(const QString& name, FormFactory create) {
    forms().push_back({name, create});
    return true;
}

} // namespace core
