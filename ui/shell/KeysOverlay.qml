pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.Ui

// A view's keys at a glance (the commit list's unless told); ? or Escape closes it, as does a
// click outside.
Popup {
    id: root
    objectName: "keysOverlay"
    // [{keys, action}]
    property var keys: CommitListLogic.keyHelp
    property string title: qsTr("Keys")
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.color: Theme.separator
    }

    contentItem: ColumnLayout {
        spacing: 10
        focus: true
        Keys.onPressed: event => {
            if (event.text === "?") {
                root.close()
                event.accepted = true
            }
        }

        Label {
            text: root.title
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
        }
        GridLayout {
            columns: 2
            columnSpacing: 18
            rowSpacing: 6

            Repeater {
                model: root.keys
                delegate: Label {
                    required property var modelData
                    required property int index
                    Layout.row: index
                    Layout.column: 0
                    objectName: "keyLabel"
                    text: modelData.keys
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.calloutSize
                    font.bold: true
                }
            }
            Repeater {
                model: root.keys
                delegate: Label {
                    required property var modelData
                    required property int index
                    Layout.row: index
                    Layout.column: 1
                    objectName: "keyAction"
                    text: modelData.action
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
            }
        }
    }
}
