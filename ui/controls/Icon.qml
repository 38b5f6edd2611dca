import QtQuick
import QtQuick.Controls.impl as ControlsImpl
import Tavrick.Ui

// One of the app's own icons, drawn in `color`.
ControlsImpl.IconImage {
    property string symbol
    property int size: 16
    source: symbol ? "qrc:/qt/qml/Tavrick/Ui/icons/" + symbol + ".svg" : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: Theme.primary
}
