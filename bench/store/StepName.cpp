/*
 * Keeps the running step's name per thread and adds it to the data layer's messages before passing
 * them to the handler that was there before.
 */
#include "store/StepName.h"

#include <QString>
#include <QtGlobal>

namespace storeday {

namespace {
thread_local const char* current = nullptr;
QtMessageHandler previous = nullptr;

void nameTheStep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool fromTheDataLayer =
        message.startsWith(QLatin1String("database:")) || message.startsWith(QLatin1String("data:"));
    const QString line = current && fromTheDataLayer
                             ? message + QStringLiteral(" (step: %1)").arg(QString::fromUtf8(current))
                             : message;
    if (previous)
        previous(type, context, line);
}
} // namespace

// Steps may nest. The name is held by pointer, so it must outlive the guard.
StepName::StepName(const char* name) : outer_(current) { current = name; }

StepName::~StepName() { current = outer_; }

// A second call would put nameTheStep itself into previous, and a message would recurse without
// end.
void StepName::install() { previous = qInstallMessageHandler(nameTheStep); }

} // namespace storeday
