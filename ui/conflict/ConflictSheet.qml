pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// Up while the session's rebase is stopped on a conflict; nothing but the end of that stop
// closes it, so Escape does nothing. Return continues when continuing is possible. The
// selected file is resolved in the pane beside the list.
SheetPopup {
    id: root

    property RebaseSession session

    objectName: "conflictSheet"
    visible: session !== null && session.stop.isStopped
    // The commit git stopped on, shown on demand.
    property bool showDiff: false
    // The file the resolver shows; the first one until the user picks another.
    property string selectedPath: ""
    readonly property var files: session ? session.stop.conflicts : []
    width: parent ? Math.min(1240, parent.width - 32) : 1100
    height: parent ? Math.min(860, parent.height - 32) : 760
    padding: 18

    ConflictSheetLogic {
        id: logic
        session: root.session
    }

    // A resolved file leaves the list: the resolver moves on to the next one.
    onFilesChanged: {
        for (let i = 0; i < files.length; ++i) {
            if (files[i].path === selectedPath)
                return
        }
        selectedPath = files.length > 0 ? files[0].path : ""
    }
    onOpened: resolverPane.focusList()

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
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: helpButton.help
            onClicked: helpButton.clicked()
        }
        HoverHandler {
            id: hover
        }
        ToolTip.visible: hover.hovered
        ToolTip.delay: 600
        ToolTip.text: help
    }

    component SmallAction: ToolButton {
        property string help
        font.pixelSize: Theme.captionSize
        padding: 2
        leftPadding: 5
        rightPadding: 5
        focusPolicy: Qt.NoFocus
        enabled: logic.canAct
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: qsTr("Resolve conflicts")
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Git stopped on a commit that doesn't apply cleanly. Pick a side for each conflict below (or open the file in your editor), then click Continue.")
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
                        text: root.session ? qsTr("Stopped on %1").arg(root.session.stop.stoppedCommit) : ""
                        elide: Text.ElideRight
                        font.pixelSize: Theme.calloutSize
                        textFormat: Text.PlainText
                    }
                    ToolButton {
                        objectName: "diffToggle"
                        text: root.showDiff ? qsTr("Hide diff") : qsTr("Show diff")
                        font.pixelSize: Theme.captionSize
                        padding: 2
                        leftPadding: 6
                        rightPadding: 6
                        focusPolicy: Qt.NoFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: text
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
            Layout.preferredHeight: 170

            Label {
                anchors.centerIn: parent
                visible: root.session !== null && root.session.stop.isLoadingDiff
                text: qsTr("Loading the diff…")
                color: Theme.secondary
                font.pixelSize: Theme.captionSize
            }
            ListView {
                id: stoppedDiff
                objectName: "stoppedDiff"
                // The diff's text, as the tests and the eye read it.
                readonly property string text: diffLines.text
                anchors.fill: parent
                anchors.margins: 6
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: DiffLineModel {
                    id: diffLines
                    text: root.session ? root.session.stop.stoppedDiff : ""
                }
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Diff of the commit git stopped on")
                ScrollBar.vertical: ScrollBar {}
                delegate: Text {
                    id: diffRow
                    required property string lineText
                    required property int lineKind
                    width: ListView.view.width
                    text: lineText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.captionSize
                    color: diffColor.color
                    DiffLineColor {
                        id: diffColor
                        kind: diffRow.lineKind
                    }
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
                Layout.fillHeight: true
                Layout.preferredWidth: 330
                Layout.maximumWidth: 330

                RowLayout {
                    Layout.fillWidth: true
                    SheetHeading {
                        objectName: "filesHeader"
                        text: logic.filesHeader
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    SmallAction {
                        objectName: "markAllButton"
                        text: qsTr("Mark all")
                        visible: fileList.count > 0
                        help: qsTr("Mark every edited file without conflict markers as resolved")
                        onClicked: root.session.stop.markAllResolved()
                    }
                    SmallAction {
                        id: refreshButton
                        objectName: "refreshButton"
                        text: qsTr("Refresh")
                        icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/arrow.clockwise.svg"
                        icon.width: 11
                        icon.height: 11
                        help: qsTr("Read the list of conflicted files again (marks nothing as resolved)")
                        onClicked: root.session.stop.refreshConflictedFiles()
                    }
                }
                SheetBox {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 3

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
                            text: qsTr("All conflicts resolved — ready to continue.")
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.calloutSize
                        }
                    }

                    ListView {
                        id: fileList
                        objectName: "fileList"
                        anchors.fill: parent
                        anchors.margins: 6
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: root.files
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("Conflicted files")
                        ScrollBar.vertical: ScrollBar {}

                        delegate: Rectangle {
                            id: fileRow
                            required property var modelData
                            readonly property string path: modelData.path
                            readonly property bool selected: path === root.selectedPath
                            objectName: "fileRow"
                            width: ListView.view.width
                            implicitHeight: fileColumn.implicitHeight + 8
                            radius: 4
                            color: selected ? Theme.accent : "transparent"
                            Accessible.role: Accessible.ListItem
                            Accessible.name: modelData.displayPath
                            Accessible.selected: selected

                            TapHandler {
                                onTapped: {
                                    root.selectedPath = fileRow.path
                                    resolverPane.focusList()
                                }
                            }

                            ColumnLayout {
                                id: fileColumn
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: 6
                                anchors.rightMargin: 4
                                spacing: 2

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Icon {
                                        symbol: "doc.text"
                                        size: 12
                                        color: fileRow.selected ? Theme.textOnAccent : Theme.secondary
                                    }
                                    Label {
                                        objectName: "fileName"
                                        Layout.fillWidth: true
                                        text: fileRow.modelData.displayPath
                                        textFormat: Text.PlainText
                                        elide: Text.ElideMiddle
                                        font.family: Theme.monoFamily
                                        font.pixelSize: Theme.calloutSize
                                        color: fileRow.selected ? Theme.textOnAccent : Theme.primary
                                        HoverHandler {
                                            id: nameHover
                                        }
                                        ToolTip.visible: nameHover.hovered
                                        ToolTip.delay: 600
                                        ToolTip.text: fileRow.modelData.displayPath
                                    }
                                }
                                Label {
                                    visible: fileRow.modelData.deletion
                                    Layout.leftMargin: 18
                                    text: fileRow.modelData.note
                                    font.pixelSize: Theme.captionSize
                                    color: fileRow.selected ? Theme.textOnAccent : Theme.secondary
                                }
                                RowLayout {
                                    Layout.leftMargin: 12
                                    spacing: 0
                                    SmallAction {
                                        text: qsTr("Open")
                                        help: qsTr("Open this file in your editor")
                                        enabled: true
                                        palette.buttonText: fileRow.selected ? Theme.textOnAccent : Theme.primary
                                        onClicked: logic.openFile(fileRow.path)
                                    }
                                    SmallAction {
                                        text: qsTr("Reveal")
                                        help: qsTr("Show this file in the file manager")
                                        enabled: true
                                        palette.buttonText: fileRow.selected ? Theme.textOnAccent : Theme.primary
                                        onClicked: logic.revealFile(fileRow.path)
                                    }
                                    SmallAction {
                                        objectName: "markResolved"
                                        visible: !fileRow.modelData.deletion
                                        text: qsTr("Mark resolved")
                                        help: qsTr("The file as it is now is the resolution (refused while conflict markers are left)")
                                        palette.buttonText: fileRow.selected ? Theme.textOnAccent : Theme.primary
                                        onClicked: root.session.stop.markResolved(fileRow.path, "edited")
                                    }
                                    SmallAction {
                                        objectName: "keepFile"
                                        visible: fileRow.modelData.deletion
                                        text: qsTr("Keep")
                                        help: qsTr("Keep the file as it is in the working tree")
                                        palette.buttonText: fileRow.selected ? Theme.textOnAccent : Theme.primary
                                        onClicked: root.session.stop.markResolved(fileRow.path, "keep")
                                    }
                                    SmallAction {
                                        objectName: "deleteFile"
                                        visible: fileRow.modelData.deletion
                                        text: qsTr("Delete")
                                        help: qsTr("Let the file go")
                                        palette.buttonText: fileRow.selected ? Theme.textOnAccent : Theme.primary
                                        onClicked: root.session.stop.markResolved(fileRow.path, "delete")
                                    }
                                }
                            }
                        }
                    }
                }

                SheetHeading {
                    objectName: "remainingHeader"
                    Layout.topMargin: 4
                    text: logic.remainingHeader
                }
                // One item for both forms: a layout does not always notice a child that turns
                // visible while the sheet is hidden.
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 2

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
                                text: qsTr("Nothing left to apply")
                                font.pixelSize: Theme.calloutSize
                                font.weight: Font.Medium
                                color: Theme.secondary
                            }
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("Resolving this commit will finish the rebase.")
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

            ConflictResolverPane {
                id: resolverPane
                Layout.fillWidth: true
                Layout.fillHeight: true
                session: root.session
                path: root.selectedPath
                displayPath: {
                    for (let i = 0; i < root.files.length; ++i) {
                        if (root.files[i].path === root.selectedPath)
                            return root.files[i].displayPath
                    }
                    return ""
                }
            }
        }

        Label {
            id: sheetError
            objectName: "sheetError"
            Layout.fillWidth: true
            visible: text !== ""
            text: logic.openError !== "" ? logic.openError
                                         : (root.session ? root.session.stop.resolveError : "")
            wrapMode: Text.Wrap
            font.pixelSize: Theme.calloutSize
            color: SheetStyle.failure
        }
        Label {
            objectName: "sheetNotice"
            Layout.fillWidth: true
            visible: text !== "" && sheetError.text === ""
            text: logic.notice
            wrapMode: Text.Wrap
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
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
                text: qsTr("Abort")
                textColor: SheetStyle.failure
                buttonEnabled: logic.canAct
                help: qsTr("Abort the rebase and restore the pre-Apply state from the backup ref")
                onClicked: root.session.stop.abortConflictedRebase()
            }
            HelpButton {
                objectName: "skip"
                text: qsTr("Skip commit")
                buttonEnabled: logic.canAct
                help: qsTr("Drop the conflicting commit and continue with the rest of the plan")
                onClicked: root.session.stop.skipConflictedCommit()
            }
            HelpButton {
                objectName: "continue"
                text: qsTr("Continue")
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
    // The window's menu shortcuts do not reach past a modal sheet; quitting must still work.
    Shortcut {
        sequences: [StandardKey.Quit]
        enabled: root.opened
        onActivated: {
            const window = root.contentItem.Window.window
            if (window && typeof window.requestQuit === "function")
                window.requestQuit()
            else
                Qt.quit()
        }
    }
}
