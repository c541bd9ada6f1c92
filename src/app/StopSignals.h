#pragma once

// SIGINT and SIGTERM (Ctrl+C in the shell, a logout, "systemctl stop") end
// the program as its menu's close does: the screens close, which commits and
// lets the attachment go, and the message loop ends with exit status 0.

namespace app {

// To be called once, with the application made and before the database is
// first used. The program's own handlers come first so that a signal before
// the Firebird client library takes the two for itself (a program that has
// not yet spoken to a server) is answered too; after that the library keeps
// them and hands a signal over (data::handOverStopSignals).
void stopOnSignals();

// Whether a signal came before the message loop ran: the program then ends
// instead of entering it.
bool stopAsked();

} // namespace app
