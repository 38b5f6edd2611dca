import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.Ui

// One row of the resolver's list: a clean line, a region's header with its choices, a side's
// label or line, a result line, or the editor of a region.
Item {
    id: row

    required property int index
    required property int rowKind
    required property string lineText
    required property int region
    required property int side
    required property int choice
    property ConflictResolver resolver
    readonly property bool current: resolver !== null && region === resolver.currentRegion
                                    && region >= 0

    implicitHeight: content.implicitHeight
    width: ListView.view ? ListView.view.width : implicitWidth

    function sideColor(which) {
        return which === ResolverLines.CommitSide ? Theme.addedLine
             : which === ResolverLines.BranchSide ? Theme.hunkLine
             : which === ResolverLines.ResultSide ? Theme.accentText
             : Theme.tertiary
    }

    component ChoiceButton: ToolButton {
        property int value
        property string help
        checkable: false
        checked: row.choice === value
        font.pixelSize: Theme.captionSize
        padding: 2
        leftPadding: 6
        rightPadding: 6
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
        onClicked: row.resolver.choose(row.region, value)
    }

    Loader {
        id: content
        width: row.width
        sourceComponent: row.rowKind === ResolverLines.Header ? header
                       : row.rowKind === ResolverLines.Editor ? editor
                       : row.rowKind === ResolverLines.SideLabel ? sideLabel
                       : line
    }

    Component {
        id: line
        Rectangle {
            implicitHeight: lineLabel.implicitHeight + 2
            color: row.rowKind === ResolverLines.Context ? "transparent"
                                                          : Qt.alpha(row.sideColor(row.side), 0.08)
            Rectangle {
                visible: row.rowKind !== ResolverLines.Context
                width: 3
                height: parent.height
                color: row.sideColor(row.side)
            }
            // Plain Text rather than a Label: a page of these is built at every jump of the
            // scroll bar, and a Label resolves its font and palette through its parents.
            Text {
                id: lineLabel
                x: 10
                width: parent.width - 14
                text: row.rowKind === ResolverLines.Nothing ? qsTr("(no lines)") : row.lineText
                font.family: Theme.monoFamily
                font.pixelSize: Theme.captionSize
                font.italic: row.rowKind === ResolverLines.Nothing
                color: row.rowKind === ResolverLines.Context ? Theme.secondary
                     : row.rowKind === ResolverLines.Nothing ? Theme.tertiary : Theme.primary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Component {
        id: sideLabel
        Text {
            topPadding: 4
            bottomPadding: 2
            leftPadding: 10
            text: row.lineText
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: row.sideColor(row.side)
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    Component {
        id: header
        Rectangle {
            objectName: "regionHeader"
            // One height with or without the buttons, so moving between regions moves nothing.
            implicitHeight: Math.max(headerRow.implicitHeight, 26) + 8
            color: Theme.controlBackground
            border.color: row.current ? Theme.accent : Theme.separator
            border.width: row.current ? 2 : 1
            radius: 4
            Accessible.role: Accessible.Button
            Accessible.name: row.lineText + ", " + regionState.text
            Accessible.onPressAction: row.resolver.setCurrentRegion(row.region)

            TapHandler {
                onTapped: row.resolver.setCurrentRegion(row.region)
            }
            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 6
                spacing: 4
                Label {
                    text: row.lineText
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                }
                Label {
                    id: regionState
                    objectName: "regionState"
                    Layout.fillWidth: true
                    text: [qsTr("open"), qsTr("this commit's side"), qsTr("the branch's side"),
                           qsTr("both, this commit's first"), qsTr("both, the branch's first"),
                           qsTr("edited")][row.choice]
                    font.pixelSize: Theme.captionSize
                    color: row.choice === ConflictResolver.Open ? SheetStyle.warning
                                                                : SheetStyle.success
                    elide: Text.ElideRight
                }
                // Only the current region carries its buttons: scrolling past two hundred
                // headers then creates no controls. A click on a header makes it current.
                Loader {
                    active: row.current
                    sourceComponent: choiceButtons
                }
            }
        }
    }

    Component {
        id: choiceButtons
        RowLayout {
            spacing: 4
            ChoiceButton {
                objectName: "takeCommit"
                value: ConflictResolver.Commit
                text: qsTr("This commit")
                help: qsTr("Take this commit's side (C)")
            }
            ChoiceButton {
                objectName: "takeBranch"
                value: ConflictResolver.Branch
                text: qsTr("Branch")
                help: qsTr("Take the rewritten branch's side (B)")
            }
            ChoiceButton {
                value: ConflictResolver.CommitThenBranch
                text: qsTr("Both, commit first")
                help: qsTr("This commit's lines, then the branch's (Shift+C)")
            }
            ChoiceButton {
                value: ConflictResolver.BranchThenCommit
                text: qsTr("Both, branch first")
                help: qsTr("The branch's lines, then this commit's (Shift+B)")
            }
            ChoiceButton {
                value: ConflictResolver.Edited
                text: qsTr("Edit")
                help: qsTr("Write the result yourself (E)")
            }
            ChoiceButton {
                visible: row.choice !== ConflictResolver.Open
                value: ConflictResolver.Open
                checked: false
                text: qsTr("Undo")
                help: qsTr("Show both sides again (U)")
            }
        }
    }

    Component {
        id: editor
        ColumnLayout {
            spacing: 4
            TextArea {
                id: area
                objectName: "regionEditor"
                Layout.fillWidth: true
                Layout.leftMargin: 6
                text: row.lineText
                font.family: Theme.monoFamily
                font.pixelSize: Theme.captionSize
                wrapMode: TextEdit.NoWrap
                selectByMouse: true
                background: Rectangle {
                    color: Theme.textBackground
                    border.color: Theme.accent
                    radius: 3
                }
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Result of conflict %1").arg(row.region + 1)
                Component.onCompleted: forceActiveFocus()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Escape
                            || ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && (event.modifiers & Qt.ControlModifier))) {
                        row.resolver.finishEdit(row.region, area.text)
                        row.ListView.view.forceActiveFocus()
                        event.accepted = true
                    }
                }
            }
            Button {
                objectName: "finishEdit"
                Layout.leftMargin: 6
                text: qsTr("Done")
                font.pixelSize: Theme.captionSize
                Accessible.name: qsTr("Finish editing")
                onClicked: {
                    row.resolver.finishEdit(row.region, area.text)
                    row.ListView.view.forceActiveFocus()
                }
            }
        }
    }
}
