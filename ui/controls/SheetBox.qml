import QtQuick
import Tavrick.Ui

// The text-coloured, outlined box the sheets put lists and editors in.
Rectangle {
    color: Theme.textBackground
    radius: 7
    border.width: 1
    border.color: SheetStyle.boxBorder
}
