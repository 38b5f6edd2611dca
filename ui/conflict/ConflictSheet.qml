pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// Up while the session's rebase is stopped on a conflict; nothing but the end of that stop
// closes it, so Escape does nothing. Return continues when continuing is possible.
SheetPopup {
    id: root

    property RebaseSession session

    objectName: "conflictSheet"
    visible: session !== null && session.stop.isStopped
    // The commit git stopped on, shown on demand.
    property bool showDiff: false
    width: 720
    height: 520
    padding: 20

    ConflictSheetLogic {
        id: logic
        session: root.session
    }

    // Help texts cannot show on a disabled button, which gets no hover; its wrapper does.
    component HelpButton: Item {
        id: helpButton
        property alias text: button.text
        property alias highlighted: button.highlighted
        property alias buttonEnabled: button.enabled
        property color textColor: Theme.primary
        property string help
        signal clicked()

        implicitWidth: button.implicitWidth
        implicitHeight: button.implicitHeight

        Button {
            id: button
            objectName: helpButton.objectName + "Button"
            anchors.fill: parent
            leftPadding: 12
            rightPadding: 12
            palette.buttonText: enabled ? helpButton.textColor : Theme.tertiary
            onClicked: helpButton.clicked()
        }
        HoverHandler {
            id: hover
        }
        ToolTip.visible: hover.hovered
        ToolTip.delay: 600
        ToolTip.text: help
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: "Resolve conflicts"
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    text: "Git stopped on a commit that doesn't apply cleanly. Resolve the listed files in your editor, mark them resolved, then click Continue."
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                RowLayout {
                    visible: root.session !== null && root.session.stop.stoppedCommit !== ""
                    spacing: 6
                    Label {
                        objectName: "stoppedCommit"
                        Layout.fillWidth: true
                        text: root.session ? "Stopped on " + root.session.stop.stoppedCommit : ""
                        elide: Text.ElideRight
                        font.pixelSize: Theme.calloutSize
                    }
                    ToolButton {
                        objectName: "diffToggle"
                        text: root.showDiff ? "Hide diff" : "Show diff"
                        font.pixelSize: Theme.captionSize
                        padding: 2
                        leftPadding: 6
                        rightPadding: 6
                        onClicked: {
                            if (!root.showDiff)
                                root.session.stop.loadStoppedDiff()
                            root.showDiff = !root.showDiff
                        }
                    }
                }
            }
            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                symbol: "exclamationmark.triangle.fill"
                size: 22
                color: SheetStyle.attention
            }
        }

        SheetBox {
            visible: root.showDiff
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            ScrollView {
                anchors.fill: parent
                anchors.margins: 6
                TextArea {
                    objectName: "stoppedDiff"
                    readOnly: true
                    text: root.session ? root.session.stop.stoppedDiff : ""
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.captionSize
                    background: null
                }
            }
        }

        SheetDivider {}

        RowLayout {
            spacing: 14
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1

                RowLayout {
                    Layout.fillWidth: true
                    SheetHeading {
                        objectName: "filesHeader"
                        text: logic.filesHeader
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    ToolButton {
                        objectName: "markAllButton"
                        text: "Mark all resolved"
                        font.pixelSize: Theme.captionSize
                        padding: 2
                        leftPadding: 6
                        rightPadding: 6
                        visible: fileList.count > 0
                        enabled: logic.canAct
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Mark every edited file without conflict markers as resolved"
                        onClicked: root.session.stop.markAllResolved()
                    }
                    ToolButton {
                        id: refreshButton
                        objectName: "refreshButton"
                        text: "Refresh"
                        font.pixelSize: Theme.captionSize
                        padding: 2
                        leftPadding: 6
                        rightPadding: 6
                        icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/arrow.clockwise.svg"
                        icon.width: 11
                        icon.height: 11
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Read the list of conflicted files again (marks nothing as resolved)"
                        // git is busy with the rebase until the running step ends
                        enabled: logic.canAct
                        onClicked: root.session.stop.refreshConflictedFiles()
                    }
                }
                SheetBox {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    RowLayout {
                        objectName: "allResolved"
                        visible: fileList.count === 0
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 8
                        spacing: 8
                        Icon {
                            symbol: "checkmark.circle.fill"
                            size: 14
                            color: SheetStyle.success
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "All conflicts resolved — ready to continue."
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.calloutSize
                        }
                    }

                    ListView {
                        id: fileList
                        objectName: "fileList"
                        anchors.fill: parent
                        anchors.margins: 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: root.session ? root.session.stop.conflicts : []
                        ScrollBar.vertical: ScrollBar {}

                        component FileAction: ToolButton {
                            property string help
                            font.pixelSize: Theme.captionSize
                            padding: 2
                            leftPadding: 5
                            rightPadding: 5
                            enabled: logic.canAct
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: help
                        }

                        delegate: ColumnLayout {
                            id: fileRow
                            required property var modelData
                            readonly property string path: modelData.path
                            objectName: "fileRow"
                            width: ListView.view.width
                            spacing: 0

                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: 5
                                Layout.bottomMargin: fileRow.modelData.deletion ? 0 : 5
                                spacing: 6

                                Icon {
                                    Layout.leftMargin: 6
                                    symbol: "doc.text"
                                    size: 12
                                    color: Theme.secondary
                                }
                                ElidedSelectableText {
                                    Layout.fillWidth: true
                                    text: fileRow.path
                                    font.family: Theme.monoFamily
                                    font.pixelSize: Theme.bodySize
                                }
                                FileAction {
                                    text: "Open"
                                    help: "Open this file in your editor"
                                    enabled: true
                                    onClicked: logic.openFile(fileRow.path)
                                }
                                FileAction {
                                    text: "Reveal"
                                    help: "Reveal this file in the file manager"
                                    enabled: true
                                    onClicked: logic.revealFile(fileRow.path)
                                }
                                FileAction {
                                    objectName: "markResolved"
                                    visible: !fileRow.modelData.deletion
                                    Layout.rightMargin: 6
                                    text: "Mark resolved"
                                    help: "The file as it is now is the resolution (refused while conflict markers are left)"
                                    onClicked: root.session.stop.markResolved(fileRow.path, "edited")
                                }
                                FileAction {
                                    objectName: "keepFile"
                                    visible: fileRow.modelData.deletion
                                    text: "Keep"
                                    help: "Keep the file as it is in the working tree"
                                    onClicked: root.session.stop.markResolved(fileRow.path, "keep")
                                }
                                FileAction {
                                    objectName: "deleteFile"
                                    visible: fileRow.modelData.deletion
                                    Layout.rightMargin: 6
                                    text: "Delete"
                                    help: "Let the file go"
                                    onClicked: root.session.stop.markResolved(fileRow.path, "delete")
                                }
                            }
                            Label {
                                visible: fileRow.modelData.deletion
                                Layout.leftMargin: 24
                                Layout.bottomMargin: 5
                                text: fileRow.modelData.note
                                font.pixelSize: Theme.captionSize
                                color: Theme.secondary
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1

                SheetHeading {
                    objectName: "remainingHeader"
                    // the same height as the files header with its button
                    Layout.preferredHeight: refreshButton.implicitHeight
                    verticalAlignment: Text.AlignVCenter
                    text: logic.remainingHeader
                }
                // One item for both forms: a layout does not always notice a child that turns
                // visible while the sheet is hidden.
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    SheetBox {
                        objectName: "nothingLeft"
                        visible: remainingList.count === 0
                        anchors.left: parent.left
                        anchors.right: parent.right
                        height: nothingLeftText.implicitHeight + 20

                        ColumnLayout {
                            id: nothingLeftText
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 10
                            spacing: 4
                            Label {
                                text: "Nothing left to apply"
                                font.pixelSize: Theme.calloutSize
                                font.weight: Font.Medium
                                color: Theme.secondary
                            }
                            Label {
                                Layout.fillWidth: true
                                text: "Resolving this commit will finish the rebase."
                                wrapMode: Text.Wrap
                                font.pixelSize: Theme.captionSize
                                color: Theme.tertiary
                            }
                        }
                    }
                    SheetBox {
                        visible: remainingList.count > 0
                        anchors.fill: parent

                        ListView {
                            id: remainingList
                            objectName: "remainingList"
                            anchors.fill: parent
                            anchors.margins: 1
                            topMargin: 5
                            bottomMargin: 5
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: root.session ? root.session.stop.remainingTodo : null
                            ScrollBar.vertical: ScrollBar {}

                            delegate: Item {
                                id: slot
                                required property int index
                                required property string verb
                                required property string shortHash
                                required property string subject

                                width: ListView.view.width
                                height: remainingRow.height

                                DropArea {
                                    anchors.fill: parent
                                    keys: ["tavrick/remaining-commit"]
                                    onEntered: (drag) => remainingList.model.moveRow(drag.source.fromIndex, slot.index)
                                }

                                Rectangle {
                                    id: remainingRow
                                    objectName: "remainingRow"
                                    readonly property int fromIndex: slot.index
                                    width: slot.width
                                    height: rowContent.implicitHeight + 6
                                    color: grip.active ? Theme.controlBackground : "transparent"
                                    radius: 4

                                    Drag.active: grip.active
                                    Drag.source: remainingRow
                                    Drag.hotSpot.y: height / 2
                                    Drag.keys: ["tavrick/remaining-commit"]

                                    states: State {
                                        when: grip.active
                                        ParentChange {
                                            target: remainingRow
                                            parent: remainingList
                                        }
                                    }

                                    RowLayout {
                                        id: rowContent
                                        anchors.fill: parent
                                        anchors.leftMargin: 8
                                        anchors.rightMargin: 8
                                        spacing: 8

                                        Item {
                                            objectName: "remainingGrip"
                                            implicitWidth: 12
                                            implicitHeight: 18
                                            Icon {
                                                anchors.centerIn: parent
                                                symbol: "line.3.horizontal"
                                                size: 11
                                                color: Theme.tertiary
                                            }
                                            DragHandler {
                                                id: grip
                                                target: remainingRow
                                                xAxis.enabled: false
                                                cursorShape: Qt.ClosedHandCursor
                                                // the list would take the gesture over as a flick
                                                grabPermissions: PointerHandler.CanTakeOverFromAnything
                                            }
                                            HoverHandler {
                                                cursorShape: Qt.OpenHandCursor
                                            }
                                        }
                                        Rectangle {
                                            implicitWidth: chip.implicitWidth + 12
                                            implicitHeight: chip.implicitHeight + 2
                                            radius: height / 2
                                            color: Theme.verbColor(slot.verb)
                                            Row {
                                                id: chip
                                                anchors.centerIn: parent
                                                spacing: 4
                                                Label {
                                                    text: Theme.verbGlyphs[slot.verb]
                                                    font.family: Theme.monoFamily
                                                    font.pixelSize: Theme.captionSize
                                                    font.bold: true
                                                    color: "white"
                                                }
                                                Label {
                                                    text: slot.verb
                                                    font.family: Theme.monoFamily
                                                    font.pixelSize: Theme.captionSize
                                                    color: "white"
                                                }
                                            }
                                        }
                                        Label {
                                            Layout.preferredWidth: 56
                                            text: slot.shortHash
                                            font.family: Theme.monoFamily
                                            font.pixelSize: Theme.captionSize
                                            color: Theme.secondary
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: slot.subject
                                            elide: Text.ElideRight
                                            font.pixelSize: Theme.calloutSize
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Label {
            objectName: "sheetError"
            Layout.fillWidth: true
            visible: text !== ""
            text: logic.openError !== "" ? logic.openError
                                         : (root.session ? root.session.stop.resolveError : "")
            wrapMode: Text.Wrap
            font.pixelSize: Theme.calloutSize
            color: SheetStyle.failure
        }

        SheetDivider {}

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            BusyIndicator {
                visible: logic.status === ConflictSheetLogic.Working
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Icon {
                visible: logic.status !== ConflictSheetLogic.Working
                symbol: logic.status === ConflictSheetLogic.Unresolved ? "exclamationmark.circle.fill"
                                                                       : "checkmark.circle.fill"
                size: 14
                color: statusText.color
            }
            Label {
                id: statusText
                objectName: "conflictStatus"
                text: logic.statusText
                font.pixelSize: Theme.calloutSize
                font.weight: logic.status === ConflictSheetLogic.Working ? Font.Normal : Font.Medium
                color: logic.status === ConflictSheetLogic.Working ? Theme.secondary
                     : logic.status === ConflictSheetLogic.Unresolved ? SheetStyle.warning
                     : SheetStyle.success
            }
            Item {
                Layout.fillWidth: true
            }
            HelpButton {
                objectName: "abort"
                text: "Abort"
                textColor: SheetStyle.failure
                buttonEnabled: logic.canAct
                help: "Abort the rebase and restore the pre-Apply state from the backup ref"
                onClicked: root.session.stop.abortConflictedRebase()
            }
            HelpButton {
                objectName: "skip"
                text: "Skip commit"
                buttonEnabled: logic.canAct
                help: "Drop the conflicting commit and continue with the rest of the plan"
                onClicked: root.session.stop.skipConflictedCommit()
            }
            HelpButton {
                objectName: "continue"
                text: "Continue"
                highlighted: true
                buttonEnabled: logic.canContinue
                help: logic.continueHelp
                onClicked: root.session.stop.continueAfterConflict()
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened && logic.canContinue
        onActivated: root.session.stop.continueAfterConflict()
    }
}
