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
                                      || repositoryLoader.item?.sheetOpen === true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabStrip {
            id: tabStrip
            Layout.fillWidth: true
            visible: root.workspace.sessions.count >= 2
            workspace: root.workspace
        }

        Loader {
            id: repositoryLoader
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Keyed by the session, so another tab builds its view afresh.
            property RebaseSession session: root.workspace.activeSession
            // Built across frames: a new tab never holds the window for a whole view's worth.
            asynchronous: true
            sourceComponent: session ? repositoryComponent : emptyComponent
            onSessionChanged: {
                sourceComponent = undefined
                sourceComponent = session ? repositoryComponent : emptyComponent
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

    Component {
        id: repositoryComponent
        RepositoryView {
            session: repositoryLoader.session
            onOpenRepoRequested: root.workspace.openPicker()
        }
    }

    Component {
        id: emptyComponent
        EmptyState {
            onOpenRequested: root.workspace.openPicker()
        }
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
