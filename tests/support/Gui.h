#pragma once

// Driving screens as a user does: real key and mouse events through Qt Test.
// A modal screen is driven from inside its own event loop, so tests queue
// their steps with whenShown() before they press the button that opens it.

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace testsupport {

inline void typeText(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClicks(w, text);
}
inline void pressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// Makes `w` the active window at once, as a test that switches between a box
// and its form needs. Qt 6.8 deprecates QApplication::setActiveWindow for
// QWidget::activateWindow, which only asks the window system; the tests keep
// the immediate form on every Qt the terminal builds with.
inline void makeActive(QWidget& w) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&w);
    QT_WARNING_POP
}

// The owner of the waits whenShown() leaves running.
inline QObject& pendingWaits() {
    static QObject owner;
    return owner;
}

// Ends the waits whose window has not been shown. A window a test waited
// for in vain must not be taken for a later window of the same class, with
// the earlier step's state: the test programs' main ends them with each
// test, and a test whose action may or may not open a window ends them once
// that action has returned (a modal window opens and closes within the
// press that opens it).
inline void endPendingWaits() { qDeleteAll(pendingWaits().children()); }

// Runs `step` once the next modal window of class T is shown, then leaves it
// to the caller to close it (step usually ends by closing the window).
// `timeoutMs` counts the event loop's 10 ms turns, not time: a machine under
// load gives fewer turns, and an action that blocks before its window opens
// (a frozen link) uses none. It is a backstop, never the test's condition.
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

// Rows of `image` that hold ink: a pixel far from its most common colour,
// the background.
inline int inkRows(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return 0;
    const QColor background(std::max_element(counts.begin(), counts.end()).key());
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                          std::abs(c.blue() - background.blue())}) > 96) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// How many rows of a one-line label's letters (accents and dots above
// capitals included) the label cuts off: its own picture against the same
// text drawn in its font and colours with room all round.
inline int letterRowsCut(QLabel* label) {
    // A label that fills no background of its own shows its parent's, which
    // its palette carries.
    const QColor background = label->palette().color(label->backgroundRole());
    QImage shown(label->size(), QImage::Format_RGB32);
    shown.fill(background);
    {
        QPainter p(&shown);
        p.drawImage(0, 0, label->grab().toImage());
    }
    const QFontMetrics fm(label->font());
    QImage whole(fm.horizontalAdvance(label->text()) + 8, fm.height() * 3, QImage::Format_RGB32);
    whole.fill(background);
    {
        QPainter p(&whole);
        p.setFont(label->font());
        p.setPen(label->palette().color(label->foregroundRole()));
        p.drawText(QPoint(4, fm.height() + fm.ascent()), label->text());
    }
    return inkRows(whole) - inkRows(shown);
}

} // namespace testsupport
