pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// Resolving a row's forecast conflict before Apply: the files the forecast found conflicting,
// the same resolver as at a stop, and Save, which keeps the resolution with the row so Apply
// does not stop there. Shown while the session names a row to resolve ahead.
// Keys: the resolver's own (? shows them); Ctrl+Return saves once every file is resolved;
// Escape cancels.
SheetPopup {
    id: root

    property RebaseSession session
    readonly property string commitID: session ? session.resolveAheadCommitID : ""
    property string selectedPath: ""

    objectName: "aheadSheet"
    visible: commitID !== ""
    width: Math.min(1100, parent ? parent.width - 40 : 1100)
    height: Math.min(760, parent ? parent.height - 40 : 760)
    padding: 20

    onAboutToShow: selectedPath = aheadLogic.paths.length > 0 ? aheadLogic.paths[0] : ""
    onOpened: resolverPane.focusList()

    AheadResolver {
        id: aheadLogic
        session: root.session
        commitId: root.commitID
        onDecided: path => {
            const next = aheadLogic.nextOpen(path)
            if (next !== "")
                root.selectedPath = next
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                symbol: "exclamationmark.triangle.fill"
                size: 20
                color: Theme.removedLine
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: qsTr("Resolve row %1 now").arg(aheadLogic.rowNumber)
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "aheadCommit"
                    Layout.fillWidth: true
                    text: aheadLogic.commitText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.secondary
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("The forecast says this row will conflict. Resolve it here and Apply uses your result instead of stopping, as long as the plan leaves this row's merge as it is.")
                    wrapMode: Text.WordWrap
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
        }

        SheetDivider {}

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            SheetBox {
                Layout.preferredWidth: 240
                Layout.fillHeight: true

                ListView {
                    id: fileList
                    objectName: "aheadFileList"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    model: aheadLogic.paths
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Conflicted files")
                    delegate: Rectangle {
                        id: fileRow
                        required property string modelData
                        readonly property bool selected: modelData === root.selectedPath
                        readonly property bool done: aheadLogic.decidedPaths.indexOf(modelData) >= 0
                        objectName: "aheadFileRow"
                        width: ListView.view.width
                        implicitHeight: fileLine.implicitHeight + 10
                        radius: 4
                        color: selected ? Theme.accent : "transparent"
                        Accessible.role: Accessible.ListItem
                        Accessible.name: aheadLogic.displayPath(modelData)
                                         + (done ? ", " + qsTr("resolved") : "")
                        Accessible.selected: selected

                        TapHandler {
                            onTapped: {
                                root.selectedPath = fileRow.modelData
                                resolverPane.focusList()
                            }
                        }
                        RowLayout {
                            id: fileLine
                            anchors.fill: parent
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            spacing: 6
                            Icon {
                                symbol: fileRow.done ? "checkmark.circle.fill" : "doc.text"
                                size: 12
                                color: fileRow.selected ? Theme.textOnAccent
                                                        : (fileRow.done ? Theme.addedLine : Theme.secondary)
                            }
                            Label {
                                Layout.fillWidth: true
                                text: aheadLogic.displayPath(fileRow.modelData)
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                font.family: Theme.monoFamily
                                font.pixelSize: Theme.calloutSize
                                color: fileRow.selected ? Theme.textOnAccent : Theme.primary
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
                ahead: aheadLogic
                path: root.selectedPath
                displayPath: aheadLogic.displayPath(root.selectedPath)
            }
        }

        SheetDivider {}

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "aheadProgress"
                Layout.fillWidth: true
                text: aheadLogic.progressText
                elide: Text.ElideRight
                font.pixelSize: Theme.calloutSize
                color: aheadLogic.canSave ? SheetStyle.success : Theme.secondary
            }
            Button {
                objectName: "aheadCancel"
                text: qsTr("Cancel")
                onClicked: aheadLogic.cancel()
            }
            Button {
                objectName: "aheadSave"
                text: qsTr("Save Resolution")
                highlighted: true
                enabled: aheadLogic.canSave
                onClicked: aheadLogic.save()
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.opened && !resolverPane.keysPopup.opened
        onActivated: aheadLogic.cancel()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.opened && aheadLogic.canSave
        onActivated: aheadLogic.save()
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
