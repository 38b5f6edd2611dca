import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tavrick.Ui

// A menu entry that shows its action's shortcut at its end, which the style's entry does not.
MenuItem {
    id: control

    contentItem: RowLayout {
        spacing: 16
        IconLabel {
            Layout.fillWidth: true
            readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
            readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
            leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
            rightPadding: control.mirrored ? indicatorPadding : arrowPadding
            spacing: control.spacing
            mirrored: control.mirrored
            display: control.display
            alignment: Qt.AlignLeft
            icon: control.icon
            text: control.text
            font: control.font
            color: control.down || control.highlighted ? control.palette.highlightedText : control.palette.windowText
        }
        Label {
            objectName: "shortcutLabel"
            visible: text !== ""
            text: control.action ? ShortcutText.of(control.action.shortcut) : ""
            font: control.font
            color: control.down || control.highlighted ? control.palette.highlightedText : control.palette.windowText
            opacity: 0.6
        }
    }
}
