import QtQuick
import QtQuick.Controls
import QtTest
import Tavrick.Ui
import Tavrick.App

// The split sheet over a real session: it opens with an edit verb, takes assignments and
// messages from the keyboard, saves into the plan row, and cancels without a trace.
Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: sheetComponent
        SplitCommitSheet {}
    }

    TestCase {
        name: "SplitCommitSheet"
        when: windowShown

        function named(item, name) {
            const found = findChild(item, name)
            verify(found !== null, name)
            return found
        }
        function rowOf(session, subject) {
            for (let i = 0; i < session.plan.count; ++i) {
                if (session.plan.get(i).originalSubject === subject)
                    return i
            }
            return -1
        }
        // A sheet over the mixed repository, opened on "Spell out two numbers" (three hunks).
        function openSheet() {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo(Qt.resolvedUrl("file://" + fixtures.makeMixedRepo()))
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            const sheet = createTemporaryObject(sheetComponent, root, { session: session })
            const row = rowOf(session, "Spell out two numbers")
            verify(row >= 0)
            const id = session.plan.get(row).commitId
            verify(!sheet.visible)
            session.setVerb(id, "edit")
            tryVerify(() => sheet.opened)
            tryVerify(() => !sheet.sheet.loading)
            waitForRendering(sheet.contentItem)
            return { session: session, sheet: sheet, row: row }
        }
        function item(sheet, listName, index) {
            const list = named(sheet.contentItem, listName)
            list.positionViewAtIndex(index, ListView.Contain)
            const found = list.itemAtIndex(index)
            verify(found !== null, listName + " " + index)
            return found
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function hunkRow(s, hunk) {
            return item(s.sheet, "hunkList", s.sheet.sheet.rowOf(0, hunk))
        }

        function test_assignTypeAndSaveFromTheKeyboard() {
            const s = openSheet()
            const status = named(s.sheet.contentItem, "splitStatus")
            const list = named(s.sheet.contentItem, "hunkList")
            compare(status.text, "3 hunks unassigned")
            verify(!named(s.sheet.contentItem, "splitSave").enabled)

            // The hunks have the keys at once, the first one focused; its lines are on show.
            tryVerify(() => list.activeFocus)
            verify(named(hunkRow(s, 0), "hunkHead").border.width > 0)
            const menus = [0, 1, 2].map(i => named(hunkRow(s, i), "bucketMenu"))
            compare(menus[0].currentText, "Unassigned")
            compare(menus[0].Accessible.name, "Bucket")
            const line = offset => named(item(s.sheet, "hunkList", s.sheet.sheet.rowOf(0, 0) + offset), "hunkLine")
            compare(line(4).text, "-5")
            compare(String(line(4).color), String(Theme.removedLine))
            compare(line(5).text, "+five")
            compare(String(line(5).color), String(Theme.addedLine))
            compare(line(1).text, " 2")
            compare(String(line(1).color), String(Theme.primary))

            keyClick("1")
            compare(menus[0].currentText, "Bucket 1")
            keyClick(Qt.Key_Down)
            keyClick("2")
            compare(menus[1].currentText, "Bucket 2")
            compare(status.text, "1 hunk unassigned")
            keyClick(Qt.Key_Down)
            keyClick("2")
            compare(status.text, "2 buckets need a message")

            // A new bucket shows up in every menu and leaves the choices made alone; removing
            // a bucket renumbers the menus after it and unassigns its own hunks.
            mouseClick(named(s.sheet.contentItem, "addBucketButton"))
            compare(menus[0].count, 4)
            compare(menus[1].currentText, "Bucket 2")
            list.forceActiveFocus()
            keyClick("3")
            compare(menus[2].currentText, "Bucket 3")
            mouseClick(named(item(s.sheet, "bucketList", 1), "removeBucketButton"))
            compare(menus[2].count, 3)
            compare(menus[2].currentText, "Bucket 2")
            compare(menus[1].currentText, "Unassigned")
            verify(!named(item(s.sheet, "bucketList", 1), "removeBucketButton").visible)
            list.forceActiveFocus()
            keyClick(Qt.Key_Up)
            keyClick("2")
            compare(status.text, "2 buckets need a message")

            // The file's row takes a bucket for all its hunks, and folds them away.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            const fileMenu = named(item(s.sheet, "hunkList", 0), "fileBucketMenu")
            compare(fileMenu.displayText, "Mixed")
            keyClick("1")
            compare(fileMenu.displayText, "Bucket 1")
            compare(status.text, "1 bucket empty")
            keyClick(Qt.Key_Left)
            compare(list.count, 1)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick("2")

            mouseClick(named(item(s.sheet, "bucketList", 0), "messageField"))
            typeText("Five")
            compare(status.text, "1 bucket needs a message")
            keyClick(Qt.Key_Return) // not valid yet: nothing happens
            verify(s.sheet.opened)
            keyClick(Qt.Key_Tab)
            verify(named(item(s.sheet, "bucketList", 1), "messageField").activeFocus)
            typeText(" Twenty-five ")
            compare(status.text, "All hunks assigned")
            verify(named(s.sheet.contentItem, "splitSave").enabled)

            keyClick(Qt.Key_Return)
            tryVerify(() => !s.sheet.visible)
            compare(s.session.splitSheetCommitID, "")
            const saved = s.session.plan.get(s.row)
            compare(saved.bucketCount, 2)
            compare(saved.bucketSubjects, ["Five", " Twenty-five "])
            compare(saved.verb, "edit")
        }

        // The digit after the last bucket makes that bucket; one further out is left alone.
        // "Add" puts the keys in the new bucket's message.
        function test_digitsMakeTheNextBucketAndAddFocusesItsMessage() {
            const s = openSheet()
            const list = named(s.sheet.contentItem, "hunkList")
            tryVerify(() => list.activeFocus)
            const menu = named(hunkRow(s, 0), "bucketMenu")
            compare(s.sheet.sheet.bucketCount, 2)
            keyClick("3")
            compare(s.sheet.sheet.bucketCount, 3)
            compare(menu.currentText, "Bucket 3")
            keyClick("9")
            compare(s.sheet.sheet.bucketCount, 3)
            compare(menu.currentText, "Bucket 3")

            mouseClick(named(s.sheet.contentItem, "addBucketButton"))
            compare(s.sheet.sheet.bucketCount, 4)
            const field = named(item(s.sheet, "bucketList", 3), "messageField")
            tryVerify(() => field.activeFocus)
            typeText("Fourth")
            compare(field.text, "Fourth")
        }

        // The sheet takes the window's room as the window grows.
        function test_growsWithTheWindow() {
            const s = openSheet()
            const overlay = s.sheet.parent
            verify(s.sheet.width > 720, s.sheet.width)
            compare(s.sheet.width, overlay.width - 2 * s.sheet.margins - 80)
            compare(s.sheet.height, overlay.height - 2 * s.sheet.margins - 60)
        }

        function test_escapeClosesAnOpenMenuThenCancels() {
            const s = openSheet()
            keyClick(Qt.Key_Escape) // straight after opening, whatever has the focus
            tryVerify(() => !s.sheet.visible)
            compare(s.session.splitSheetCommitID, "")
            const id = s.session.plan.get(s.row).commitId
            s.session.openSplitSheet(id)
            tryVerify(() => s.sheet.opened && !s.sheet.sheet.loading)

            const menu = named(hunkRow(s, 0), "bucketMenu")
            menu.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            tryVerify(() => menu.popup.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.popup.visible)
            verify(s.sheet.opened)
            compare(menu.currentText, "Bucket 1")

            keyClick(Qt.Key_Escape)
            tryVerify(() => !s.sheet.visible)
            compare(s.session.splitSheetCommitID, "")
            const row = s.session.plan.get(s.row)
            compare(row.verb, "edit")
            verify(!row.hasEditPlan)

            // Opened again, the sheet starts afresh.
            s.session.openSplitSheet(id)
            tryVerify(() => s.sheet.opened && !s.sheet.sheet.loading)
            compare(named(s.sheet.contentItem, "splitStatus").text, "3 hunks unassigned")
        }
    }
}
