import QtQuick
import QtQuick.Controls
import Tavrick.Ui

// "Resolve now…" on the row the forecast says will conflict: opens the resolver on that
// conflict before Apply. Loaded only on that row.
Button {
    property bool onSelection: false

    objectName: "resolveNowButton"
    text: qsTr("Resolve now…")
    flat: true
    focusPolicy: Qt.NoFocus // the list's C key does the same
    font.pixelSize: Theme.caption2Size
    topPadding: 1
    bottomPadding: 1
    leftPadding: 6
    rightPadding: 6
    palette.buttonText: onSelection ? Theme.textOnAccent : Theme.accentText
    Accessible.name: text
}
