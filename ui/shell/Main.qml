import QtQuick
import QtQuick.Controls
import Tavrick.App
import Tavrick.Ui

ApplicationWindow {
    id: window

    required property Workspace workspace
    readonly property RebaseSession activeSession: workspace.activeSession
    // While a sheet or dialog is up the toolbar's buttons wait, and look it.
    readonly property bool sheetOpen: contentView.sheetOpen || journalSheet.visible
                                      || openRepoSheet.visible || quitDialog.visible
                                      || aboutDialog.visible || updateDialog.visible
                                      || resetButton.asking

    width: 1180
    height: 760
    minimumWidth: 900
    minimumHeight: 600
    visible: true
    title: "Tavrick"
    color: Theme.windowBackground

    menuBar: MenuBar {
        FittedMenu {
            title: qsTr("&File")
            delegate: ShortcutMenuItem {}
            Action {
                text: qsTr("Open Repo…")
                shortcut: StandardKey.Open
                onTriggered: window.workspace.openPicker()
            }
            RecentMenu {
                onOpenRequested: path => window.workspace.openRepo(RepoPathInput.fileUrl(path))
            }
            Action {
                text: qsTr("Close Tab")
                shortcut: StandardKey.Close
                enabled: window.workspace.activeSessionID !== ""
                onTriggered: window.workspace.requestClose(window.workspace.activeSessionID)
            }
            MenuSeparator {}
            Action {
                text: qsTr("&Quit")
                shortcut: StandardKey.Quit
                onTriggered: window.requestQuit()
            }
        }
        FittedMenu {
            title: qsTr("&Edit")
            delegate: ShortcutMenuItem {}
            Action {
                // A focused text field takes Ctrl+Z for itself first, so typing is never undone
                // by a rewrite.
                text: qsTr("Undo Rewrite")
                shortcut: StandardKey.Undo
                enabled: window.activeSession !== null && window.activeSession.canUndoRewrite
                onTriggered: window.activeSession.undoRewrite()
            }
            Action {
                text: qsTr("Rewrite Journal…")
                shortcut: "Ctrl+Shift+J"
                enabled: window.activeSession !== null && window.activeSession.repoPath !== ""
                onTriggered: journalSheet.open()
            }
            MenuSeparator {}
            Action {
                text: qsTr("Preferences…")
                shortcut: "Ctrl+,"
                onTriggered: preferencesWindow.showAndActivate()
            }
        }
        FittedMenu {
            title: qsTr("&Help")
            Action {
                text: qsTr("About Tavrick")
                onTriggered: aboutDialog.open()
            }
            Action {
                text: qsTr("Check for Updates…")
                enabled: updater.canCheckForUpdates
                onTriggered: updateDialog.check()
            }
        }
    }

    // Quitting while a rewrite runs, or a rebase is stopped, asks first with what happens.
    function requestQuit() {
        const message = CloseTexts.quitMessage(workspace)
        if (message === "") {
            Qt.quit()
            return
        }
        quitDialog.message = message
        quitDialog.confirmText = CloseTexts.quitButton(workspace)
        quitDialog.open()
    }
    // Set once the user chose Quit: the quit then closes this window without asking again.
    property bool quitConfirmed: false
    onClosing: (close) => {
        if (quitConfirmed || CloseTexts.quitMessage(workspace) === "")
            return
        close.accepted = false
        requestQuit()
    }
    Dialog {
        id: quitDialog
        objectName: "quitDialog"
        property string message
        property string confirmText
        anchors.centerIn: parent
        modal: true
        title: qsTr("Quit Tavrick?")
        width: Math.min(440, window.width - 40)
        Label {
            objectName: "quitMessage"
            width: quitDialog.availableWidth
            wrapMode: Text.WordWrap
            text: quitDialog.message
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "quitButton"
                text: quitDialog.confirmText
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    quitDialog.close()
                    window.quitConfirmed = true
                    window.workspace.quitWhenIdle()
                }
            }
        }
    }
    Connections {
        target: window.workspace
        function onReadyToQuit() { Qt.quit() }
    }

    // Ctrl+W in the preferences window closes that window; here it closes the active tab.
    Updater { id: updater }
    PreferencesWindow { id: preferencesWindow }
    UpdateDialog {
        id: updateDialog
        updater: updater
    }

    Dialog {
        id: aboutDialog
        anchors.centerIn: parent
        modal: true
        title: qsTr("About Tavrick")
        standardButtons: Dialog.Ok
        Column {
            spacing: 8
            Label {
                text: qsTr("Tavrick %1").arg(Qt.application.version)
                font.pixelSize: Theme.title3Size
                font.weight: Font.DemiBold
            }
            Label {
                width: 360
                wrapMode: Text.WordWrap
                color: Theme.secondary
                text: qsTr("Rewrite the recent history of a git branch, safely: reorder, reword, squash, drop and split commits, with a backup ref before every rebase.")
            }
        }
    }

    header: ToolBar {
        contentHeight: 40
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolButton {
                text: qsTr("Open Repo…")
                icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/folder.svg"
                icon.color: palette.buttonText
                display: AbstractButton.TextBesideIcon
                onClicked: window.workspace.openPicker()
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            ResetButton {
                id: resetButton
                session: window.activeSession
                blocked: window.sheetOpen
            }
            ApplyButton {
                session: window.activeSession
                blocked: window.sheetOpen
                onConfirmRequested: contentView.showConfirm = true
            }
        }
    }

    ContentView {
        id: contentView
        objectName: "contentView"
        anchors.fill: parent
        workspace: window.workspace
    }

    RewriteJournalSheet {
        id: journalSheet
        session: window.activeSession
    }

    OpenRepoSheet {
        id: openRepoSheet
        workspace: window.workspace
    }

    Connections {
        target: window.workspace
        function onFolderPickerRequested() { openRepoSheet.open() }
    }
}
