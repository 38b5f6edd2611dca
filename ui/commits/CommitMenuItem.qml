import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.Ui

// A commit-list menu entry drawn from a CommitListLogic choice: a fixed icon column (the
// check mark, or the entry's own icon) so the texts of one menu line up. Hidden entries take
// no room, which a Menu does not do by itself.
MenuItem {
    id: control
    property var choice: ({ text: "", symbol: "", checked: false, enabled: true })
    // The key that does the same from the list, shown at the end of the entry.
    property string shortcutText: ""
    readonly property color textColor: highlighted ? palette.highlightedText : palette.windowText

    text: choice.text
    enabled: choice.enabled
    height: visible ? implicitHeight : 0

    contentItem: RowLayout {
        spacing: 6
        opacity: control.enabled ? 1 : 0.45
        Icon {
            Layout.preferredWidth: 16
            symbol: control.choice.checked ? "checkmark" : control.choice.symbol
            size: 14
            color: control.textColor
        }
        Label {
            objectName: "menuItemText"
            Layout.fillWidth: true
            text: control.text
            font: control.font
            elide: Text.ElideRight
            color: control.textColor
        }
        Label {
            objectName: "shortcutLabel"
            visible: text !== ""
            Layout.leftMargin: 12
            text: control.shortcutText
            font: control.font
            color: control.textColor
            opacity: 0.6
        }
    }
}
