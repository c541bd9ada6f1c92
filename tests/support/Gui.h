#pragma once

// Driving screens as a user does: real key and mouse events through Qt Test.
// A modal screen is driven from inside its own event loop, so tests queue
// their steps with whenShown() before they press the button that opens it.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

inline void typeText(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClicks(w, text);
}
inline void pressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The owner of the waits whenShown() leaves running; the test programs'
// main ends them with each test, so that a window a test waited for in vain
// is not taken for a later test's window, with the earlier test's state.
inline QObject& pendingWaits() {
    static QObject owner;
    return owner;
}

// Runs `step` once the next modal window of class T is shown, then leaves it
// to the caller to close it (step usually ends by closing the window).
template <class T>
void whenShown(std::function<void(T*)> step, int timeoutMs = 10000) {
    auto* timer = new QTimer(&pendingWaits());
    auto started = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step, started, timeoutMs]() {
        *started += 10;
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            step(w);
        } else if (*started > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace testsupport
