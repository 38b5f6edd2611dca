import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.Ui

// The commit list's filter field. Escape empties it and hands the keys back to the list;
// Down and Return go to the list and keep the filter.
Rectangle {
    id: root
    property alias text: field.text
    // Asked for (Ctrl+F) while still empty.
    property bool shown: false
    signal done()
    signal stepIntoList()

    function focusField() {
        field.forceActiveFocus()
        field.selectAll()
    }

    implicitHeight: row.implicitHeight + 12
    color: Theme.windowBackground

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 6

        TextField {
            id: field
            objectName: "filterField"
            Layout.fillWidth: true
            placeholderText: qsTr("Filter by subject, hash or author")
            Accessible.name: qsTr("Filter the commits")
            Accessible.description: placeholderText
            font.pixelSize: Theme.calloutSize
            selectByMouse: true
            Keys.onEscapePressed: {
                field.clear()
                root.done()
            }
            Keys.onDownPressed: root.stepIntoList()
            Keys.onReturnPressed: root.stepIntoList()
            Keys.onEnterPressed: root.stepIntoList()
        }
        ToolButton {
            objectName: "clearFilterButton"
            visible: field.text !== ""
            implicitWidth: 22
            implicitHeight: 22
            padding: 0
            focusPolicy: Qt.NoFocus
            icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/xmark.circle.fill.svg"
            icon.width: 13
            icon.height: 13
            icon.color: Theme.tertiary
            Accessible.name: qsTr("Clear the filter")
            onClicked: {
                field.clear()
                root.done()
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }
}
