#pragma once

// A write to an invoice found its header no longer open: another terminal
// or the desktop closed it, deleted it, or gave another header the same
// number. Nothing was written.

#include <QString>

#include "base/Errors.h"

namespace invoice {

enum class HeaderState { Open, Closed, Gone, NotUnique };

class InvoiceNotOpen : public tk::AppError {
public:
    InvoiceNotOpen(HeaderState state, const QString& message) : tk::AppError(message), state_(state) {}
    HeaderState state() const { return state_; }

private:
    HeaderState state_;
};

} // namespace invoice
