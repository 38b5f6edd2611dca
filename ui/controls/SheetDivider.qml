import QtQuick
import QtQuick.Layouts
import Tavrick.Ui

Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Theme.separator
}
