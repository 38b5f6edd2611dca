pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// The repository's rewrites, newest first, each with its backup: restore one, or delete a
// backup that is no longer wanted. Escape closes it.
SheetPopup {
    id: root

    property RebaseSession session
    readonly property RewriteJournalModel journal: session ? session.journal : null
    readonly property Dialog deleteConfirmation: confirmDelete

    objectName: "journalSheet"
    width: Math.min(720, parent ? parent.width - 48 : 720)
    height: Math.min(520, parent ? parent.height - 48 : 520)
    padding: 20

    onAboutToShow: {
        if (journal) {
            journal.clearMessage()
            journal.refresh()
        }
        list.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: qsTr("Rewrite Journal")
                font.pixelSize: Theme.title3Size
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Every rewrite Tavrick made in %1, newest first. Restore puts the branch back where it was before that rewrite; where it is now is saved as a backup first, so a restore can be undone too.")
                          .arg(root.session ? root.session.repoName : "")
                wrapMode: Text.Wrap
                color: Theme.secondary
            }
        }

        SheetDivider {}

        ListView {
            id: list
            objectName: "journalList"
            Accessible.name: qsTr("Rewrites")
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.journal
            spacing: 2
            keyNavigationEnabled: true
            currentIndex: count > 0 ? 0 : -1
            ScrollBar.vertical: ScrollBar {}
            Keys.onDeletePressed: if (currentIndex >= 0) confirmDelete.ask(currentIndex)

            delegate: Rectangle {
                id: entry
                required property int index
                required property string backupRef
                required property string backupCommit
                required property string whenText
                required property string branchName
                required property string summary
                required property string afterCommit
                required property bool isUndoable
                required property string movedBranches
                required property string problem
                required property bool isUnfinished

                Accessible.role: Accessible.ListItem
                Accessible.name: entryText.text
                Accessible.description: [unfinishedText.visible ? unfinishedText.text : "", entry.problem]
                                        .filter(part => part !== "").join(" ")

                width: ListView.view.width
                implicitHeight: entryRow.implicitHeight + 14
                radius: 6
                color: ListView.isCurrentItem ? SheetStyle.refBox : "transparent"
                border.color: Theme.accentText
                border.width: ListView.isCurrentItem && list.activeFocus ? 1 : 0

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        list.currentIndex = entry.index
                        list.forceActiveFocus()
                    }
                }

                RowLayout {
                    id: entryRow
                    anchors.fill: parent
                    anchors.margins: 7
                    anchors.leftMargin: 10
                    spacing: 10

                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            id: entryText
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: (entry.whenText || qsTr("Unknown time")) + "  ·  "
                                  + (entry.branchName || qsTr("unknown branch")) + "  ·  "
                                  + (entry.isUnfinished ? qsTr("planned: %1").arg(entry.summary || qsTr("no summary"))
                                                        : entry.summary || qsTr("no summary"))
                                  + (entry.movedBranches ? qsTr("  ·  moved %1 along").arg(entry.movedBranches) : "")
                        }
                        Label {
                            id: unfinishedText
                            objectName: "entryUnfinished"
                            Layout.fillWidth: true
                            visible: entry.isUnfinished
                            wrapMode: Text.Wrap
                            color: Theme.secondary
                            text: qsTr("Not a rewrite: this Apply did not finish. The backup holds the branch as it was before it.")
                        }
                        Label {
                            objectName: "entryProblem"
                            Layout.fillWidth: true
                            visible: entry.problem !== ""
                            wrapMode: Text.Wrap
                            color: SheetStyle.failure
                            text: entry.problem
                        }
                        Label {
                            Layout.fillWidth: true
                            elide: Text.ElideMiddle
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                            text: entry.backupRef + "  " + entry.backupCommit
                                  + (entry.afterCommit ? "  →  " + entry.afterCommit : "")
                                  + (entry.isUndoable ? qsTr("  (current)") : "")
                        }
                    }
                    Button {
                        objectName: "restoreButton"
                        text: qsTr("Restore")
                        enabled: root.journal !== null && !root.journal.isBusy
                                 && root.session !== null && !root.session.isApplying
                                 && !root.session.stop.isStopped
                                 && entry.problem === "" && entry.branchName !== ""
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: entry.branchName
                                      ? qsTr("Move %2 back to %1").arg(entry.backupCommit).arg(entry.branchName)
                                      : qsTr("This backup does not say which branch it was taken from")
                        onClicked: root.journal.restore(entry.index)
                    }
                    ToolButton {
                        objectName: "deleteButton"
                        icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/xmark.svg"
                        icon.color: palette.buttonText
                        icon.width: 11
                        icon.height: 11
                        enabled: root.journal !== null && !root.journal.isBusy
                        Accessible.name: qsTr("Delete backup")
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("Delete this backup ref")
                        onClicked: confirmDelete.ask(entry.index)
                    }
                }
            }

            Label {
                objectName: "journalEmpty"
                anchors.centerIn: parent
                visible: list.count === 0 && root.journal !== null && root.journal.isLoaded
                text: qsTr("No rewrites yet. Every Apply adds one.")
                color: Theme.secondary
            }
        }

        Label {
            objectName: "journalMessage"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.journal ? root.journal.message : ""
            wrapMode: Text.Wrap
            color: root.journal && root.journal.messageIsRefusal ? SheetStyle.failure
                                                                 : Theme.secondary
        }

        RowLayout {
            Layout.fillWidth: true
            BusyIndicator {
                running: root.journal !== null && root.journal.isBusy
                implicitWidth: 18
                implicitHeight: 18
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "journalDoneButton"
                text: qsTr("Done")
                highlighted: true
                onClicked: root.close()
            }
        }
    }

    Dialog {
        id: confirmDelete
        property int row: -1
        function ask(index) {
            row = index
            open()
        }
        objectName: "confirmDeleteDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Delete this backup?")
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label {
            text: qsTr("The commits it keeps become unreachable and git may discard them later.")
            wrapMode: Text.Wrap
            width: 320
        }
        onAccepted: root.journal.remove(row)
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.opened && !confirmDelete.opened
        onActivated: root.close()
    }
}
