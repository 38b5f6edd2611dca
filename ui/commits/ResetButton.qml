import QtQuick
import QtQuick.Controls
import Tavrick.App

// Discards every plan edit after asking.
Button {
    id: root
    property RebaseSession session
    readonly property bool hasActiveSession: session !== null
    readonly property bool ready: hasActiveSession && session.hasChanges && !session.isApplying
    // A sheet over the window has the user's attention.
    property bool blocked: false
    readonly property bool asking: confirmDialog.visible

    objectName: "resetButton"
    enabled: ready && !blocked
    text: qsTr("Reset")
    icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/arrow.uturn.backward.svg"
    // The icons are black drawings: without a colour they stay black in Dark.
    icon.color: palette.buttonText
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: helpText
    readonly property string helpText: ready ? qsTr("Discard pending plan edits")
                                               : hasActiveSession ? qsTr("Nothing to reset") : qsTr("Open a repo first")
    onClicked: confirmDialog.open()

    Dialog {
        id: confirmDialog
        objectName: "resetDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Discard plan edits?")
        width: 420
        Label {
            width: confirmDialog.availableWidth
            wrapMode: Text.WordWrap
            text: qsTr("Verb changes, reordering, configured splits, and reword messages will all be cleared. The repo's history won't be touched.")
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "discardButton"
                text: qsTr("Discard")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    confirmDialog.close()
                    root.session.resetPlan()
                }
            }
        }
    }
}
