/*
 * Drives the running program from the TAVRICK_TEST_KEYS variable. Once the event loop runs and the
 * window is active, each ';'-separated step is one of four things: a key sequence, a window close,
 * a wait for a visible named item, or a click at that item's centre. Items are found by objectName
 * through a visible-only recursive search, which is polled until it succeeds.
 */
#include "TestKeys.h"

#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
// Walks the visual tree, where a popup's items live too (under the window's overlay).
QQuickItem* visibleItemNamed(QQuickItem* item, const QString& name) {
    // A hidden item hides its whole subtree, so nothing under it is searched.
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = visibleItemNamed(child, name))
            return found;
    return nullptr;
}

QQuickItem* waitForItem(QWindow* window, const QString& name) {
    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    QQuickItem* item = nullptr;
    // Polls for up to 30 seconds. A missing item, or a window that is not a Quick window, ends the
    // run, so callers never get null.
    if (!quickWindow || !QTest::qWaitFor(
                            [&] {
                                item = visibleItemNamed(quickWindow->contentItem(), name);
                                return item != nullptr;
                            },
                            30000))
        qFatal("no visible item named %s", qPrintable(name));
    return item;
}
} // namespace

void TestKeys::pressFromEnvironment(QWindow* window) {
    const QString keys = qEnvironmentVariable("TAVRICK_TEST_KEYS");
    if (!window || keys.isEmpty())
        return;
    // The zero timer defers the steps until the event loop runs. With window as the context
    // object, they are dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [window, keys] {
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window))
            qFatal("the window never became active");
        for (const QString& key : keys.split(QLatin1Char(';'))) {
            if (key == QLatin1String("close-window")) {
                window->close(); // as the window manager's close button does
            } else if (key.startsWith(QLatin1String("wait:"))) {
                waitForItem(window, key.mid(5));
            } else if (key.startsWith(QLatin1String("click:"))) {
                QQuickItem* item = waitForItem(window, key.mid(6));
                // Half the size in item coordinates, mapped to the scene: a 100 by 40 item is
                // clicked at its local point (50, 20).
                const QPointF centre = item->mapToScene(QPointF(item->width(), item->height()) / 2);
                QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
            } else {
                QTest::keySequence(window, QKeySequence(key));
            }
            // A short pause lets the program react before the next step.
            QTest::qWait(50);
        }
    });
}
