import QtQuick
import Tavrick.Ui

// The colour of a diff line of `kind` (a DiffLineModel.LineKind), wherever a diff is shown.
QtObject {
    property int kind: DiffLineModel.Plain
    readonly property color color: {
        switch (kind) {
        case DiffLineModel.Header: return Theme.secondary
        case DiffLineModel.Added: return Theme.addedLine
        case DiffLineModel.Removed: return Theme.removedLine
        case DiffLineModel.Hunk: return Theme.hunkLine
        default: return Theme.primary
        }
    }
}
