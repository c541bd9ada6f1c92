#pragma once

// How another screen opens the current account screen on one firm: the
// opener creates the screen, narrows its firm query to the firm with this
// id (bound, never pasted into the statement), shows it modally and
// destroys it when it returns. The sales lines use it for the sale's
// customer.

#include <QString>

class QWidget;

namespace core {
class Terminal;
}

namespace accounts {

void openFirmAccount(core::Terminal& terminal, QWidget* owner, const QString& firmId);

} // namespace accounts
