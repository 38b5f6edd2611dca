import QtQuick
import QtQuick.Controls
import Tavrick.App
import Tavrick.Ui

// Opens the confirmation of the rebase; Ctrl+Return.
Button {
    id: root
    property RebaseSession session
    readonly property bool hasActiveSession: session !== null
    readonly property bool hasChanges: hasActiveSession && session.hasChanges
    readonly property bool applying: hasActiveSession && session.isApplying
    // The plan is about to be replaced by the history on its way.
    readonly property bool loading: hasActiveSession && session.isLoading
    readonly property bool ready: hasChanges && !applying && !loading
    // A sheet over the window has the user's attention.
    property bool blocked: false
    signal confirmRequested()

    objectName: "applyButton"
    enabled: ready && !blocked
    text: applying ? qsTr("Applying…") : qsTr("Apply Rebase")
    icon.source: applying ? "" : "qrc:/qt/qml/Tavrick/Ui/icons/"
                                 + (hasChanges ? "checkmark.seal.fill" : "checkmark.seal") + ".svg"
    // Disabled, text and icon take the palette's disabled colour.
    readonly property color tone: hasChanges ? Theme.accentText : Theme.secondary
    palette.active.buttonText: tone
    palette.inactive.buttonText: tone
    icon.color: palette.buttonText
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: helpText
    readonly property string helpText: ready ? qsTr("Apply rebase (Ctrl+Return)")
                                               : hasActiveSession ? qsTr("Reorder a commit or change a verb to enable")
                                                                  : qsTr("Open a repo first")

    BusyIndicator {
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        visible: root.applying
        running: visible
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.enabled
        onActivated: root.clicked()
    }
    onClicked: if (enabled) confirmRequested()
}
