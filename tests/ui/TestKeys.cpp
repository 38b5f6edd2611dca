#include "TestKeys.h"

#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <QWindow>

void TestKeys::pressFromEnvironment(QWindow* window) {
    const QString keys = qEnvironmentVariable("TAVRICK_TEST_KEYS");
    if (!window || keys.isEmpty())
        return;
    QTimer::singleShot(0, window, [window, keys] {
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window))
            qFatal("the window never became active");
        for (const QString& key : keys.split(QLatin1Char(';'))) {
            if (key == QLatin1String("close-window"))
                window->close(); // as the window manager's close button does
            else
                QTest::keySequence(window, QKeySequence(key));
            QTest::qWait(50);
        }
    });
}
