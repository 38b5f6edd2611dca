import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// The open repositories as tabs, and a button to open another. The row scrolls sideways with
// the wheel and always shows the active tab whole.
Rectangle {
    id: root
    property Workspace workspace
    readonly property int barHeight: 42
    readonly property int tabVerticalInset: 7
    readonly property int padding: 8

    implicitHeight: barHeight
    color: Theme.windowBackground

    // Activates the tab `delta` places along, round the ends.
    function step(delta) {
        const count = tabs.count
        let current = -1
        for (let i = 0; i < count; ++i) {
            if (tabs.itemAt(i) && tabs.itemAt(i).active)
                current = i
        }
        if (count < 2 || current < 0)
            return
        const next = tabs.itemAt((current + delta + count) % count)
        root.workspace.activeSessionID = next.tabSession.id
    }
    function revealActive() {
        for (let i = 0; i < tabs.count; ++i) {
            const tab = tabs.itemAt(i)
            if (tab && tab.active)
                scroller.reveal(tab)
        }
    }
    Connections {
        target: root.workspace
        function onActiveSessionIDChanged() { Qt.callLater(root.revealActive) }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: scroller
            objectName: "tabScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: tabRow.width + 2 * root.padding
            contentHeight: height
            clip: true
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            onWidthChanged: Qt.callLater(root.revealActive)
            onContentWidthChanged: Qt.callLater(root.revealActive)

            function scrollTo(x) {
                contentX = Math.max(0, Math.min(x, contentWidth - width))
            }
            function reveal(tab) {
                const left = tab.x
                const right = tab.x + tab.width + 2 * root.padding
                if (left < contentX)
                    scrollTo(left)
                else if (right > contentX + width)
                    scrollTo(right - width)
            }

            // A mouse wheel turns up and down: either way moves the row sideways.
            WheelHandler {
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                onWheel: event => {
                    const delta = Math.abs(event.angleDelta.x) > Math.abs(event.angleDelta.y)
                                ? event.angleDelta.x : event.angleDelta.y
                    scroller.scrollTo(scroller.contentX - delta / 2)
                }
            }

            Row {
                id: tabRow
                x: root.padding
                height: scroller.height
                spacing: 4
                Repeater {
                    id: tabs
                    model: root.workspace ? root.workspace.sessions : null
                    delegate: TabButtonView {
                        required property RebaseSession session
                        tabSession: session
                        workspace: root.workspace
                        height: tabRow.height
                        verticalInset: root.tabVerticalInset
                    }
                }
            }
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: root.barHeight - 12
            color: Theme.separator
        }
        ToolButton {
            objectName: "addTabButton"
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            flat: true
            icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/plus.svg"
            icon.color: Theme.secondary
            icon.width: 12
            icon.height: 12
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Open another repo (Ctrl+O)")
            Accessible.name: qsTr("Open another repo")
            onClicked: root.workspace.openPicker()
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }
}
