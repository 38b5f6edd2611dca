pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// How the last apply ended: the backup ref with a ready-made restore command, and git's log.
// Return (or Escape) closes it; it closes itself before it says so.
SheetPopup {
    id: root

    property RebaseSession session
    property bool showFullLog: false
    readonly property string kind: session ? session.lastOutcomeKind : ""
    readonly property string log: session ? session.lastOutcomeLog : ""
    readonly property string backupRef: session ? session.lastOutcomeBackupRef : ""
    readonly property var differences: session ? session.lastOutcomeDifferences : []
    readonly property var droppedAsEmpty: session ? session.lastOutcomeDroppedAsEmpty : []
    readonly property bool succeeded: ResultTexts.succeeded(kind)
    readonly property bool asPlanned: succeeded && differences.length === 0
    signal done()

    function finish() {
        close()
        done()
    }

    objectName: "resultSheet"
    width: 520
    // As tall as what it says: a sheet with no backup and a folded log has no room to leave.
    height: Math.min(600, implicitHeight)
    padding: 24

    // A refused apply's reason is all there is to read: it starts unfolded.
    onAboutToShow: showFullLog = kind === "refused"

    ColumnLayout {
        anchors.fill: parent
        spacing: 18

        RowLayout {
            spacing: 14
            Layout.fillWidth: true

            Item {
                implicitWidth: 40
                implicitHeight: 40
                Icon {
                    anchors.centerIn: parent
                    symbol: root.asPlanned ? "checkmark.seal.fill" : "exclamationmark.triangle.fill"
                    size: 32
                    color: root.asPlanned ? SheetStyle.success : SheetStyle.failure
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    objectName: "resultTitle"
                    text: ResultTexts.title(root.kind, root.differences)
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    text: ResultTexts.explanation(root.kind, root.differences)
                    wrapMode: Text.Wrap
                    color: Theme.secondary
                }
                Label {
                    objectName: "resultDropped"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: ResultTexts.droppedText(root.droppedAsEmpty)
                    wrapMode: Text.Wrap
                    color: Theme.secondary
                }
            }
        }

        // An apply refused before anything was touched took no backup.
        SheetDivider {
            visible: root.backupRef !== ""
        }

        ColumnLayout {
            visible: root.backupRef !== ""
            spacing: 6
            Layout.fillWidth: true

            SheetHeading {
                text: qsTr("Backup ref")
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: refRow.implicitHeight + 14
                radius: 7
                color: SheetStyle.refBox

                RowLayout {
                    id: refRow
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    anchors.topMargin: 7
                    anchors.bottomMargin: 7
                    spacing: 8

                    ElidedSelectableText {
                        objectName: "resultRef"
                        Layout.fillWidth: true
                        text: root.backupRef
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.calloutSize
                    }
                    ToolButton {
                        objectName: "copyRefButton"
                        padding: 2
                        icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/doc.on.doc.svg"
                        icon.width: 12
                        icon.height: 12
                        icon.color: Theme.secondary
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("Copy backup ref")
                        Accessible.name: ToolTip.text
                        onClicked: Clipboard.setText(root.backupRef)
                    }
                }
            }
            TextEdit {
                objectName: "restoreHint"
                Layout.fillWidth: true
                textFormat: TextEdit.RichText
                text: ResultTexts.restoreHintHtml(root.backupRef)
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                font.pixelSize: Theme.captionSize
                color: Theme.tertiary
                selectionColor: Theme.accent
            }
        }

        SheetDivider {
            visible: root.log !== ""
        }

        ColumnLayout {
            visible: root.log !== ""
            spacing: 6
            Layout.fillWidth: true

            RowLayout {
                Layout.fillWidth: true

                AbstractButton {
                    id: detailsToggle
                    objectName: "detailsToggle"
                    onClicked: root.showFullLog = !root.showFullLog
                    Accessible.name: qsTr("Details")
                    contentItem: RowLayout {
                        spacing: 4
                        Icon {
                            symbol: root.showFullLog ? "chevron.down" : "chevron.right"
                            size: 10
                            color: Theme.secondary
                        }
                        SheetHeading {
                            text: qsTr("Details")
                        }
                    }
                    background: Rectangle {
                        radius: 3
                        color: "transparent"
                        border.color: Theme.accentText
                        border.width: detailsToggle.visualFocus ? 1 : 0
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                ToolButton {
                    objectName: "copyFullLogButton"
                    visible: root.showFullLog
                    text: qsTr("Copy")
                    font.pixelSize: Theme.captionSize
                    padding: 2
                    leftPadding: 6
                    rightPadding: 6
                    icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/doc.on.doc.svg"
                    icon.color: palette.buttonText
                    icon.width: 11
                    icon.height: 11
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Copy full log to clipboard")
                    onClicked: Clipboard.setText(root.log)
                }
            }
            ScrollView {
                id: logView
                visible: root.showFullLog
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(220, logText.implicitHeight)
                // The log wraps at the view's width; taken from the text's own width, that
                // width would go round in a loop.
                contentWidth: availableWidth
                ScrollBar.vertical.policy: logText.implicitHeight > height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                background: SheetBox {}

                TextArea {
                    id: logText
                    objectName: "logText"
                    text: root.log
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.captionSize
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 8
                    bottomPadding: 8
                    background: null
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            Button {
                objectName: "copyLogButton"
                visible: root.log !== "" && !root.showFullLog
                text: qsTr("Copy log")
                icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/doc.on.doc.svg"
                icon.color: palette.buttonText
                icon.width: 13
                icon.height: 13
                onClicked: Clipboard.setText(root.log)
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "undoButton"
                // Only while the branch is still where this rewrite left it.
                visible: root.succeeded && root.session !== null && root.session.canUndoRewrite
                         && root.session.journal.undoableBackupRef === root.backupRef
                text: qsTr("Undo")
                icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/arrow.uturn.backward.svg"
                icon.color: palette.buttonText
                icon.width: 13
                icon.height: 13
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Put the branch back where it was before this rewrite")
                onClicked: {
                    root.session.undoRewrite()
                    root.finish()
                }
            }
            Button {
                objectName: "doneButton"
                text: qsTr("Done")
                highlighted: true
                padding: 8
                leftPadding: 18
                rightPadding: 18
                onClicked: root.finish()
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter", "Escape"]
        enabled: root.opened
        onActivated: root.finish()
    }
}
