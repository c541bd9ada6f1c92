#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace tk {

// Every error that the application's standard error box reports derives from
// AppError: a handler that meets one stops where it is, the box shows the
// text, and the program goes on.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// A text that does not read as the number or date it must be.
class ConversionError : public AppError {
public:
    using AppError::AppError;
};

// A settings, slip or other file that cannot be read or written.
class FileError : public AppError {
public:
    using AppError::AppError;
};

} // namespace tk
