#pragma once

class QWindow;

// Only in the test build of the application: presses the keys listed in TAVRICK_TEST_KEYS
// (key sequences separated by ";", such as "Alt+Down;f;Ctrl+Return") in the window once it
// is active, so a test can drive the real program from outside. "close-window" closes the
// window as its title bar's button would; "wait:NAME" waits until the item whose objectName
// is NAME is visible, and "click:NAME" clicks it (a popup's items included).
namespace TestKeys {
void pressFromEnvironment(QWindow* window);
}
