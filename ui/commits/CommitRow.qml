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
    // The family a Label would take, for the texts that name none.
    property string textFamily
    readonly property Item chip: verbChip
    readonly property bool dragging: dragHandler.active
    // The part under the pointer that has a tooltip (or takes the chip's click), if any.
    // One hover handler per row finds it, and the tooltip is made only while it is shown.
    readonly property Item hoverZone: rowHover.hovered ? zoneAt(rowHover.point.position) : null

    signal selectRequested(int modifiers)
    signal verbMenuRequested()
    signal contextMenuRequested(real x, real y)
    signal dropped(int fromRow)
    signal conflictMarkClicked()
    signal resolveAheadRequested()

    function zoneAt(position) {
        const under = item => item.visible
                      && item.contains(item.mapFromItem(content, position.x, position.y))
        if (under(grip))
            return grip
        if (absorbedBadge.text !== "" && under(absorbedBadge))
            return absorbedBadge
        if (root.editable && under(verbChip))
            return verbChip
        if (forecastMark.kind !== "" && under(forecastMark))
            return forecastMark
        if (under(ageText))
            return ageText
        return null
    }

    readonly property color secondaryText: selected ? Qt.alpha(Theme.textOnAccent, 0.9) : Theme.secondary
    readonly property color tertiaryText: selected ? Qt.alpha(Theme.textOnAccent, 0.85) : Theme.tertiary

    // Read out as the row shows it: verb and subject, then hash, folds, split and the forecast.
    Accessible.role: Accessible.ListItem
    Accessible.name: {
        let name = qsTr("%1: %2").arg(verb).arg(subject) + ". " + shortHash
        const absorbed = CommitListLogic.absorbedToolTip(absorbedCount)
        if (absorbed !== "")
            name += ". " + absorbed
        if (verb === "edit" && hasEditPlan)
            name += ". " + qsTr("split into %1 commits").arg(bucketCount)
        if (verb === "reword" && newMessage !== "")
            name += ". " + qsTr("new message: %1").arg(newMessage.split("\n")[0])
        if (forecastMark && forecastMark.toolTip !== "")
            name += ". " + forecastMark.toolTip
        return name
    }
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

        // One handler for every click on the row: the chip opens the verb menu, a conflict
        // mark shows its conflict and selects the row, anything else selects it.
        TapHandler {
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onTapped: (eventPoint, button) => {
                if (button === Qt.RightButton) {
                    root.contextMenuRequested(eventPoint.position.x, eventPoint.position.y)
                    return
                }
                const zone = root.zoneAt(eventPoint.position)
                if (zone === verbChip) {
                    root.verbMenuRequested()
                    return
                }
                const modifiers = point.modifiers
                if (modifiers !== Qt.NoModifier && modifiers !== Qt.ShiftModifier
                        && modifiers !== Qt.ControlModifier)
                    return
                if (zone === forecastMark && forecastMark.conflicts)
                    root.conflictMarkClicked()
                root.selectRequested(modifiers)
            }
        }
        HoverHandler {
            id: rowHover
            cursorShape: root.hoverZone === grip && root.movable ? Qt.OpenHandCursor
                         : root.hoverZone === forecastMark && forecastMark.conflicts ? Qt.PointingHandCursor
                         : Qt.ArrowCursor
        }
        Loader {
            active: root.hoverZone !== null && !dragHandler.active
            sourceComponent: Item {
                readonly property Item zone: root.hoverZone
                readonly property point origin: zone ? zone.mapToItem(content, 0, 0) : Qt.point(0, 0)
                x: origin.x
                y: origin.y
                width: zone ? zone.width : 0
                height: zone ? zone.height : 0
                ToolTip.delay: zone === forecastMark ? 300 : zone === grip || zone === verbChip ? 800 : 600
                ToolTip.text: zone === grip ? qsTr("Drag to reorder (Alt+Up, Alt+Down)")
                              : zone === absorbedBadge ? CommitListLogic.absorbedToolTip(root.absorbedCount)
                              : zone === verbChip ? verbChip.Accessible.description
                              : zone === forecastMark ? forecastMark.toolTip
                              : root.date
                ToolTip.visible: true
            }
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

                Text {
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
                    DragHandler {
                        id: dragHandler
                        target: content
                        enabled: root.movable
                        xAxis.enabled: false
                        cursorShape: Qt.ClosedHandCursor
                        // The list would otherwise take the gesture over as a flick.
                        grabPermissions: PointerHandler.CanTakeOverFromAnything
                    }
                }

                Text {
                    id: absorbedBadge
                    objectName: "absorbedBadge"
                    Layout.preferredWidth: 18
                    text: CommitListLogic.absorbedBadge(root.absorbedCount)
                    font.pixelSize: Theme.caption2Size
                    font.family: Theme.monoFamily
                    font.bold: true
                    color: root.selected ? Theme.textOnAccent : Theme.secondary
                }

                Item {
                    Layout.preferredWidth: root.chipSlotWidth
                    implicitHeight: verbChip.implicitHeight
                    // Drawn, not a control: the row's own handlers take its click and hover.
                    Rectangle {
                        id: verbChip
                        objectName: "verbChip"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: chipContent.implicitWidth + 16
                        implicitHeight: chipContent.implicitHeight + 4
                        width: implicitWidth
                        height: implicitHeight
                        enabled: root.editable
                        opacity: enabled ? 1 : 0.6
                        radius: height / 2
                        color: Theme.verbColor(root.verb)
                        border.width: root.hoverZone === verbChip ? 1 : 0
                        border.color: Qt.alpha("white", 0.6)
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Verb: %1").arg(root.verb)
                        Accessible.description: qsTr("Choose what happens to this commit (Space)")
                        Accessible.onPressAction: root.verbMenuRequested()
                        RowLayout {
                            id: chipContent
                            x: 8
                            y: 2
                            width: parent.width - 16
                            height: parent.height - 4
                            spacing: 4
                            Text {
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
                            Text {
                                objectName: "verbText"
                                Layout.alignment: Qt.AlignBaseline
                                text: root.verb
                                font.pixelSize: Theme.captionSize
                                font.family: Theme.monoFamily
                                color: Theme.textOnChip
                            }
                            Text {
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
                    }
                }

                ForecastMark {
                    id: forecastMark
                    objectName: "forecastMark"
                    mark: root.forecastMark
                    stale: root.forecastStale
                    onSelection: root.selected
                }
                // Only on the row the forecast stops at, so other rows build nothing for it.
                Loader {
                    active: forecastMark.conflicts
                    visible: active
                    source: active ? "ResolveNowButton.qml" : ""
                    Layout.preferredWidth: item ? item.implicitWidth : 0
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    onLoaded: {
                        item.onSelection = Qt.binding(() => root.selected)
                        item.clicked.connect(root.resolveAheadRequested)
                    }
                }

                Text {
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

                Text {
                    objectName: "subjectLabel"
                    Layout.alignment: Qt.AlignBaseline
                    Layout.fillWidth: true
                    Layout.rightMargin: 2 // with the spacing, at least 8 before the age
                    text: root.subject
                    font.pixelSize: Theme.bodySize
                    font.family: root.textFamily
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

                Text {
                    id: ageText
                    Layout.alignment: Qt.AlignBaseline
                    Layout.preferredWidth: 36
                    horizontalAlignment: Text.AlignRight
                    text: root.age
                    font.pixelSize: Theme.captionSize
                    font.family: Theme.monoFamily
                    color: root.secondaryText
                }

                Text {
                    Layout.alignment: Qt.AlignBaseline
                    // Gives way before the subject does in a narrow pane.
                    Layout.maximumWidth: Math.max(0, Math.min(120, (root.width - 240) * 0.35))
                    text: root.author
                    font.pixelSize: Theme.captionSize
                    font.family: root.textFamily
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
