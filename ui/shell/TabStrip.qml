import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// The open repositories as tabs, and a button to open another.
Rectangle {
    id: root
    property Workspace workspace
    readonly property int barHeight: 42
    readonly property int tabVerticalInset: 7

    implicitHeight: barHeight
    color: Theme.windowBackground

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: tabRow.width + 16
            contentHeight: height
            clip: true
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            Row {
                id: tabRow
                x: 8
                height: scroller.height
                spacing: 4
                Repeater {
                    model: root.workspace ? root.workspace.sessions : null
                    delegate: TabButtonView {
                        required property RebaseSession session
                        tabSession: session
                        workspace: root.workspace
                        height: tabRow.height
                        verticalInset: root.tabVerticalInset
                    }
                }
            }
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: root.barHeight - 12
            color: Theme.separator
        }
        ToolButton {
            objectName: "addTabButton"
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            flat: true
            icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/plus.svg"
            icon.color: Theme.secondary
            icon.width: 12
            icon.height: 12
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Open another repo (Ctrl+O)"
            onClicked: root.workspace.openPicker()
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }
}
