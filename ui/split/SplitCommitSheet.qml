import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// Cuts one plan row into several commits: each hunk goes to a bucket, each bucket becomes a
// commit with its own message. Shown while the session names a row to split.
// Keys: Up/Down step through the files and hunks, a digit puts the focused one in a bucket (0
// takes it out, the number after the last bucket makes one), Left/Right fold and unfold a file; Tab moves on to the messages, Escape
// cancels, Return saves once the split is valid. (Components are not bound: the rows' Loader
// builds them for the delegate they sit in.)
SheetPopup {
    id: root

    property RebaseSession session
    readonly property SplitSheetModel sheet: sheetModel

    objectName: "splitSheet"
    visible: sheetModel.active
    // As large as the window allows, less a margin: the hunks are read here.
    readonly property real roomWidth: parent ? parent.width - 2 * margins : 720
    readonly property real roomHeight: parent ? parent.height - 2 * margins : 820
    width: Math.max(Math.min(720, roomWidth), roomWidth - 80)
    height: Math.max(Math.min(540, roomHeight), roomHeight - 60)
    padding: 20

    SplitSheetModel {
        id: sheetModel
        session: root.session
    }

    component CountLabels: Row {
        id: counts
        property int added
        property int removed
        spacing: 8
        Label {
            visible: counts.added > 0
            text: "+" + counts.added
            color: Theme.addedLine
            font.family: Theme.monoFamily
            font.pixelSize: Theme.caption2Size
            font.bold: true
        }
        Label {
            visible: counts.removed > 0
            text: "\u2212" + counts.removed
            color: Theme.removedLine
            font.family: Theme.monoFamily
            font.pixelSize: Theme.caption2Size
            font.bold: true
        }
    }

    // The bucket of a hunk, or of a whole file ("Mixed" while its hunks differ). It leaves the
    // keyboard with the hunks list, where the digits do the same.
    component BucketMenu: ComboBox {
        id: bucketMenu
        property int choice: -1
        signal chosen(int bucket)
        model: sheetModel.bucketChoices
        textRole: "display"
        currentIndex: choice >= -1 ? choice + 1 : -1
        displayText: choice === -2 ? qsTr("Mixed") : currentText
        implicitContentWidthPolicy: ComboBox.WidestText
        font.pixelSize: Theme.captionSize
        focusPolicy: Qt.NoFocus
        onActivated: index => {
            bucketMenu.chosen(index - 1)
            hunkList.forceActiveFocus()
        }
    }

    // A labelled icon for the error and empty states.
    component StateTitle: RowLayout {
        id: stateTitle
        property alias symbol: stateIcon.symbol
        property alias text: stateLabel.text
        property color tone
        spacing: 6
        Icon {
            id: stateIcon
            color: stateTitle.tone
        }
        Label {
            id: stateLabel
            color: stateTitle.tone
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        focus: true
        // Reached only when the focused control leaves the key alone (an open menu keeps it).
        Keys.onReturnPressed: sheetModel.save()
        Keys.onEnterPressed: sheetModel.save()
        Keys.onEscapePressed: sheetModel.cancel()

        // Header
        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: qsTr("Split commit")
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                }
                RowLayout {
                    visible: sheetModel.shortHash !== ""
                    spacing: 6
                    Layout.fillWidth: true

                    Label {
                        text: sheetModel.shortHash
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: sheetModel.commitSubject
                        elide: Text.ElideRight
                        color: Theme.secondary
                    }
                }
            }
            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                symbol: "scissors"
                size: 20
                color: Theme.accentText
            }
        }

        SheetDivider {}

        // Content: the first state that applies.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: Math.max(form.implicitHeight, 200)

            ColumnLayout {
                visible: sheetModel.failed
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8

                StateTitle {
                    symbol: "exclamationmark.triangle"
                    text: qsTr("Couldn't load the diff")
                    tone: SheetStyle.failure
                }
                TextEdit {
                    Layout.fillWidth: true
                    text: sheetModel.loadError
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: Theme.secondary
                    selectionColor: Theme.accent
                    font.pixelSize: Theme.calloutSize
                }
            }

            ColumnLayout {
                visible: sheetModel.loading
                anchors.centerIn: parent
                spacing: 8

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Loading diff…")
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }

            ColumnLayout {
                visible: sheetModel.active && !sheetModel.loading && !sheetModel.failed
                         && sheetModel.hunkTotal === 0
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8

                StateTitle {
                    symbol: "tray"
                    text: qsTr("Nothing to split")
                    tone: Theme.secondary
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("This commit changes no file Tavrick can split — likely a merge commit or an empty commit.")
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
            }

            RowLayout {
                id: form
                visible: !sheetModel.loading && !sheetModel.failed && sheetModel.hunkTotal > 0
                anchors.fill: parent
                spacing: 14

                // Hunks column
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    spacing: 6

                    SheetHeading {
                        Layout.preferredHeight: addButton.implicitHeight
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("Hunks (%1)").arg(sheetModel.hunkTotal)
                    }
                    SheetBox {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        implicitHeight: 360

                        ListView {
                            id: hunkList
                            objectName: "hunkList"
                            Accessible.name: qsTr("Hunks")
                            anchors.fill: parent
                            anchors.margins: 1
                            clip: true
                            topMargin: 4
                            bottomMargin: 4
                            focus: true
                            activeFocusOnTab: true
                            keyNavigationEnabled: false
                            boundsBehavior: Flickable.StopAtBounds
                            model: sheetModel.hunks
                            readonly property real lineHeight: Math.ceil(lineMetrics.height)
                            readonly property real scrollBarWidth: ScrollBar.vertical.policy === ScrollBar.AlwaysOn
                                                                   ? ScrollBar.vertical.width : 0
                            ScrollBar.vertical: ScrollBar {
                                // Judged on the content alone: the size passes through 0 while the form is
                                // laid out, which would flash the bar.
                                policy: hunkList.visible && hunkList.contentHeight + hunkList.topMargin + hunkList.bottomMargin
                                        > hunkList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                                minimumSize: Math.min(1, 32 / Math.max(height, 1))
                            }
                            Keys.onPressed: event => {
                                event.accepted = sheetModel.handleKey(event.key, event.text, event.modifiers)
                            }
                            // Loaded, the hunks take the keys: a digit assigns at once.
                            onVisibleChanged: if (visible) forceActiveFocus()
                            Connections {
                                target: sheetModel
                                function onFocusChanged() {
                                    if (sheetModel.focusedRow >= 0)
                                        hunkList.positionViewAtIndex(sheetModel.focusedRow, ListView.Contain)
                                }
                            }
                            FontMetrics {
                                id: lineMetrics
                                font.family: Theme.monoFamily
                                font.pixelSize: Theme.captionSize
                            }

                            delegate: Item {
                                id: hunkRow
                                required property int index
                                required property int rowKind
                                required property string filePath
                                required property int fileIndex
                                required property int hunkIndex
                                required property string hunkHeader
                                required property int addedCount
                                required property int removedCount
                                required property int bucketIndex
                                required property int fileHunkCount
                                required property bool collapsed
                                required property string lineText
                                required property int lineKind
                                readonly property bool focused: index === sheetModel.focusedRow && hunkList.activeFocus
                                readonly property color tint: bucketIndex >= 0 ? Theme.bucketColor(bucketIndex) : "transparent"

                                width: ListView.view.width - hunkList.scrollBarWidth
                                implicitHeight: rowLoader.implicitHeight
                                Accessible.role: Accessible.ListItem
                                Accessible.name: rowKind === SplitSheetModel.RowKind.Line
                                                 ? (lineText.trim() !== "" ? lineText : qsTr("Blank line"))
                                               : rowKind === SplitSheetModel.RowKind.Hunk ? hunkHeader : filePath
                                Accessible.description: bucketIndex >= 0 ? qsTr("Bucket %1").arg(bucketIndex + 1)
                                                                         : qsTr("Unassigned")

                                Loader {
                                    id: rowLoader
                                    width: parent.width
                                    sourceComponent: hunkRow.rowKind === SplitSheetModel.RowKind.Line ? lineRow
                                                   : hunkRow.rowKind === SplitSheetModel.RowKind.Hunk ? hunkHead
                                                   : hunkRow.rowKind === SplitSheetModel.RowKind.File ? fileHead
                                                   : wholeFileHead
                                }
                                TapHandler {
                                    onTapped: {
                                        sheetModel.focusRow(hunkRow.index)
                                        hunkList.forceActiveFocus()
                                    }
                                }

                                // A hunk's rows carry its bucket's colour down their left edge.
                                Component {
                                    id: lineRow
                                    Item {
                                        implicitHeight: hunkList.lineHeight
                                        Rectangle {
                                            x: 6
                                            width: 3
                                            height: parent.height
                                            color: hunkRow.tint
                                        }
                                        Text {
                                            objectName: "hunkLine"
                                            x: 16
                                            width: parent.width - x - 6
                                            height: parent.height
                                            verticalAlignment: Text.AlignVCenter
                                            text: hunkRow.lineText
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font: lineMetrics.font
                                            color: lineColor.color
                                            DiffLineColor {
                                                id: lineColor
                                                kind: hunkRow.lineKind
                                            }
                                        }
                                    }
                                }
                                Component {
                                    id: hunkHead
                                    Rectangle {
                                        objectName: "hunkHead"
                                        implicitHeight: hunkHeadLine.implicitHeight + 8
                                        color: hunkRow.focused ? Qt.alpha(Theme.accent, 0.18) : Qt.alpha(Theme.hunkLine, 0.06)
                                        border.width: hunkRow.focused ? 1 : 0
                                        border.color: Theme.accentText
                                        Rectangle {
                                            x: 6
                                            width: 3
                                            height: parent.height
                                            color: hunkRow.tint
                                        }
                                        RowLayout {
                                            id: hunkHeadLine
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            anchors.leftMargin: 16
                                            anchors.rightMargin: 6
                                            spacing: 8
                                            Label {
                                                Layout.fillWidth: true
                                                text: hunkRow.hunkHeader
                                                elide: Text.ElideRight
                                                textFormat: Text.PlainText
                                                font: lineMetrics.font
                                                color: Theme.hunkLine
                                            }
                                            CountLabels {
                                                added: hunkRow.addedCount
                                                removed: hunkRow.removedCount
                                            }
                                            BucketMenu {
                                                objectName: "bucketMenu"
                                                Accessible.name: qsTr("Bucket")
                                                choice: hunkRow.bucketIndex
                                                onChosen: bucket => sheetModel.assign(hunkRow.hunkIndex, bucket)
                                            }
                                        }
                                    }
                                }
                                Component {
                                    id: fileHead
                                    Rectangle {
                                        objectName: "fileHead"
                                        implicitHeight: fileHeadLine.implicitHeight + 10
                                        color: hunkRow.focused ? Qt.alpha(Theme.accent, 0.18) : Theme.windowBackground
                                        border.width: hunkRow.focused ? 1 : 0
                                        border.color: Theme.accentText
                                        RowLayout {
                                            id: fileHeadLine
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            anchors.leftMargin: 4
                                            anchors.rightMargin: 6
                                            spacing: 6
                                            ToolButton {
                                                objectName: "collapseButton"
                                                implicitWidth: 20
                                                implicitHeight: 20
                                                padding: 0
                                                flat: true
                                                focusPolicy: Qt.NoFocus
                                                icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/"
                                                             + (hunkRow.collapsed ? "chevron.right" : "chevron.down") + ".svg"
                                                icon.width: 10
                                                icon.height: 10
                                                icon.color: Theme.secondary
                                                Accessible.name: hunkRow.collapsed ? qsTr("Show the hunks") : qsTr("Hide the hunks")
                                                onClicked: {
                                                    sheetModel.setCollapsed(hunkRow.fileIndex, !hunkRow.collapsed)
                                                    sheetModel.focusRow(sheetModel.rowOf(hunkRow.fileIndex, -1))
                                                    hunkList.forceActiveFocus()
                                                }
                                            }
                                            Label {
                                                Layout.fillWidth: true
                                                text: hunkRow.filePath
                                                elide: Text.ElideMiddle
                                                textFormat: Text.PlainText
                                                font.family: Theme.monoFamily
                                                font.pixelSize: Theme.calloutSize
                                                font.bold: true
                                            }
                                            Label {
                                                text: hunkRow.fileHunkCount === 1 ? qsTr("1 hunk") : qsTr("%1 hunks").arg(hunkRow.fileHunkCount)
                                                font.pixelSize: Theme.captionSize
                                                color: Theme.secondary
                                            }
                                            CountLabels {
                                                added: hunkRow.addedCount
                                                removed: hunkRow.removedCount
                                            }
                                            BucketMenu {
                                                objectName: "fileBucketMenu"
                                                Accessible.name: qsTr("Bucket for the whole file")
                                                choice: hunkRow.bucketIndex
                                                onChosen: bucket => sheetModel.assignFile(hunkRow.fileIndex, bucket)
                                            }
                                        }
                                    }
                                }
                                // A change to the file as a whole (renamed, mode, binary): one
                                // row, assigned like a hunk.
                                Component {
                                    id: wholeFileHead
                                    Rectangle {
                                        objectName: "wholeFileHead"
                                        implicitHeight: wholeFileLine.implicitHeight + 8
                                        color: hunkRow.focused ? Qt.alpha(Theme.accent, 0.18) : Qt.alpha(Theme.hunkLine, 0.06)
                                        border.width: hunkRow.focused ? 1 : 0
                                        border.color: Theme.accent
                                        Rectangle {
                                            x: 6
                                            width: 3
                                            height: parent.height
                                            color: hunkRow.tint
                                        }
                                        RowLayout {
                                            id: wholeFileLine
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            anchors.leftMargin: 16
                                            anchors.rightMargin: 6
                                            spacing: 8
                                            Icon {
                                                symbol: "doc.fill"
                                                size: Theme.captionSize
                                                color: Theme.hunkLine
                                            }
                                            Label {
                                                objectName: "wholeFileText"
                                                Layout.fillWidth: true
                                                text: hunkRow.hunkHeader
                                                elide: Text.ElideMiddle
                                                textFormat: Text.PlainText
                                                font.pixelSize: Theme.captionSize
                                                font.italic: true
                                                color: Theme.hunkLine
                                            }
                                            BucketMenu {
                                                objectName: "bucketMenu"
                                                Accessible.name: qsTr("Bucket")
                                                choice: hunkRow.bucketIndex
                                                onChosen: bucket => sheetModel.assign(hunkRow.hunkIndex, bucket)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // Buckets column
                ColumnLayout {
                    Layout.fillWidth: false
                    Layout.fillHeight: true
                    Layout.preferredWidth: Math.max(260, form.width * 0.3)
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        SheetHeading {
                            Layout.fillWidth: true
                            text: qsTr("Buckets (%1)").arg(sheetModel.bucketCount)
                        }
                        Button {
                            id: addButton
                            objectName: "addBucketButton"
                            flat: true
                            text: qsTr("Add")
                            icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/plus.svg"
                            icon.color: palette.windowText
                            icon.width: 12
                            icon.height: 12
                            font.pixelSize: Theme.captionSize
                            topPadding: 2
                            bottomPadding: 2
                            // The new bucket's message is what comes next.
                            onClicked: {
                                sheetModel.addBucket()
                                bucketList.positionViewAtEnd()
                                bucketList.itemAtIndex(bucketList.count - 1)?.focusMessage()
                            }
                        }
                    }
                    SheetBox {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        implicitHeight: bucketList.contentHeight + bucketList.topMargin + bucketList.bottomMargin + 2

                        ListView {
                            id: bucketList
                            objectName: "bucketList"
                            Accessible.name: qsTr("Buckets")
                            anchors.fill: parent
                            anchors.margins: 1
                            clip: true
                            topMargin: 8
                            bottomMargin: 8
                            leftMargin: 8
                            rightMargin: 8
                            spacing: 8
                            boundsBehavior: Flickable.StopAtBounds
                            model: sheetModel.buckets
                            ScrollBar.vertical: ScrollBar {
                                // Judged on the content alone: the size passes through 0 while the form is
                                // laid out, which would flash the bar.
                                policy: bucketList.visible && bucketList.contentHeight + bucketList.topMargin + bucketList.bottomMargin
                                        > bucketList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                            }

                            delegate: Rectangle {
                                id: card
                                required property int index
                                required property int number
                                required property int colorIndex
                                required property string subject
                                required property int hunkCount
                                required property string hunkCountText
                                required property int addedLines
                                required property int removedLines
                                required property bool canRemove
                                readonly property color tint: Theme.bucketColor(colorIndex)

                                function focusMessage() {
                                    messageField.forceActiveFocus()
                                }

                                width: ListView.view.width - 16
                                       - (bucketList.ScrollBar.vertical.policy === ScrollBar.AlwaysOn ? bucketList.ScrollBar.vertical.width : 0)
                                implicitHeight: cardColumn.implicitHeight + 20
                                radius: 8
                                color: Qt.alpha(tint, 0.06)
                                border.width: 1
                                border.color: Qt.alpha(tint, hunkCount > 0 ? 0.3 : 0.18)

                                ColumnLayout {
                                    id: cardColumn
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 8

                                    RowLayout {
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: 22
                                        spacing: 6

                                        Rectangle {
                                            implicitWidth: 18
                                            implicitHeight: 18
                                            radius: 9
                                            color: card.tint
                                            Label {
                                                anchors.centerIn: parent
                                                text: card.number
                                                color: "white"
                                                font.pixelSize: Theme.caption2Size
                                                font.bold: true
                                            }
                                        }
                                        Label {
                                            text: qsTr("Commit %1").arg(card.number)
                                            font.pixelSize: Theme.calloutSize
                                            font.weight: Font.DemiBold
                                        }
                                        Item {
                                            Layout.fillWidth: true
                                        }
                                        ToolButton {
                                            objectName: "removeBucketButton"
                                            visible: card.canRemove
                                            flat: true
                                            implicitWidth: 22
                                            implicitHeight: 22
                                            padding: 0
                                            icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/xmark.circle.fill.svg"
                                            icon.width: 13
                                            icon.height: 13
                                            icon.color: Theme.tertiary
                                            Accessible.name: qsTr("Remove bucket %1").arg(card.number)
                                            hoverEnabled: true
                                            ToolTip.visible: hovered
                                            ToolTip.delay: 600
                                            ToolTip.text: qsTr("Remove this bucket — its hunks become Unassigned")
                                            onClicked: sheetModel.removeBucket(card.index)
                                        }
                                    }
                                    TextField {
                                        id: messageField
                                        objectName: "messageField"
                                        Accessible.name: qsTr("Message of commit %1").arg(card.number)
                                        Layout.fillWidth: true
                                        placeholderText: qsTr("Commit message")
                                        text: card.subject
                                        font.pixelSize: Theme.calloutSize
                                        selectByMouse: true
                                        onTextEdited: sheetModel.setSubject(card.index, text)
                                    }
                                    RowLayout {
                                        visible: card.hunkCount === 0
                                        spacing: 4
                                        Icon {
                                            symbol: "arrow.left"
                                            size: 9
                                            color: Theme.tertiary
                                        }
                                        Label {
                                            text: qsTr("Assign hunks to this commit")
                                            font.pixelSize: Theme.captionSize
                                            color: Theme.tertiary
                                        }
                                    }
                                    RowLayout {
                                        visible: card.hunkCount > 0
                                        spacing: 8
                                        Label {
                                            text: card.hunkCountText
                                            font.pixelSize: Theme.captionSize
                                            color: Theme.secondary
                                        }
                                        CountLabels {
                                            added: card.addedLines
                                            removed: card.removedLines
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        SheetDivider {}

        // Footer
        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            RowLayout {
                id: statusRow
                spacing: 6
                readonly property bool valid: sheetModel.statusKind === SplitSheetModel.StatusKind.Valid
                readonly property color tone: valid ? SheetStyle.success : SheetStyle.warning
                Icon {
                    symbol: statusRow.valid ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
                    size: 14
                    color: statusRow.tone
                }
                Label {
                    objectName: "splitStatus"
                    text: sheetModel.statusText
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.Medium
                    color: statusRow.tone
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "splitCancel"
                text: qsTr("Cancel")
                onClicked: sheetModel.cancel()
            }
            Button {
                objectName: "splitSave"
                text: qsTr("Save")
                highlighted: true
                enabled: sheetModel.isValid && !sheetModel.loading
                onClicked: sheetModel.save()
            }
        }
    }
}
