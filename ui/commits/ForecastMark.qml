import QtQuick
import Tavrick.Ui

// The forecast's mark on one plan row: applies, conflicts, becomes empty, a split that does not
// add up, a plan error, or not checked; resolved ahead, or a resolution gone out of date. Its
// row shows the tooltip and takes the click on a conflict, which shows the conflicting hunks.
Item {
    id: root
    property var mark: null // { kind, toolTip }, or null for no mark
    property bool stale: false // a newer forecast is being made
    property bool onSelection: false

    readonly property string kind: mark ? mark.kind : ""
    readonly property string toolTip: mark ? mark.toolTip : ""
    readonly property bool conflicts: kind === "conflict" || kind === "stale"

    implicitWidth: 14
    implicitHeight: 14
    opacity: stale ? 0.35 : 1

    Accessible.role: conflicts ? Accessible.Button : Accessible.StaticText
    Accessible.name: toolTip

    // On the accent of a selected row the colours would not read; white does.
    Icon {
        objectName: "forecastIcon"
        anchors.centerIn: parent
        visible: root.kind !== ""
        symbol: {
            switch (root.kind) {
            case "clean": return "checkmark.circle.fill"
            case "conflict": return "exclamationmark.triangle.fill"
            case "empty": return "tray"
            case "split": return "rectangle.split.3x1"
            case "warning": return "exclamationmark.circle.fill"
            case "error": return "xmark.circle.fill"
            case "unchecked": return "circle"
            case "resolved": return "checkmark.seal.fill"
            case "stale": return "exclamationmark.triangle"
            default: return ""
            }
        }
        size: 13
        color: {
            if (root.onSelection)
                return "white"
            switch (root.kind) {
            case "clean": return Theme.addedLine
            case "conflict": case "error": case "stale": return Theme.removedLine
            case "empty": return Theme.secondary
            case "split": case "warning": return Theme.bucketColor(2)
            case "unchecked": return Theme.tertiary
            case "resolved": return Theme.accentText
            default: return "transparent"
            }
        }
    }
}
