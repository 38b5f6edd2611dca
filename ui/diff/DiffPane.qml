pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// The selected commit's `git show`: a header naming the commit, the two view toggles, and
// the text in virtualised rows of one height, so that huge diffs open at once and any place
// of them, wrapped or not, is reached without laying out what comes before it.
Rectangle {
    id: root
    property RebaseSession session
    color: Theme.windowBackground

    // A snapshot of the selected commit's row; what it shows never changes for a given hash.
    readonly property var commit: {
        if (!session || session.selectedID === "" || session.plan.count === 0)
            return null
        const row = session.plan.indexOf(session.selectedID)
        return row >= 0 ? session.plan.get(row) : null
    }
    readonly property font monoFont: Qt.font({ family: Theme.monoFamily, pixelSize: Theme.captionSize })

    component ViewToggle: AbstractButton {
        id: toggle
        required property string symbol
        required property bool on
        required property string tip

        implicitWidth: 22
        implicitHeight: 22
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        ToolTip.text: tip
        ToolTip.visible: hovered
        ToolTip.delay: 600
        Accessible.name: tip
        Accessible.checkable: true
        Accessible.checked: on

        background: Rectangle {
            radius: 5
            color: toggle.on ? Qt.alpha(Theme.primary, 0.1) : "transparent"
            border.width: toggle.visualFocus ? 1 : 0
            border.color: Theme.accentText
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                symbol: toggle.symbol
                size: 12
                color: toggle.on ? Theme.primary : Theme.tertiary
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 8

            Label {
                objectName: "shortHash"
                visible: root.commit !== null
                text: root.commit ? root.commit.shortHash : ""
                font.pixelSize: Theme.captionSize
                font.family: Theme.monoFamily
                color: Theme.secondary
            }
            Label {
                objectName: "title"
                Layout.fillWidth: true
                // Layouts round down to whole pixels, which would elide a title that fits.
                Layout.maximumWidth: Math.ceil(implicitWidth)
                text: root.commit ? root.commit.originalSubject : qsTr("Diff")
                textFormat: Text.PlainText
                font.pixelSize: Theme.headlineSize
                font.bold: true
                color: Theme.primary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Item {
                Layout.fillWidth: true
            }
            Label {
                objectName: "date"
                visible: root.commit !== null
                text: root.commit ? root.commit.date : ""
                font.pixelSize: Theme.captionSize
                color: Theme.tertiary
            }
            ViewToggle {
                objectName: "wordWrapToggle"
                symbol: "text.append"
                on: ViewSettings.wordWrap
                tip: on ? qsTr("Word wrap on (click to disable)") : qsTr("Word wrap off (click to enable)")
                onClicked: ViewSettings.wordWrap = !ViewSettings.wordWrap
            }
            ViewToggle {
                objectName: "lineNumbersToggle"
                symbol: "list.number"
                on: ViewSettings.lineNumbers
                tip: on ? qsTr("Line numbers on (click to hide)") : qsTr("Line numbers off (click to show)")
                onClicked: ViewSettings.lineNumbers = !ViewSettings.lineNumbers
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.textBackground

            DiffLineModel {
                id: lines
                objectName: "diffLines"
                // A conflict mark of the plan's forecast shows that conflict's hunks instead.
                text: !root.session ? "" : root.session.preview.showingConflict
                                           ? root.session.preview.conflictDiff : root.session.diffText
                // Another diff starts at its top left, wherever the last one was scrolled to.
                onTextChanged: list.contentX = -list.leftMargin
            }
            FontMetrics {
                id: metrics
                font: root.monoFont
            }
            // A property, unlike a call on the metrics, follows the font once it is set.
            TextMetrics {
                id: column
                font: root.monoFont
                text: " "
            }
            // The diff asked for has not arrived yet; the last one stays, dimmed, meanwhile.
            readonly property bool waiting: root.session !== null && root.session.isLoadingDiff
            Timer {
                id: waitingLong
                // Most diffs arrive within a frame or two: no flicker for those.
                interval: 150
                running: parent.waiting
            }
            BusyIndicator {
                objectName: "diffBusy"
                visible: parent.waiting && !waitingLong.running
                running: visible
                z: 1
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                implicitWidth: 24
                implicitHeight: 24
            }

            Label {
                objectName: "placeholder"
                visible: lines.lineCount === 0
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 24)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: parent.waiting ? qsTr("Loading diff…")
                      : root.session && root.session.plan.count > 0 ? qsTr("Select a commit to view its diff.")
                                                                    : qsTr("Open a repo to see commits and diffs here.")
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }

            ListView {
                id: list
                objectName: "diffList"
                Accessible.name: qsTr("Diff")
                readonly property bool wrap: ViewSettings.wordWrap
                readonly property int textX: ViewSettings.lineNumbers ? lines.gutterWidth + 10 : 0
                readonly property real rowHeight: Math.ceil(metrics.height)
                readonly property real columnWidth: column.advanceWidth
                // Unwrapped rows all share the width of the widest row, so the view scrolls
                // sideways without measuring every row.
                readonly property real naturalWidth: textX + Math.ceil(metrics.advanceWidth(lines.widestLine)) + 2
                readonly property int wrapColumns: wrap ? Math.max(8, Math.floor((width - leftMargin - rightMargin - textX
                                                                                  - ScrollBar.vertical.width) / columnWidth))
                                                        : 0

                // Rewrapping moves every row: keep the line at the top where it was.
                function rewrap() {
                    const top = indexAt(contentX + leftMargin, contentY + topMargin)
                    const line = lines.lineOfRow(top)
                    lines.wrapColumns = wrapColumns
                    if (line > 0)
                        positionViewAtIndex(lines.rowOfLine(line), ListView.Beginning)
                }
                onWrapColumnsChanged: rewrap()
                Component.onCompleted: lines.wrapColumns = wrapColumns

                visible: lines.lineCount > 0
                opacity: parent.waiting && !waitingLong.running ? 0.5 : 1
                anchors.fill: parent
                clip: true
                model: lines
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: wrap ? Flickable.VerticalFlick : Flickable.HorizontalAndVerticalFlick
                topMargin: 10
                bottomMargin: 10
                leftMargin: 12
                rightMargin: 12
                contentWidth: wrap ? width - leftMargin - rightMargin
                                   : Math.max(width - leftMargin - rightMargin, naturalWidth)
                onContentWidthChanged: returnToBounds()

                // Long enough to grab even when the diff runs to 100,000 lines.
                ScrollBar.vertical: ScrollBar {
                    objectName: "diffScrollBar"
                    policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    minimumSize: Math.min(1, 32 / Math.max(height, 1))
                }
                ScrollBar.horizontal: ScrollBar {
                    policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    minimumSize: Math.min(1, 32 / Math.max(width, 1))
                }

                delegate: Item {
                    id: row
                    required property string lineText
                    required property int lineNumber
                    required property int lineKind

                    width: list.contentWidth
                    height: list.rowHeight
                    ListView.onReused: line.deselect()

                    Text {
                        id: number
                        objectName: "lineNumber"
                        // Rows that continue a wrapped line carry no number.
                        visible: ViewSettings.lineNumbers && row.lineNumber > 0
                        width: lines.gutterWidth
                        horizontalAlignment: Text.AlignRight
                        text: row.lineNumber
                        textFormat: Text.PlainText
                        font: root.monoFont
                        color: Theme.tertiary
                    }
                    TextEdit {
                        id: line
                        objectName: "lineText"
                        x: list.textX
                        width: row.width - x
                        text: row.lineText
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.NoWrap
                        readOnly: true
                        selectByMouse: true
                        font: root.monoFont
                        tabStopDistance: lines.tabColumns * list.columnWidth
                        selectionColor: Theme.accent
                        selectedTextColor: Theme.palette.highlightedText
                        color: lineColor.color
                        DiffLineColor {
                            id: lineColor
                            kind: row.lineKind
                        }
                    }
                }
            }
        }
    }
}
