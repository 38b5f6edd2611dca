import QtQuick
import QtQuick.Controls
import Tavrick.Ui

// "Resolve now…" on the row the forecast says will conflict: opens the resolver on that
// conflict before Apply. Loaded only on that row.
Button {
    property bool onSelection: false

    objectName: "resolveNowButton"
    // An icon only, so the subject keeps its room in a narrow list; the tooltip says the rest.
    text: qsTr("Resolve now…")
    display: AbstractButton.IconOnly
    icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/pencil.svg"
    icon.color: onSelection ? Theme.textOnAccent : Theme.accentText
    icon.width: 13
    icon.height: 13
    flat: true
    focusPolicy: Qt.NoFocus // the list's C key does the same
    padding: 3
    // The style's background asks for a wide button; the icon is all this one shows.
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: qsTr("Resolve now")
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("Resolve this conflict now, so Apply does not stop here (C)")
}
