pragma Singleton
import QtQuick
import Tavrick.Ui

// Colours the sheets share beyond the theme's: the status greens and oranges, and the outline
// of their text boxes.
QtObject {
    readonly property color success: Qt.rgba(0.13, 0.55, 0.2, 1)
    readonly property color warning: Qt.rgba(0.78, 0.42, 0.05, 1)
    readonly property color attention: Qt.rgba(0.85, 0.55, 0.1, 1)
    readonly property color failure: Qt.rgba(0.85, 0.22, 0.22, 1)
    readonly property color boxBorder: Qt.alpha(Theme.secondary, 0.18)
    readonly property color refBox: Qt.alpha(Theme.secondary, 0.08)
}
