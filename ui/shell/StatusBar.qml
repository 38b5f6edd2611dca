import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// The session's status line, progress while a rebase runs or the history loads, and the base
// of the plan.
Rectangle {
    id: root
    property RebaseSession session
    implicitHeight: row.implicitHeight + 12
    color: Theme.windowBackground

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 6
        anchors.bottomMargin: 6

        BusyIndicator {
            objectName: "statusBusy"
            visible: root.session !== null && (root.session.isApplying || root.session.isLoading)
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        }
        Label {
            objectName: "statusText"
            Layout.fillWidth: true
            elide: Text.ElideRight
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            text: !root.session ? "" : root.session.isApplying
                ? (root.session.isCancelling ? qsTr("Cancelling — rolling back…") : qsTr("Applying rebase…"))
                : root.session.isLoading ? qsTr("Loading history…") : root.session.status
        }
        Button {
            objectName: "cancelApplyButton"
            visible: root.session !== null && root.session.isApplying
            enabled: visible && !root.session.isCancelling
            text: qsTr("Cancel")
            flat: true
            font.pixelSize: Theme.captionSize
            topPadding: 1
            bottomPadding: 1
            leftPadding: 8
            rightPadding: 8
            Accessible.name: qsTr("Cancel the running rebase")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Stop git and put the branch back as it was before Apply")
            onClicked: root.session.cancelOperation()
        }
        Button {
            objectName: "statusUndoButton"
            visible: root.session !== null && root.session.canUndoRewrite
            text: qsTr("Undo")
            flat: true
            font.pixelSize: Theme.captionSize
            topPadding: 1
            bottomPadding: 1
            leftPadding: 8
            rightPadding: 8
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: root.session ? qsTr("Undo the last rewrite (%1)").arg(root.session.journal.undoableSummary) : ""
            onClicked: root.session.undoRewrite()
        }
        Label {
            objectName: "baseText"
            visible: root.session !== null && root.session.baseHash !== ""
            text: root.session ? qsTr("Base: %1").arg(root.session.baseHash.substring(0, 7)) : ""
            font.pixelSize: Theme.captionSize
            font.family: Theme.monoFamily
            color: Theme.tertiary
        }
    }
}
