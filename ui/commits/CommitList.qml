pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tavrick.App
import Tavrick.Ui

// The plan of one repository, oldest commit first: a verb per row, rows dragged into a new
// order, a row picked as the new base. From the keyboard: Up/Down, PageUp/PageDown, Home/End
// select (with Shift, a range; Ctrl+click adds a row), Alt+Up/Alt+Down (or Ctrl) move the
// selected rows, P R E S F D give them a verb, Space opens the verb menu, Menu or Shift+F10 the
// context menu, Ctrl+F filters, ? shows the keys. The selected row stays in view whatever moves
// it; while a filter hides rows, nothing moves.
ColumnLayout {
    id: root
    property RebaseSession session
    signal openRepoRequested()

    readonly property bool editable: session !== null && !session.isApplying && !session.isLoading
    readonly property bool movable: editable && !filter.active
    readonly property int rowCount: session ? session.plan.count : 0
    readonly property alias filter: filter
    readonly property alias selection: selection
    // Wide enough for the widest chip, so every hash starts in one column.
    readonly property real chipSlotWidth: Math.max(62, Math.ceil(Math.max(
        glyphMetrics.advanceWidth + 4 + wideVerbMetrics.advanceWidth,
        glyphMetrics.advanceWidth + 4 + editMetrics.advanceWidth + 4 + splitCountMetrics.advanceWidth) + 16))

    spacing: 0

    // Rows here are the list's: the filter's, the same as the plan's while nothing is typed.
    function rowItem(row) {
        list.positionViewAtIndex(row, ListView.Contain)
        return list.itemAtIndex(row)
    }
    function openVerbMenu(row) {
        const item = row >= 0 && root.editable ? rowItem(row) : null
        if (item)
            verbMenu.openFor(item)
    }
    function openContextMenu(row) {
        const item = row >= 0 ? rowItem(row) : null
        if (item)
            contextMenu.openFor(item, 40, item.height)
    }
    // A row acted on keeps a selection it belongs to; another row is selected alone.
    function takeRow(row) {
        if (selection.ids.indexOf(filter.idAt(row)) < 0)
            selection.selectOnly(row)
        else
            session.selectCommit(filter.idAt(row))
    }
    // A closing menu hands focus to the window; take it back unless something else (a sheet
    // the menu opened) has it by then.
    function reclaimFocus() {
        const focused = root.Window.activeFocusItem
        if (focused === null || focused === root.Window.contentItem)
            list.forceActiveFocus()
    }
    function keepSelectionInView() {
        const row = session ? filter.rowOf(session.selectedID) : -1
        if (row >= 0 && list.height > 0) {
            // Rows that came since the last frame (a filter emptied) are laid out first, so the
            // scroll sees the list's real length and hands the rows on; otherwise placing the
            // row would build a page where the list stood and another one anew where it goes.
            list.forceLayout()
            scrollNear(row)
            list.positionViewAtIndex(row, ListView.Contain)
        }
    }
    // A row far out of view: scroll to where it will be first. A scroll hands the rows that
    // leave the view to the rows that come in; placing a row out of view builds a page anew
    // before it lets the old one go.
    function scrollNear(row) {
        if (list.itemAtIndex(row))
            return
        const topRow = list.indexAt(0, list.contentY + 1)
        const top = topRow >= 0 ? list.itemAtIndex(topRow) : null
        if (!top)
            return
        const step = top.height + list.spacing
        const y = top.y + (row - topRow) * step
        const bottom = list.originY + list.contentHeight - list.height
        list.contentY = Math.max(list.originY, Math.min(bottom, row > topRow ? y + step - list.height : y))
    }
    // Rows in a page of the list, judged by the selected row's height.
    function pageRows(row) {
        const item = list.itemAtIndex(row)
        return item ? Math.floor(list.height / (item.height + list.spacing)) - 1 : 1
    }
    function handleKey(event) {
        const row = filter.rowOf(session.selectedID)
        const vertical = event.key === Qt.Key_Up || event.key === Qt.Key_Down
        const delta = event.key === Qt.Key_Up ? -1 : 1
        const next = CommitListLogic.rowForKey(event.key, row, filter.count, pageRows(row))
        const verb = CommitListLogic.verbForKey(event.text, event.modifiers)
        if (vertical && (event.modifiers & (Qt.AltModifier | Qt.ControlModifier))) {
            if (root.movable)
                selection.move(delta)
        } else if (next >= 0) {
            if (event.modifiers & Qt.ShiftModifier)
                selection.extendTo(next)
            else
                selection.selectOnly(next)
        } else if (event.key === Qt.Key_Space) {
            openVerbMenu(row)
        } else if (event.key === Qt.Key_Menu
                   || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            openContextMenu(row)
        } else if (verb !== "") {
            if (root.editable)
                selection.applyVerb(verb)
        } else if (event.text.toLowerCase() === "c" && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
            root.session.openResolveAhead(session.selectedID)
        } else if (event.text === "?") {
            keysOverlay.open()
        } else if (event.key === Qt.Key_Escape && filter.active) {
            filterBar.text = ""
        } else {
            return
        }
        event.accepted = true
    }

    PlanFilterModel {
        id: filter
        plan: root.session ? root.session.plan : null
        text: filterBar.text
    }
    CommitSelection {
        id: selection
        session: root.session
        rows: filter
    }
    Shortcut {
        sequences: [StandardKey.Find]
        enabled: root.rowCount > 0
        onActivated: {
            filterBar.shown = true
            filterBar.focusField()
        }
    }
    KeysOverlay {
        id: keysOverlay
        onClosed: root.reclaimFocus()
    }

    // Rows draw plain texts; those that name no family take the one a Label has.
    Label {
        id: labelFont
        visible: false
    }
    TextMetrics {
        id: glyphMetrics
        font.pixelSize: 15
        font.bold: true
        font.family: Theme.monoFamily
        text: "\u2934"
    }
    TextMetrics {
        id: wideVerbMetrics
        font.pixelSize: Theme.captionSize
        font.family: Theme.monoFamily
        text: "squash"
    }
    TextMetrics {
        id: editMetrics
        font: wideVerbMetrics.font
        text: "edit"
    }
    TextMetrics {
        id: rowNumberMetrics
        font.pixelSize: Theme.caption2Size
        font.family: Theme.monoFamily
        text: String(root.rowCount)
    }
    TextMetrics {
        id: splitCountMetrics
        font.pixelSize: Theme.caption2Size
        font.family: Theme.monoFamily
        text: "(10)"
    }

    CommitListHeader {
        Layout.fillWidth: true
        session: root.session
        matchCount: filter.active ? filter.count : -1
        onMenuClosed: root.reclaimFocus()
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }
    CommitFilterBar {
        id: filterBar
        Layout.fillWidth: true
        visible: root.rowCount > 0 && (shown || filter.active)
        onDone: {
            shown = false
            list.forceActiveFocus()
        }
        onStepIntoList: list.forceActiveFocus()
    }

    ColumnLayout {
        objectName: "commitListEmptyState"
        visible: root.rowCount === 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 12

        Item {
            Layout.fillWidth: true // lets the column span the pane, so its items centre in it
            Layout.fillHeight: true
        }
        Icon {
            Layout.alignment: Qt.AlignHCenter
            symbol: "scissors"
            size: 36
            color: Theme.tertiary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("No repo loaded")
            font.pixelSize: Theme.headlineSize
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 280
            text: root.session ? root.session.status : ""
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "listOpenRepoButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Open Repo…")
            highlighted: true
            onClicked: root.openRepoRequested()
        }
        Item {
            Layout.fillHeight: true
        }
    }

    Rectangle {
        visible: root.rowCount > 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        color: Theme.textBackground

        ListView {
            id: list
            objectName: "commitListView"
            Accessible.name: qsTr("Commits")
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            focus: true
            activeFocusOnTab: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            spacing: 1
            // A jump (Home, End, a filter) gives the rows that leave the view to the rows that
            // come in, rather than building a page of rows anew.
            reuseItems: true
            cacheBuffer: 0
            // Always the filter: with nothing typed it passes the plan's rows and moves on, and
            // typing replaces rows in place, so the list never trades one model for another
            // (which would build every row in view anew).
            model: filter
            ScrollBar.vertical: ScrollBar {}
            Keys.onPressed: event => root.handleKey(event)
            // Shown again (an empty plan filled, a tab brought back): where the selection is.
            readonly property bool shown: visible && height > 0
            onShownChanged: if (shown) Qt.callLater(root.keepSelectionInView)

            delegate: CommitRow {
                id: row
                // Asked row by row: a selection can be every row of the plan.
                selected: selection.revision >= 0 && selection.contains(row.commitId)
                current: root.session !== null && row.commitId === root.session.selectedID
                         && selection.count > 1
                editable: root.editable
                movable: root.movable
                chipSlotWidth: root.chipSlotWidth
                rowNumberWidth: rowNumberMetrics.advanceWidth
                textFamily: labelFont.font.family
                onSelectRequested: modifiers => {
                    selection.click(row.index, modifiers)
                    list.forceActiveFocus()
                }
                onVerbMenuRequested: {
                    root.takeRow(row.index)
                    list.forceActiveFocus()
                    verbMenu.openFor(row)
                }
                onContextMenuRequested: (x, y) => {
                    root.takeRow(row.index)
                    list.forceActiveFocus()
                    contextMenu.openFor(row, x, y)
                }
                onDropped: fromRow => root.session.plan.moveRow(fromRow, row.index)
                // Read anew with each forecast (the revision), one row's mark at a time.
                forecastMark: root.session ? (root.session.preview.marksRevision,
                                              root.session.preview.markFor(row.commitId)) : null
                forecastStale: root.session !== null && root.session.preview.checking
                onConflictMarkClicked: {
                    root.session.selectCommit(row.commitId)
                    root.session.preview.showConflict()
                }
                onResolveAheadRequested: root.session.openResolveAhead(row.commitId)
            }
        }
    }

    // After the layout has caught up, so a fresh list or a reset model places the row right.
    Connections {
        target: root.session
        function onSelectedIDChanged() { Qt.callLater(root.keepSelectionInView) }
        function onLoadFinished() { Qt.callLater(root.keepSelectionInView) }
    }
    Connections {
        target: filter
        function onCountChanged() { Qt.callLater(root.keepSelectionInView) }
        function onRowsReplaced() { Qt.callLater(root.keepSelectionInView) }
        function onRowsMoved() { Qt.callLater(root.keepSelectionInView) }
        function onLayoutChanged() { Qt.callLater(root.keepSelectionInView) }
    }
    Component.onCompleted: Qt.callLater(keepSelectionInView)

    FittedMenu {
        id: verbMenu
        objectName: "verbMenu"
        property CommitRow row: null
        readonly property string verb: row ? row.verb : ""
        readonly property var sheet: row ? CommitListLogic.sheetChoice(row.verb, row.hasEditPlan, row.newMessage)
                                         : CommitListLogic.sheetChoice("", false, "")

        function openFor(target) {
            row = target
            popup(target.chip, 0, target.chip.height + 2)
        }
        onClosed: root.reclaimFocus()

        Instantiator {
            model: CommitListLogic.verbs
            delegate: CommitMenuItem {
                required property string modelData
                objectName: "verbItem_" + modelData
                choice: CommitListLogic.verbChoice(modelData, Theme.verbGlyphs[modelData], verbMenu.verb,
                                                   verbMenu.row ? verbMenu.row.hunkCount : -1)
                shortcutText: CommitListLogic.verbKey(modelData)
                // On every selected row, as the key does.
                onTriggered: selection.applyVerb(modelData)
            }
            onObjectAdded: (index, object) => verbMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => verbMenu.removeItem(object)
        }
        MenuSeparator {
            visible: verbMenu.sheet.text !== ""
            height: visible ? implicitHeight : 0
        }
        CommitMenuItem {
            objectName: "sheetItem"
            visible: verbMenu.sheet.text !== ""
            choice: verbMenu.sheet
            onTriggered: {
                if (verbMenu.verb === "edit")
                    root.session.openSplitSheet(verbMenu.row.commitId)
                else
                    root.session.openRewordSheet(verbMenu.row.commitId)
            }
        }
    }

    FittedMenu {
        id: contextMenu
        objectName: "rowContextMenu"
        property CommitRow row: null

        function openFor(target, x, y) {
            row = target
            popup(target, x, y)
        }
        onClosed: root.reclaimFocus()

        CommitMenuItem {
            objectName: "useAsBaseItem"
            choice: CommitListLogic.baseChoice(contextMenu.row ? root.session.plan.indexOf(contextMenu.row.commitId) : -1,
                                               root.rowCount)
            enabled: choice.enabled && root.editable
            onTriggered: root.session.setCustomBase(contextMenu.row.commitId)
        }
        CommitMenuItem {
            objectName: "resolveAheadItem"
            // Read anew with each forecast (the revision).
            choice: CommitListLogic.resolveChoice(contextMenu.row !== null && root.editable
                                                  && (root.session.preview.marksRevision,
                                                      root.session.canResolveAhead(contextMenu.row.commitId)))
            shortcutText: "C"
            onTriggered: root.session.openResolveAhead(contextMenu.row.commitId)
        }
        CommitMenuItem {
            objectName: "forgetResolutionItem"
            visible: contextMenu.row !== null && (root.session.preview.marksRevision,
                                                  root.session.hasResolution(contextMenu.row.commitId))
            choice: CommitListLogic.forgetResolutionChoice(root.editable)
            onTriggered: root.session.forgetResolution(contextMenu.row.commitId)
        }
    }
}
