import QtQuick
import QtQuick.Controls
import Tavrick.Ui

// A modal sheet centred over the main window. It closes only through its own buttons and
// shortcuts, never by a click outside.
Popup {
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    margins: 12

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.color: Theme.separator
    }
}
