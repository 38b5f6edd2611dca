pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// Tavrick as git's sequence editor: git's todo list as rows to reorder and give verbs, in a
// window of its own. git waits until the window is done: Start rebase writes the list back,
// anything else (Cancel, Escape, closing the window) leaves it untouched and git stops.
ApplicationWindow {
    id: root
    objectName: "todoEditorWindow"

    required property TodoEditor editor
    property int currentRow: editor.count > 0 ? 0 : -1
    // The verb menu that is open, if any: it keeps the keyboard on the list, so Escape must
    // close it here rather than give up the whole rebase.
    property ComboBox openVerbMenu: null

    function moveCurrent(delta) {
        const to = currentRow + delta
        if (editor.moveRow(currentRow, to)) {
            currentRow = to
            list.positionViewAtIndex(to, ListView.Contain)
        }
    }
    function start() {
        if (editor.start())
            close()
    }
    function cancel() {
        editor.cancel()
        close()
    }

    width: 860
    height: 560
    minimumWidth: 640
    minimumHeight: 360
    visible: true
    title: qsTr("git rebase -i — Tavrick")
    color: Theme.windowBackground

    onClosing: editor.cancel() // does nothing once started

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: root.start()
    }

    header: Column {
        topPadding: 12
        bottomPadding: 8
        spacing: 4
        Label {
            x: 16
            width: root.width - 32
            text: root.editor.summary !== "" ? root.editor.summary : "git rebase -i"
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Label {
            x: 16
            width: root.width - 32
            wrapMode: Text.Wrap
            color: Theme.secondary
            font.pixelSize: Theme.calloutSize
            text: qsTr("git is waiting for this list. Drag the commits into a new order (or Alt+Up, Alt+Down) and choose what git does with each (p pick, e edit, s squash, f fixup, d drop). Lines not shown here — exec, break, labels, merges, comments — stay where they are.")
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.textBackground
        border.color: Theme.separator

        Label {
            anchors.centerIn: parent
            visible: root.editor.count === 0
            color: Theme.secondary
            text: qsTr("No commits to reorder: git's list holds only other commands.")
        }

        ListView {
            id: list
            objectName: "todoList"
            Accessible.name: qsTr("Commits")
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            focus: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            spacing: 1
            model: root.editor
            currentIndex: root.currentRow
            ScrollBar.vertical: ScrollBar {}

            Keys.onPressed: event => {
                const vertical = event.key === Qt.Key_Up || event.key === Qt.Key_Down
                const delta = event.key === Qt.Key_Up ? -1 : 1
                if (vertical && (event.modifiers & Qt.AltModifier)) {
                    root.moveCurrent(delta)
                } else if (vertical) {
                    root.currentRow = Math.max(0, Math.min(root.editor.count - 1, root.currentRow + delta))
                    list.positionViewAtIndex(root.currentRow, ListView.Contain)
                } else if (event.modifiers === Qt.NoModifier && "pesfd".includes(event.text) && event.text !== "") {
                    root.editor.setVerb(root.currentRow, event.text)
                } else if (event.key === Qt.Key_Escape) {
                    if (root.openVerbMenu)
                        root.openVerbMenu.popup.close()
                    else
                        root.cancel()
                } else {
                    return
                }
                event.accepted = true
            }

            delegate: Item {
                id: row
                required property int index
                required property string verb
                required property string hash
                required property string subject
                required property string author
                required property string date
                readonly property bool selected: index === root.currentRow

                width: ListView.view.width
                implicitHeight: content.implicitHeight

                DropArea {
                    anchors.fill: parent
                    keys: ["tavrick/todo-row"]
                    onEntered: drag => {
                        if (root.editor.moveRow(drag.source.index, row.index))
                            root.currentRow = row.index
                    }
                }

                Rectangle {
                    id: content
                    objectName: "todoRow"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: qsTr("%1: %2").arg(row.verb).arg(row.subject) + ". " + row.hash
                    Accessible.selectable: true
                    Accessible.selected: row.selected
                    anchors.top: parent.top
                    width: row.width
                    implicitHeight: rowLayout.implicitHeight + 8
                    radius: 5
                    color: row.selected ? Qt.alpha(Theme.accent, list.activeFocus ? 0.28 : 0.14)
                                        : row.verb === "drop" ? Theme.dropRowBackground : "transparent"

                    Drag.active: dragHandler.active
                    Drag.source: row
                    Drag.keys: ["tavrick/todo-row"]
                    Drag.hotSpot.x: 20
                    Drag.hotSpot.y: height / 2

                    states: State {
                        when: dragHandler.active
                        ParentChange {
                            target: content
                            parent: list
                        }
                        AnchorChanges {
                            target: content
                            anchors.top: undefined
                        }
                        PropertyChanges {
                            content.z: 10
                            content.color: Theme.textBackground
                            content.border.color: Theme.separator
                            content.border.width: 1
                        }
                    }

                    TapHandler {
                        onTapped: {
                            root.currentRow = row.index
                            list.forceActiveFocus()
                        }
                    }

                    RowLayout {
                        id: rowLayout
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 4
                        anchors.rightMargin: 8
                        spacing: 8

                        Item {
                            objectName: "grip"
                            Layout.preferredWidth: 14
                            Layout.fillHeight: true
                            Icon {
                                anchors.centerIn: parent
                                symbol: "line.3.horizontal"
                                size: Theme.captionSize
                                color: Theme.tertiary
                            }
                            HoverHandler {
                                cursorShape: Qt.OpenHandCursor
                            }
                            DragHandler {
                                id: dragHandler
                                target: content
                                xAxis.enabled: false
                                cursorShape: Qt.ClosedHandCursor
                                grabPermissions: PointerHandler.CanTakeOverFromAnything
                            }
                        }
                        ComboBox {
                            id: verbCombo
                            objectName: "verbCombo"
                            Accessible.name: qsTr("Verb: %1").arg(row.verb)
                            focusPolicy: Qt.NoFocus
                            Layout.preferredWidth: 96
                            model: root.editor.verbChoices(row.index)
                            currentIndex: model.indexOf(row.verb)
                            onActivated: index => root.editor.setVerb(row.index, model[index])
                            Connections {
                                target: verbCombo.popup
                                function onAboutToShow() { root.openVerbMenu = verbCombo }
                                function onAboutToHide() {
                                    if (root.openVerbMenu === verbCombo)
                                        root.openVerbMenu = null
                                }
                            }
                            contentItem: Label {
                                leftPadding: 8
                                verticalAlignment: Text.AlignVCenter
                                text: (Theme.verbGlyphs[row.verb] ?? "") + "  " + row.verb
                                color: Theme.verbText(row.verb)
                                font.bold: true
                            }
                        }
                        Label {
                            text: row.hash
                            font.family: Theme.monoFamily
                            color: Theme.secondary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.subject
                            elide: Text.ElideRight
                            font.strikeout: row.verb === "drop"
                            color: row.verb === "drop" ? Theme.secondary : Theme.primary
                        }
                        Label {
                            text: row.author
                            visible: text !== ""
                            color: Theme.secondary
                            font.pixelSize: Theme.captionSize
                        }
                        Label {
                            text: row.date
                            visible: text !== ""
                            color: Theme.tertiary
                            font.pixelSize: Theme.captionSize
                        }
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Keys.onEscapePressed: root.cancel()
        Label {
            objectName: "problemLabel"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.leftMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            wrapMode: Text.Wrap
            text: root.editor.errorText !== "" ? root.editor.errorText : root.editor.problem
            color: SheetStyle.failure
        }
        Button {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: root.cancel()
        }
        Button {
            objectName: "startButton"
            Layout.rightMargin: 16
            text: qsTr("Start Rebase")
            highlighted: true
            enabled: root.editor.problem === ""
            onClicked: root.start()
        }
    }
}
