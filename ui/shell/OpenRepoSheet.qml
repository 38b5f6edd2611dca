pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// "Open Repo…": a path typed or pasted (a folder anywhere inside a repository will do), or
// one chosen with Browse…. A folder that is no repository is named here, before any tab opens.
SheetPopup {
    id: root
    objectName: "openRepoSheet"

    required property Workspace workspace
    property string problem

    function tryOpen() {
        problem = ""
        pathCheck.check(pathField.text)
    }

    RepoPathCheck {
        id: pathCheck
        onChecked: (folder, problem) => {
            root.problem = problem
            if (problem !== "")
                return
            root.workspace.openRepo(RepoPathInput.fileUrl(folder))
            root.close()
        }
    }

    width: 560
    padding: 20
    onAboutToShow: {
        problem = ""
        pathField.text = ""
    }
    onClosed: pathCheck.cancel()
    onOpened: pathField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            text: qsTr("Open a git repository")
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            TextField {
                id: pathField
                objectName: "repoPathField"
                Accessible.name: qsTr("Repository path")
                Layout.fillWidth: true
                placeholderText: "~/src/my-project"
                font.family: Theme.monoFamily
                // An answer about the text before would be stale.
                onTextEdited: {
                    root.problem = ""
                    pathCheck.cancel()
                }
                onAccepted: root.tryOpen()
            }
            Button {
                objectName: "browseRepoButton"
                text: qsTr("Browse…")
                onClicked: folderDialog.open()
            }
        }
        Label {
            objectName: "openRepoProblem"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            wrapMode: Text.Wrap
            visible: root.problem !== ""
            text: root.problem
            color: SheetStyle.failure
        }
        Label {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            wrapMode: Text.Wrap
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            text: qsTr("Type or paste a path; a folder inside a repository opens the whole repository.")
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "openRepoCancel"
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            Button {
                objectName: "openRepoOpen"
                text: qsTr("Open")
                highlighted: true
                enabled: pathField.text.trim() !== "" && !pathCheck.checking
                onClicked: root.tryOpen()
            }
        }
    }

    Shortcut {
        enabled: root.opened
        sequences: ["Escape"]
        onActivated: root.close()
    }

    FolderDialog {
        id: folderDialog
        title: qsTr("Pick a git repository.")
        acceptLabel: qsTr("Open")
        onAccepted: {
            pathField.text = PreferencesLogic.localPath(selectedFolder)
            root.tryOpen()
        }
    }
}
