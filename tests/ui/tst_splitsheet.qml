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

        function test_assignTypeAndSaveFromTheKeyboard() {
            const s = openSheet()
            const status = named(s.sheet.contentItem, "splitStatus")
            compare(status.text, "3 hunks unassigned")
            verify(!named(s.sheet.contentItem, "splitSave").enabled)

            const menus = [0, 1, 2].map(i => named(item(s.sheet, "hunkList", i), "bucketMenu"))
            compare(menus[0].currentText, "Unassigned")
            compare(menus[0].Accessible.name, "Bucket")
            menus[0].forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(menus[0].currentText, "Bucket 1")
            keyClick(Qt.Key_Tab)
            verify(menus[1].activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(menus[1].currentText, "Bucket 2")
            compare(status.text, "1 hunk unassigned")
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Down)
            compare(status.text, "2 buckets need a message")

            // A new bucket shows up in every menu and leaves the choices made alone; removing
            // a bucket renumbers the menus after it and unassigns its own hunks.
            mouseClick(named(s.sheet.contentItem, "addBucketButton"))
            compare(menus[0].count, 4)
            compare(menus[1].currentText, "Bucket 2")
            menus[2].forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(menus[2].currentText, "Bucket 3")
            mouseClick(named(item(s.sheet, "bucketList", 1), "removeBucketButton"))
            compare(menus[2].count, 3)
            compare(menus[2].currentText, "Bucket 2")
            compare(menus[1].currentText, "Unassigned")
            verify(!named(item(s.sheet, "bucketList", 1), "removeBucketButton").visible)
            menus[1].forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(status.text, "2 buckets need a message")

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

        function test_escapeClosesAnOpenMenuThenCancels() {
            const s = openSheet()
            keyClick(Qt.Key_Escape) // straight after opening, whatever has the focus
            tryVerify(() => !s.sheet.visible)
            compare(s.session.splitSheetCommitID, "")
            const id = s.session.plan.get(s.row).commitId
            s.session.openSplitSheet(id)
            tryVerify(() => s.sheet.opened && !s.sheet.sheet.loading)

            const menu = named(item(s.sheet, "hunkList", 0), "bucketMenu")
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
