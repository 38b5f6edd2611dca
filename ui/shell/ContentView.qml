import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// What fills the main window: the tabs when there are two or more repositories, then the
// active repository or the empty state; and the dialogs the workspace raises.
Item {
    id: root

    required property Workspace workspace
    property bool showConfirm: false
    property bool showOutcome: false
    // A sheet or dialog of this view, or of the repository shown, is up.
    readonly property bool sheetOpen: confirmSheet.visible || resultSheet.visible || closeDialog.visible
                                      || views.front.item?.sheetOpen === true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabStrip {
            id: tabStrip
            Layout.fillWidth: true
            visible: root.workspace.sessions.count >= 2
            workspace: root.workspace
        }

        // Two slots take turns: the tab shown stays up while the next one's view builds in the
        // other, and the old view goes a little after the new one is up. Tearing one view down
        // and putting the next up in the same frame held the window far too long.
        Item {
            id: views
            Layout.fillWidth: true
            Layout.fillHeight: true

            property RebaseSession session: root.workspace.activeSession
            property TabViewSlot front: firstSlot
            readonly property TabViewSlot back: front === firstSlot ? secondSlot : firstSlot

            function follow() {
                retire.stop()
                if (front.status !== Loader.Null && front.session === session)
                    back.clear() // back to the tab shown before the next one was up
                else
                    back.load(session)
            }
            function bringForward(slot) {
                if (slot !== back)
                    return
                slot.visible = true
                front.visible = false
                front = slot
                retire.restart()
            }
            onSessionChanged: follow()
            Component.onCompleted: follow()

            TabViewSlot {
                id: firstSlot
                anchors.fill: parent
                onLoaded: views.bringForward(firstSlot)
                onOpenRepoRequested: root.workspace.openPicker()
            }
            TabViewSlot {
                id: secondSlot
                anchors.fill: parent
                onLoaded: views.bringForward(secondSlot)
                onOpenRepoRequested: root.workspace.openPicker()
            }
            // Long enough that the new view's first frame is out before the old one's
            // teardown takes its own.
            Timer {
                id: retire
                interval: 100
                onTriggered: views.back.clear()
            }
            // A closed tab's view goes at once: its session is about to be deleted.
            Connections {
                target: root.workspace.sessions
                function onCountChanged() {
                    for (const slot of [firstSlot, secondSlot]) {
                        if (slot.session && !root.workspace.isOpen(slot.session))
                            slot.clear()
                    }
                }
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.NextChild, "Ctrl+PgDown"]
        enabled: root.workspace.sessions.count >= 2
        onActivated: tabStrip.step(1)
    }
    Shortcut {
        sequences: [StandardKey.PreviousChild, "Ctrl+PgUp"]
        enabled: root.workspace.sessions.count >= 2
        onActivated: tabStrip.step(-1)
    }

    // Apply: confirm, start after the sheet has gone, then report unless a conflict took over.
    onShowConfirmChanged: if (showConfirm && workspace.activeSession) confirmSheet.open()
    RebaseConfirmSheet {
        id: confirmSheet
        session: root.workspace.activeSession
        onCancelled: root.showConfirm = false
        onApplyRequested: {
            root.showConfirm = false
            applyDelay.session = root.workspace.activeSession
            applyDelay.start()
        }
    }
    Timer {
        id: applyDelay
        property RebaseSession session
        interval: 250
        onTriggered: if (session) session.apply()
    }
    Connections {
        target: applyDelay.session
        function onOperationFinished() {
            const session = applyDelay.session
            applyDelay.session = null
            if (session.hasLastOutcome && session.lastOutcomeKind !== "conflicted"
                    && session === root.workspace.activeSession)
                root.showOutcome = true
        }
    }
    onShowOutcomeChanged: if (showOutcome) resultSheet.open()
    RebaseResultSheet {
        id: resultSheet
        session: root.workspace.activeSession
        onDone: root.showOutcome = false
    }

    // A rewrite that ends a conflict stop reports like an apply does.
    Connections {
        target: root.workspace.activeSession
        function onStopEnded() { root.showOutcome = true }
    }

    Dialog {
        id: closeDialog
        objectName: "closeDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Close this repo?")
        visible: root.workspace.pendingClose !== null
        width: Math.min(440, root.width - 40)
        closePolicy: Popup.CloseOnEscape

        Label {
            objectName: "closeMessage"
            width: closeDialog.availableWidth
            wrapMode: Text.WordWrap
            text: CloseTexts.closeMessage(root.workspace.pendingClose)
        }

        footer: DialogButtonBox {
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "discardButton"
                text: CloseTexts.closeButton(root.workspace.pendingClose)
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: root.workspace.confirmPendingClose()
            }
        }
        onRejected: root.workspace.cancelPendingClose()
        onClosed: if (root.workspace.pendingClose) root.workspace.cancelPendingClose()
    }
}
