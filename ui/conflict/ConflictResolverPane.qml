pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// The resolver of the conflict sheet: the selected file's conflict regions with their choices,
// or, for a file that is not text to merge, the choices that make sense for it.
ColumnLayout {
    id: root

    property RebaseSession session
    property string path
    property string displayPath
    // Set when the file is one of a forecast's conflicts, resolved before Apply.
    property AheadResolver ahead: null
    readonly property ConflictResolver resolver: resolverLogic
    readonly property bool busy: session !== null && session.isApplying
    readonly property Popup keysPopup: resolverKeys

    objectName: "resolverPane"
    spacing: 6

    ConflictResolver {
        id: resolverLogic
        session: root.session
        path: root.path
        ahead: root.ahead
    }

    function focusList() {
        regionList.forceActiveFocus()
    }

    component PaneButton: Button {
        property string help
        font.pixelSize: Theme.captionSize
        enabled: !root.busy
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            ElidedSelectableText {
                objectName: "resolverPath"
                Layout.fillWidth: true
                text: root.displayPath
                font.family: Theme.monoFamily
                font.pixelSize: Theme.bodySize
                HoverHandler {
                    id: pathHover
                }
                ToolTip.visible: pathHover.hovered && root.displayPath !== ""
                ToolTip.delay: 600
                ToolTip.text: root.displayPath
            }
            Label {
                objectName: "resolverNote"
                Layout.fillWidth: true
                visible: text !== ""
                text: resolverLogic.error !== "" ? resolverLogic.error : resolverLogic.fileNote
                color: resolverLogic.error !== "" ? SheetStyle.failure : Theme.secondary
                font.pixelSize: Theme.captionSize
                wrapMode: Text.Wrap
            }
        }
        PaneButton {
            objectName: "fileCommit"
            visible: resolverLogic.kind === ConflictResolver.Text || resolverLogic.kind === ConflictResolver.WholeFile
            text: qsTr("Use this commit's file")
            help: qsTr("The whole file as this commit has it, and mark it resolved")
            onClicked: resolverLogic.takeFile(ResolverLines.CommitSide)
        }
        PaneButton {
            objectName: "fileBranch"
            visible: resolverLogic.kind === ConflictResolver.Text || resolverLogic.kind === ConflictResolver.WholeFile
            text: qsTr("Use the branch's file")
            help: qsTr("The whole file as the rewritten branch has it, and mark it resolved")
            onClicked: resolverLogic.takeFile(ResolverLines.BranchSide)
        }
        PaneButton {
            objectName: "keepSide"
            visible: resolverLogic.kind === ConflictResolver.DeletedByCommit
                     || resolverLogic.kind === ConflictResolver.DeletedInBranch
            text: resolverLogic.kind === ConflictResolver.DeletedByCommit ? qsTr("Keep the branch's version")
                                                                      : qsTr("Keep this commit's version")
            help: qsTr("Keep the file, as the side that still has it, and mark it resolved")
            onClicked: resolverLogic.takeFile(resolverLogic.kind === ConflictResolver.DeletedByCommit
                                         ? ResolverLines.BranchSide : ResolverLines.CommitSide)
        }
        PaneButton {
            objectName: "deleteSide"
            visible: resolverLogic.kind === ConflictResolver.DeletedByCommit
                     || resolverLogic.kind === ConflictResolver.DeletedInBranch
            text: qsTr("Delete the file")
            help: qsTr("Let the file go and mark it resolved")
            onClicked: resolverLogic.takeFile(resolverLogic.kind === ConflictResolver.DeletedByCommit
                                         ? ResolverLines.CommitSide : ResolverLines.BranchSide)
        }
    }

    SheetBox {
        Layout.fillWidth: true
        Layout.fillHeight: true

        BusyIndicator {
            anchors.centerIn: parent
            visible: resolverLogic.loading
            running: visible
        }
        Label {
            objectName: "resolverHint"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 40)
            visible: !resolverLogic.loading && resolverLogic.kind !== ConflictResolver.Text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.path === "" ? qsTr("Select a file to resolve it here")
                : resolverLogic.kind === ConflictResolver.WholeFile
                  ? qsTr("This file is kept whole: use this commit's file or the branch's.")
                : resolverLogic.kind === ConflictResolver.NoFile ? ""
                : qsTr("Keep the file as the side that still has it, or delete it.")
            color: Theme.secondary
            font.pixelSize: Theme.calloutSize
        }

        ListView {
            id: regionList
            objectName: "regionList"
            anchors.fill: parent
            anchors.margins: 6
            clip: true
            focus: true
            visible: resolverLogic.kind === ConflictResolver.Text
            boundsBehavior: Flickable.StopAtBounds
            // Rows are drawn only while on screen; a 10,000-line file stays light.
            reuseItems: true
            cacheBuffer: 400
            model: resolverLogic.lines
            // Shown once a file is read; the keys work from then on without a click.
            onVisibleChanged: if (visible && root.visible) forceActiveFocus()
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Conflict regions of %1").arg(root.displayPath)
            ScrollBar.vertical: ScrollBar {
                objectName: "regionScrollBar"
            }
            delegate: ResolverRow {
                resolver: resolverLogic
            }
            Keys.onPressed: event => {
                if (event.text === "?") {
                    resolverKeys.open()
                    event.accepted = true
                } else {
                    event.accepted = resolverLogic.handleKey(event.key, event.modifiers)
                }
            }
            Connections {
                target: resolverLogic
                function onCurrentRegionChanged() {
                    if (resolverLogic.currentRow >= 0)
                        regionList.positionViewAtIndex(resolverLogic.currentRow, ListView.Contain)
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: resolverLogic.kind === ConflictResolver.Text
        spacing: 8
        Label {
            objectName: "resolverProgress"
            Layout.fillWidth: true
            text: resolverLogic.progressText
            color: resolverLogic.openCount > 0 ? SheetStyle.warning : SheetStyle.success
            font.pixelSize: Theme.calloutSize
            elide: Text.ElideRight
        }
        ToolButton {
            text: qsTr("Keys")
            font.pixelSize: Theme.captionSize
            focusPolicy: Qt.NoFocus
            Accessible.name: qsTr("Show the resolver's keys")
            onClicked: resolverKeys.open()
        }
        PaneButton {
            objectName: "saveResolution"
            text: qsTr("Save and mark resolved")
            help: qsTr("Write the file as chosen and mark it resolved (Ctrl+S)")
            highlighted: true
            enabled: resolverLogic.canSave
            onClicked: resolverLogic.save()
        }
    }

    KeysOverlay {
        id: resolverKeys
        objectName: "resolverKeys"
        title: qsTr("Resolver keys")
        keys: resolverLogic.keyHelp
        onClosed: regionList.forceActiveFocus()
    }
}
