pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.Ui

// One plan row: grip, folded-in count, verb chip, hash, subject, age and author, and under an
// edit row the commits its split makes. The row is dragged by its grip and is itself a drop
// target; the drop only asks the list to move the model row, so the model stays the one truth.
Item {
    id: root
    required property int index
    required property string commitId
    required property string shortHash
    required property string subject
    required property string author
    required property string date
    required property string age
    required property string verb
    required property int absorbedCount
    required property int hunkCount
    required property string newMessage
    required property bool hasEditPlan
    required property int bucketCount
    required property var bucketSubjects
    required property var branches
    required property int rowNumber

    property bool selected: false
    // The selected row whose diff is shown, marked while several are selected.
    property bool current: false
    property bool editable: true
    property var forecastMark: null
    property bool forecastStale: false
    property bool movable: editable
    property real chipSlotWidth: 62
    property real rowNumberWidth: 24
    readonly property Item chip: verbChip
    readonly property bool dragging: dragHandler.active

    signal selectRequested(int modifiers)
    signal verbMenuRequested()
    signal contextMenuRequested(real x, real y)
    signal dropped(int fromRow)
    signal conflictMarkClicked()
    signal resolveAheadRequested()

    readonly property color secondaryText: selected ? Qt.alpha(Theme.textOnAccent, 0.9) : Theme.secondary
    readonly property color tertiaryText: selected ? Qt.alpha(Theme.textOnAccent, 0.85) : Theme.tertiary

    // Read out as the row shows it: verb and subject, then hash, folds, split and the forecast.
    Accessible.role: Accessible.ListItem
    Accessible.name: [qsTr("%1: %2").arg(verb).arg(subject), shortHash,
                      CommitListLogic.absorbedToolTip(absorbedCount),
                      verb === "edit" && hasEditPlan ? qsTr("split into %1 commits").arg(bucketCount) : "",
                      verb === "reword" && newMessage !== "" ? qsTr("new message: %1").arg(newMessage.split("\n")[0]) : "",
                      forecastMark ? forecastMark.toolTip : ""].filter(part => part !== "").join(". ")
    Accessible.selectable: true
    Accessible.selected: selected

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    DropArea {
        anchors.fill: parent
        keys: ["tavrick/plan-row"]
        onEntered: drag => root.dropped(drag.source.index)
    }

    Rectangle {
        id: content
        objectName: "rowContent"
        anchors.top: parent.top
        width: root.width
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight + 4
        radius: 5
        color: root.selected ? Theme.accent
                             : root.verb === "drop" ? Theme.dropRowBackground : "transparent"
        border.width: root.current ? 2 : 0
        border.color: Qt.lighter(Theme.accent, 1.5)

        Drag.active: dragHandler.active
        Drag.source: root
        Drag.keys: ["tavrick/plan-row"]
        Drag.hotSpot.x: 20
        Drag.hotSpot.y: height / 2

        states: State {
            when: dragHandler.active
            // Lifted out of the delegate so the row follows the pointer while the view
            // moves the delegates underneath it.
            ParentChange {
                target: content
                parent: root.ListView.view
            }
            AnchorChanges {
                target: content
                anchors.top: undefined
            }
            PropertyChanges {
                content.z: 10
                content.color: root.selected ? Theme.accent : Theme.textBackground
                content.border.color: Theme.separator
                content.border.width: 1
            }
        }

        // One handler per modifier: a tap does not say which were held.
        TapHandler {
            acceptedModifiers: Qt.NoModifier
            onTapped: root.selectRequested(Qt.NoModifier)
        }
        TapHandler {
            acceptedModifiers: Qt.ShiftModifier
            onTapped: root.selectRequested(Qt.ShiftModifier)
        }
        TapHandler {
            acceptedModifiers: Qt.ControlModifier
            onTapped: root.selectRequested(Qt.ControlModifier)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => root.contextMenuRequested(eventPoint.position.x, eventPoint.position.y)
        }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 2
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 6

                Label {
                    objectName: "rowNumber"
                    Layout.alignment: Qt.AlignBaseline
                    Layout.preferredWidth: root.rowNumberWidth
                    horizontalAlignment: Text.AlignRight
                    text: root.rowNumber
                    font.pixelSize: Theme.caption2Size
                    font.family: Theme.monoFamily
                    color: root.secondaryText
                }

                Item {
                    id: grip
                    objectName: "grip"
                    Layout.preferredWidth: 14
                    Layout.fillHeight: true
                    Icon {
                        anchors.centerIn: parent
                        symbol: "line.3.horizontal"
                        size: Theme.captionSize
                        color: root.tertiaryText
                    }
                    HoverHandler {
                        enabled: root.movable
                        cursorShape: Qt.OpenHandCursor
                    }
                    DragHandler {
                        id: dragHandler
                        target: content
                        enabled: root.movable
                        xAxis.enabled: false
                        cursorShape: Qt.ClosedHandCursor
                        // The list would otherwise take the gesture over as a flick.
                        grabPermissions: PointerHandler.CanTakeOverFromAnything
                    }
                    ToolTip.visible: gripHover.hovered && !dragHandler.active
                    ToolTip.delay: 800
                    ToolTip.text: qsTr("Drag to reorder (Alt+Up, Alt+Down)")
                    HoverHandler {
                        id: gripHover
                    }
                }

                Label {
                    objectName: "absorbedBadge"
                    Layout.preferredWidth: 18
                    text: CommitListLogic.absorbedBadge(root.absorbedCount)
                    font.pixelSize: Theme.caption2Size
                    font.family: Theme.monoFamily
                    font.bold: true
                    color: root.selected ? Theme.textOnAccent : Theme.secondary
                    ToolTip.visible: text !== "" && absorbedHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: CommitListLogic.absorbedToolTip(root.absorbedCount)
                    HoverHandler {
                        id: absorbedHover
                    }
                }

                Item {
                    Layout.preferredWidth: root.chipSlotWidth
                    implicitHeight: verbChip.implicitHeight
                    AbstractButton {
                        id: verbChip
                        objectName: "verbChip"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: root.editable
                        opacity: enabled ? 1 : 0.6
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 2
                        bottomPadding: 2
                        ToolTip.visible: hovered
                        ToolTip.delay: 800
                        ToolTip.text: qsTr("Choose what happens to this commit (Space)")
                        Accessible.name: qsTr("Verb: %1").arg(root.verb)
                        Accessible.description: ToolTip.text
                        contentItem: RowLayout {
                            spacing: 4
                            Label {
                                // As tall as the verb, so the big glyph doesn't make the chip tall.
                                Layout.preferredHeight: 0
                                Layout.fillHeight: true
                                verticalAlignment: Text.AlignVCenter
                                text: Theme.verbGlyphs[root.verb] ?? ""
                                font.pixelSize: 15
                                font.bold: true
                                font.family: Theme.monoFamily
                                color: Theme.textOnChip
                            }
                            Label {
                                objectName: "verbText"
                                Layout.alignment: Qt.AlignBaseline
                                text: root.verb
                                font.pixelSize: Theme.captionSize
                                font.family: Theme.monoFamily
                                color: Theme.textOnChip
                            }
                            Label {
                                Layout.alignment: Qt.AlignBaseline
                                visible: text !== ""
                                text: CommitListLogic.splitCountText(root.verb, root.hasEditPlan,
                                                                     root.bucketCount)
                                font.pixelSize: Theme.caption2Size
                                font.family: Theme.monoFamily
                                color: Theme.textOnChip
                                opacity: 0.85
                            }
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: Theme.verbColor(root.verb)
                            border.width: verbChip.visualFocus || verbChip.hovered ? 1 : 0
                            border.color: Qt.alpha("white", 0.6)
                        }
                        onClicked: root.verbMenuRequested()
                    }
                }

                ForecastMark {
                    objectName: "forecastMark"
                    mark: root.forecastMark
                    stale: root.forecastStale
                    onSelection: root.selected
                    onConflictClicked: root.conflictMarkClicked()
                }
                // Only on the row the forecast stops at, so other rows build nothing for it.
                Loader {
                    active: root.forecastMark ? root.forecastMark.kind === "conflict"
                                                || root.forecastMark.kind === "stale" : false
                    visible: active
                    source: active ? "ResolveNowButton.qml" : ""
                    Layout.preferredWidth: item ? item.implicitWidth : 0
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    onLoaded: {
                        item.onSelection = Qt.binding(() => root.selected)
                        item.clicked.connect(root.resolveAheadRequested)
                    }
                }

                Label {
                    Layout.alignment: Qt.AlignBaseline
                    Layout.preferredWidth: 60
                    text: root.shortHash
                    font.pixelSize: Theme.captionSize
                    font.family: Theme.monoFamily
                    color: root.secondaryText
                }

                Repeater {
                    model: root.branches
                    delegate: Label {
                        required property string modelData
                        objectName: "branchChip"
                        Layout.alignment: Qt.AlignBaseline
                        Layout.maximumWidth: 140
                        text: modelData
                        elide: Text.ElideMiddle
                        font.pixelSize: Theme.caption2Size
                        font.family: Theme.monoFamily
                        color: root.selected ? Theme.textOnAccent : Theme.accentText
                        leftPadding: 5
                        rightPadding: 5
                        topPadding: 1
                        bottomPadding: 1
                        background: Rectangle {
                            radius: height / 2
                            color: "transparent"
                            border.width: 1
                            border.color: root.selected ? Theme.textOnAccent : Theme.accentText
                        }
                    }
                }

                Label {
                    objectName: "subjectLabel"
                    Layout.alignment: Qt.AlignBaseline
                    Layout.fillWidth: true
                    Layout.rightMargin: 2 // with the spacing, at least 8 before the age
                    text: root.subject
                    font.pixelSize: Theme.bodySize
                    font.strikeout: root.verb === "drop"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    color: {
                        switch (CommitListLogic.subjectTone(root.verb, root.newMessage, root.selected)) {
                        case CommitListLogic.Dimmed: return root.secondaryText
                        case CommitListLogic.OnSelection: return Theme.textOnAccent
                        case CommitListLogic.Reworded: return Theme.verbText("reword")
                        default: return root.selected ? Theme.textOnAccent : Theme.primary
                        }
                    }
                }

                Label {
                    Layout.alignment: Qt.AlignBaseline
                    Layout.preferredWidth: 36
                    horizontalAlignment: Text.AlignRight
                    text: root.age
                    font.pixelSize: Theme.captionSize
                    font.family: Theme.monoFamily
                    color: root.secondaryText
                    ToolTip.visible: ageHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: root.date
                    HoverHandler {
                        id: ageHover
                    }
                }

                Label {
                    Layout.alignment: Qt.AlignBaseline
                    // Gives way before the subject does in a narrow pane.
                    Layout.maximumWidth: Math.max(0, Math.min(120, (root.width - 240) * 0.35))
                    text: root.author
                    font.pixelSize: Theme.captionSize
                    color: root.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }

            ColumnLayout {
                objectName: "bucketRows"
                visible: root.verb === "edit" && root.hasEditPlan && root.bucketSubjects.length > 0
                Layout.fillWidth: true
                Layout.bottomMargin: 2
                spacing: 1

                Repeater {
                    model: root.verb === "edit" ? root.bucketSubjects : []
                    delegate: Rectangle {
                        id: bucket
                        required property int index
                        required property string modelData
                        readonly property color tint: Theme.bucketColor(index)

                        Layout.fillWidth: true
                        implicitHeight: bucketLine.implicitHeight + 4
                        radius: 5
                        color: Qt.alpha(tint, 0.1)

                        RowLayout {
                            id: bucketLine
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            anchors.rightMargin: 4
                            anchors.topMargin: 2
                            anchors.bottomMargin: 2
                            spacing: 6

                            Item {
                                Layout.preferredWidth: 14
                            }
                            Item {
                                Layout.preferredWidth: 18
                            }
                            Item {
                                Layout.preferredWidth: root.chipSlotWidth
                                implicitHeight: bucketChip.implicitHeight
                                Rectangle {
                                    id: bucketChip
                                    anchors.verticalCenter: parent.verticalCenter
                                    implicitWidth: bucketChipRow.implicitWidth + 16
                                    implicitHeight: bucketChipRow.implicitHeight + 4
                                    width: implicitWidth
                                    height: implicitHeight
                                    radius: height / 2
                                    color: bucket.tint
                                    RowLayout {
                                        id: bucketChipRow
                                        anchors.centerIn: parent
                                        spacing: 4
                                        Icon {
                                            symbol: "arrow.turn.down.right"
                                            size: 9
                                            color: Theme.textOnChip
                                        }
                                        Label {
                                            text: bucket.index + 1
                                            font.pixelSize: Theme.caption2Size
                                            font.family: Theme.monoFamily
                                            font.bold: true
                                            color: Theme.textOnChip
                                        }
                                    }
                                }
                            }
                            Label {
                                Layout.preferredWidth: 60
                                text: "—"
                                font.pixelSize: Theme.captionSize
                                font.family: Theme.monoFamily
                                color: root.tertiaryText
                            }
                            Label {
                                objectName: "bucketSubject"
                                Layout.fillWidth: true
                                text: CommitListLogic.bucketTitle(bucket.modelData)
                                font.pixelSize: Theme.bodySize
                                font.italic: bucket.modelData === ""
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                                color: bucket.modelData === "" ? root.tertiaryText : root.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
