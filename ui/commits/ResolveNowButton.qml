import QtQuick
import QtQuick.Controls
import Tavrick.Ui

// "Resolve now…" on the row the forecast says will conflict: opens the resolver on that
// conflict before Apply. Loaded only on that row.
Button {
    property bool onSelection: false

    objectName: "resolveNowButton"
    // Short, so the subject keeps its room in a narrow list; the tooltip says the rest.
    text: qsTr("Resolve…")
    flat: true
    focusPolicy: Qt.NoFocus // the list's C key does the same
    font.pixelSize: Theme.caption2Size
    topPadding: 1
    bottomPadding: 1
    leftPadding: 6
    rightPadding: 6
    palette.buttonText: onSelection ? Theme.textOnAccent : Theme.accentText
    Accessible.name: qsTr("Resolve now")
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("Resolve this conflict now, so Apply does not stop here (C)")
}
