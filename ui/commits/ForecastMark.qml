import QtQuick
import QtQuick.Controls
import Tavrick.Ui

// The forecast's mark on one plan row: applies, conflicts, becomes empty, a split that does not
// add up, a plan error, or not checked; resolved ahead, or a resolution gone out of date. A
// conflict mark shows the conflicting hunks when clicked.
Item {
    id: root
    property var mark: null // { kind, toolTip }, or null for no mark
    property bool stale: false // a newer forecast is being made
    property bool onSelection: false
    signal conflictClicked()

    readonly property string kind: mark ? mark.kind : ""
    readonly property bool conflicts: kind === "conflict" || kind === "stale"
    readonly property var looks: ({
        "clean": ["checkmark.circle.fill", Theme.addedLine],
        "conflict": ["exclamationmark.triangle.fill", Theme.removedLine],
        "empty": ["tray", Theme.secondary],
        "split": ["rectangle.split.3x1", Theme.bucketColor(2)],
        "warning": ["exclamationmark.circle.fill", Theme.bucketColor(2)],
        "error": ["xmark.circle.fill", Theme.removedLine],
        "unchecked": ["circle", Theme.tertiary],
        "resolved": ["checkmark.seal.fill", Theme.accentText],
        "stale": ["exclamationmark.triangle", Theme.removedLine]
    })

    implicitWidth: 14
    implicitHeight: 14
    opacity: stale ? 0.35 : 1

    Accessible.role: conflicts ? Accessible.Button : Accessible.StaticText
    Accessible.name: mark ? mark.toolTip : ""

    // On the accent of a selected row the colours would not read; white does.
    Icon {
        objectName: "forecastIcon"
        anchors.centerIn: parent
        visible: root.kind !== ""
        symbol: root.looks[root.kind] ? root.looks[root.kind][0] : ""
        size: 13
        color: root.onSelection ? "white" : (root.looks[root.kind] ? root.looks[root.kind][1] : "transparent")
    }
    HoverHandler {
        id: hover
        cursorShape: root.conflicts ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: root.conflicts
        onTapped: root.conflictClicked()
    }
    ToolTip.visible: hover.hovered && root.kind !== ""
    ToolTip.delay: 300
    ToolTip.text: root.mark ? root.mark.toolTip : ""
}
