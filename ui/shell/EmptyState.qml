import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.Ui

// The window with no repository open.
Rectangle {
    id: root
    signal openRequested()
    color: Theme.windowBackground

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 14
        Icon {
            Layout.alignment: Qt.AlignHCenter
            symbol: "scissors"
            size: 44
            color: Theme.tertiary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("No repos open")
            font.pixelSize: Theme.title3Size
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Open a git repo to start chopping commits.")
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            objectName: "emptyOpenButton"
            text: qsTr("Open Repo…")
            highlighted: true
            leftPadding: 18
            rightPadding: 18
            topPadding: 8
            bottomPadding: 8
            onClicked: root.openRequested()
        }
    }
}
