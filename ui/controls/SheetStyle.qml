pragma Singleton
import QtQuick
import Tavrick.Ui

// Colours the sheets share beyond the theme's: the status greens and oranges as text and
// marks on the sheet's background, in a tone for each appearance, and the outline of their
// text boxes.
QtObject {
    readonly property color success: Theme.dark ? "#6fcf86" : "#1d7335"
    readonly property color warning: Theme.dark ? "#f0a848" : "#995000"
    readonly property color attention: Theme.dark ? "#f5b860" : "#8f4f00"
    readonly property color failure: Theme.dark ? "#ff8a80" : "#b3261e"
    readonly property color boxBorder: Qt.alpha(Theme.secondary, 0.18)
    readonly property color refBox: Qt.alpha(Theme.secondary, 0.08)
}
