#pragma once

// How the sales invoice list hands one open sale over to the sales lines
// screen. The list has already narrowed its header query ib1 to that sale and
// left it closed; the opener creates the lines screen (TForm8, owned by the
// application), captions it with the invoice number, "./." and the firm
// name, puts the invoice number into its hidden Label6 and the customer id
// into its hidden Edit3, shows it modally and destroys it when it returns.
// The lines screen opens the list's ib1 again when it closes.

#include <QString>
#include <functional>

class TForm6;

namespace sales {

using SalesLinesOpener = std::function<void(TForm6& list, const QString& fatNo, const QString& firmaAdi,
                                            const QString& firmaId)>;

// The real opener, defined with the sales lines screen.
void showSalesLines(TForm6& list, const QString& fatNo, const QString& firmaAdi, const QString& firmaId);

// Runs the stand-in when one is installed (tests), the real opener otherwise.
void openSalesLines(TForm6& list, const QString& fatNo, const QString& firmaAdi, const QString& firmaId);

// While set, runs instead of the sales lines screen. Empty by default.
extern SalesLinesOpener salesLinesStandIn;

} // namespace sales
