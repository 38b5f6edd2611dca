import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// One tab: the repository's name and branch; a close button while active or hovered.
Item {
    id: root
    property RebaseSession tabSession
    property Workspace workspace
    property int verticalInset: 7
    readonly property bool active: workspace !== null && tabSession !== null
                                   && workspace.activeSessionID === tabSession.id
    readonly property bool hovering: hover.hovered
    readonly property bool showsClose: active || hovering

    objectName: "tab_" + (tabSession ? tabSession.repoName : "")
    implicitWidth: label.implicitWidth + 20

    HoverHandler { id: hover }

    Rectangle {
        id: background
        anchors.fill: parent
        anchors.topMargin: root.verticalInset
        anchors.bottomMargin: root.verticalInset
        radius: 7
        color: root.active ? Theme.controlBackground
                           : root.hovering ? Qt.alpha(Theme.primary, 0.05) : "transparent"
        border.width: root.active ? 1 : 0
        border.color: Qt.alpha(Theme.primary, 0.12)

        TapHandler {
            onTapped: root.workspace.activeSessionID = root.tabSession.id
        }
        Accessible.role: Accessible.PageTab
        Accessible.name: root.tabSession ? [root.tabSession.repoName, root.tabSession.branch]
                                           .filter(part => part !== "").join(", ") : ""
        Accessible.selectable: true
        Accessible.selected: root.active

        RowLayout {
            id: label
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 6
            Label {
                text: root.tabSession ? root.tabSession.repoName : ""
                font.pixelSize: 12
                font.weight: root.active ? Font.DemiBold : Font.Normal
                color: root.active ? Theme.primary : Theme.secondary
            }
            Label {
                visible: text !== ""
                text: root.tabSession ? root.tabSession.branch : ""
                font.pixelSize: 10
                font.family: Theme.monoFamily
                color: Theme.tertiary
            }
            Item {
                implicitWidth: 16
                implicitHeight: 16
            }
        }

        AbstractButton {
            id: closeButton
            objectName: "closeTabButton"
            visible: root.showsClose
            anchors.right: parent.right
            anchors.rightMargin: 9
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Close tab")
            Accessible.name: qsTr("Close %1").arg(root.tabSession ? root.tabSession.repoName : "")
            background: Rectangle {
                radius: 8
                color: root.hovering ? Qt.alpha(Theme.secondary, 0.18) : "transparent"
            }
            contentItem: Icon {
                symbol: "xmark"
                size: 9
                color: Theme.secondary
            }
            onClicked: root.workspace.requestClose(root.tabSession.id)
        }
    }
}
