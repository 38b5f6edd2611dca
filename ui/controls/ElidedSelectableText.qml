import QtQuick
import QtQuick.Controls
import Tavrick.Ui

// One line of text that can be selected while it fits and is cut in the middle when it does
// not: Qt's selectable text items cannot elide.
Item {
    id: root
    property string text
    property font font
    property color color: Theme.primary

    implicitWidth: selectable.implicitWidth
    implicitHeight: selectable.implicitHeight
    clip: true

    TextEdit {
        id: selectable
        width: root.width
        visible: implicitWidth <= root.width
        text: root.text
        font: root.font
        color: root.color
        readOnly: true
        selectByMouse: true
        selectionColor: Theme.accent
        selectedTextColor: Theme.palette.highlightedText
    }
    Label {
        anchors.fill: parent
        visible: !selectable.visible
        text: root.text
        font: root.font
        color: root.color
        elide: Text.ElideMiddle
    }
}
