pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.Ui

// What the update check found: shown while it runs, then one of its three outcomes.
Dialog {
    id: root

    required property Updater updater
    readonly property int checkState: updater.state
    readonly property bool available: checkState === Updater.UpdateAvailable

    // Starts a check and shows its progress and result.
    function check() {
        updater.checkForUpdates()
        open()
    }

    anchors.centerIn: Overlay.overlay
    modal: true
    width: 420
    padding: 20
    title: ""

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            spacing: 10
            BusyIndicator {
                visible: root.checkState === Updater.Checking
                running: visible
                implicitWidth: 24
                implicitHeight: 24
            }
            Icon {
                visible: symbol !== ""
                size: 24
                symbol: root.checkState === Updater.UpToDate ? "checkmark.seal"
                      : root.checkState === Updater.UpdateAvailable ? "arrow.down.circle"
                      : root.checkState === Updater.Failed ? "exclamationmark.triangle" : ""
                color: root.checkState === Updater.Failed ? Theme.secondary : Theme.accentText
            }
            Label {
                objectName: "headline"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: Theme.title3Size
                font.bold: true
                text: {
                    switch (root.checkState) {
                    case Updater.UpToDate: return qsTr("Tavrick is up to date.")
                    case Updater.UpdateAvailable: return qsTr("Tavrick %1 is available").arg(root.updater.latestVersion)
                    case Updater.Failed: return qsTr("Couldn't check for updates")
                    default: return qsTr("Checking for updates…")
                    }
                }
            }
        }

        Label {
            objectName: "detail"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.secondary
            text: {
                switch (root.checkState) {
                case Updater.UpToDate: return qsTr("Version %1 is the newest version available.").arg(root.updater.currentVersion)
                case Updater.UpdateAvailable: return qsTr("You have version %1.").arg(root.updater.currentVersion)
                case Updater.Failed: return root.updater.errorMessage
                default: return qsTr("Version %1 is installed.").arg(root.updater.currentVersion)
                }
            }
        }

        ScrollView {
            visible: root.available && root.updater.releaseNotes !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 200)
            contentWidth: availableWidth
            TextArea {
                objectName: "notes"
                readOnly: true
                background: Rectangle {
                    color: Theme.textBackground
                    border.color: Theme.separator
                    radius: 4
                }
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.updater.releaseNotes
            }
        }

        Label {
            objectName: "link"
            visible: root.available
            Layout.fillWidth: true
            elide: Text.ElideMiddle
            font.pixelSize: Theme.captionSize
            font.underline: true
            color: Theme.accentText
            text: root.updater.releaseUrl
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: root.accept() }
        }
    }

    footer: Pane {
        padding: 20
        topPadding: 0
        background: null
        RowLayout {
            anchors.right: parent.right
            spacing: 8
            Button {
                visible: root.available
                text: qsTr("Later")
                onClicked: root.reject()
            }
            Button {
                text: root.available ? qsTr("Open Release Page")
                      : root.checkState === Updater.Checking ? qsTr("Close") : "OK"
                highlighted: true
                onClicked: root.accept()
            }
        }
    }
    // The link comes from the feed, which only names https pages.
    onAccepted: if (available) Qt.openUrlExternally(updater.releaseUrl)
}
