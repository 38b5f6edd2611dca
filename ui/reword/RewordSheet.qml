pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// A new message for the plan row the session is rewording; shown while it names one.
// Keys: Escape cancels; Ctrl+Return saves from anywhere, plain Return only when the editor
// does not have the focus, because there Return starts a new line.
SheetPopup {
    id: root

    property RebaseSession session
    readonly property string commitID: session ? session.rewordSheetCommitID : ""

    objectName: "rewordSheet"
    visible: commitID !== ""
    width: 620
    height: 520
    padding: 20

    onAboutToShow: sheet.load(commitID)
    onOpened: editor.forceActiveFocus()

    RewordSheetModel {
        id: sheet
        session: root.session
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                symbol: "pencil"
                size: 20
                color: Theme.verbText("reword")
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: qsTr("Reword commit")
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                }
                RowLayout {
                    visible: sheet.hasItem
                    spacing: 6
                    Layout.fillWidth: true

                    Label {
                        text: sheet.shortHash
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: sheet.subject
                        elide: Text.ElideRight
                        color: Theme.secondary
                    }
                }
            }
        }

        SheetDivider {}

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            background: SheetBox {}

            TextArea {
                id: editor
                objectName: "rewordEditor"
                Accessible.name: qsTr("Commit message")
                text: sheet.text
                onTextChanged: sheet.text = text
                font.family: Theme.monoFamily
                font.pixelSize: Theme.bodySize
                padding: 8
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                background: null
            }
        }

        SheetDivider {}

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            RowLayout {
                id: statusRow
                spacing: 6
                readonly property color tone: sheet.status === RewordSheetModel.Changed
                                              ? SheetStyle.success : Theme.secondary
                Icon {
                    symbol: sheet.status === RewordSheetModel.Changed ? "checkmark.circle.fill" : "circle"
                    size: 14
                    color: statusRow.tone
                }
                Label {
                    objectName: "rewordStatus"
                    text: sheet.statusText
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.Medium
                    color: statusRow.tone
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "rewordCancel"
                text: qsTr("Cancel")
                onClicked: sheet.cancel()
            }
            Button {
                objectName: "rewordSave"
                text: qsTr("Save")
                highlighted: true
                enabled: sheet.canSave
                onClicked: sheet.save()
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.opened
        onActivated: sheet.cancel()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.opened && sheet.canSave
        onActivated: sheet.save()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened && sheet.canSave && !editor.activeFocus
        onActivated: sheet.save()
    }
}
