import QtQuick
import QtTest
import Tavrick.Ui
import Tavrick.App

// The reword and conflict sheets over real sessions: opening, keys, saving, and a real
// conflict resolved from the sheet.
Item {
    id: root
    width: 1000
    height: 760

    Component {
        id: rewordComponent
        RewordSheet {}
    }
    Component {
        id: conflictComponent
        ConflictSheet {}
    }
    Component {
        id: confirmComponent
        RebaseConfirmSheet {
            property int applies: 0
            property int cancels: 0
            onApplyRequested: ++applies
            onCancelled: ++cancels
        }
    }
    Component {
        id: resultComponent
        RebaseResultSheet {
            property int dones: 0
            onDone: ++dones
        }
    }

    TestCase {
        name: "Sheets"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function sessionFor(path) {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            return workspace.activeSession
        }

        function idOf(session, subject) {
            for (let row = 0; row < session.plan.count; ++row) {
                if (session.plan.get(row).originalSubject === subject)
                    return session.plan.get(row).commitId
            }
            return ""
        }

        function subjects(path) {
            return fixtures.git(path, ["log", "--reverse", "--format=%s"]).trim().split("\n")
        }

        function typeText(text) {
            for (const character of text)
                keyClick(character)
        }

        function test_reword() {
            const session = sessionFor(fixtures.makeRepo(4))
            const sheet = createTemporaryObject(rewordComponent, root, { session: session })
            verify(!sheet.visible)

            const id = idOf(session, "Commit 2")
            session.setVerb(id, "reword")
            tryVerify(() => sheet.opened)
            const editor = findNamed(sheet.contentItem, "rewordEditor")
            const status = findNamed(sheet.contentItem, "rewordStatus")
            const save = findNamed(sheet.contentItem, "rewordSave")
            tryVerify(() => editor.activeFocus)
            compare(editor.text, "Commit 2")
            compare(status.text, "Unchanged — saving will leave it as-is")
            verify(!save.enabled)

            // Return belongs to the editor: a new line, not a save.
            editor.cursorPosition = editor.length
            keyClick(Qt.Key_Return)
            typeText("Why")
            verify(sheet.visible)
            compare(editor.text, "Commit 2\nWhy")
            compare(status.text, "Will rewrite this commit's message")
            verify(save.enabled)

            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryVerify(() => !sheet.visible)
            compare(session.plan.get(session.plan.indexOf(id)).newMessage, "Commit 2\nWhy")
            compare(session.plan.get(session.plan.indexOf(id)).verb, "reword")

            // Opening it again shows the stored message; emptying it cannot be saved.
            session.openRewordSheet(id)
            tryVerify(() => sheet.opened)
            compare(editor.text, "Commit 2\nWhy")
            editor.selectAll()
            keyClick(Qt.Key_Delete)
            compare(status.text, "Empty — saving will leave the original intact")
            verify(!save.enabled)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            compare(session.plan.get(session.plan.indexOf(id)).newMessage, "Commit 2\nWhy")

            // Escape on a fresh reword puts the row back to pick.
            const other = idOf(session, "Commit 3")
            session.setVerb(other, "reword")
            tryVerify(() => sheet.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            compare(session.plan.get(session.plan.indexOf(other)).verb, "pick")
            compare(session.rewordSheetCommitID, "")
        }

        function test_confirmKeys() {
            const session = sessionFor(fixtures.makeRepo(4))
            session.setVerb(idOf(session, "Commit 3"), "drop")
            const sheet = createTemporaryObject(confirmComponent, root, { session: session })
            sheet.open()
            tryVerify(() => sheet.opened)
            const afterApply = findNamed(sheet.contentItem, "confirmAfterApply")
            compare(afterApply.text, "After Apply: <b>2</b> commits on main.")
            compare(findNamed(sheet.contentItem, "confirmPreview").count, 3)

            // Still open, the sheet follows the plan.
            session.setVerb(idOf(session, "Commit 3"), "pick")
            compare(afterApply.text, "After Apply: <b>3</b> commits on main.")

            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            compare(sheet.cancels, 1)
            sheet.open()
            tryVerify(() => sheet.opened)
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.visible)
            compare(sheet.applies, 1)
            compare(sheet.cancels, 1)
        }

        function test_resultDetailsAndCopying() {
            const path = fixtures.makeRepo(4)
            const session = sessionFor(path)
            session.setVerb(idOf(session, "Commit 3"), "drop")
            session.apply()
            tryVerify(() => !session.isApplying && session.hasLastOutcome, 30000)
            const sheet = createTemporaryObject(resultComponent, root, { session: session })
            sheet.open()
            tryVerify(() => sheet.opened)
            const content = sheet.contentItem
            compare(findNamed(content, "resultTitle").text, "Rebase complete")
            verify(session.lastOutcomeBackupRef.startsWith("refs/tavrick-backup/"))
            compare(findNamed(content, "resultRef").text, session.lastOutcomeBackupRef)
            verify(findNamed(content, "restoreHint").visible)

            const copyLog = findNamed(content, "copyLogButton")
            const copyFull = findNamed(content, "copyFullLogButton")
            verify(copyLog.visible && !copyFull.visible)
            mouseClick(findNamed(content, "detailsToggle"))
            verify(!copyLog.visible && copyFull.visible)
            verify(findNamed(content, "logText").visible)
            tryVerify(() => copyFull.x > 0) // laid out beside the toggle
            mouseClick(copyFull)
            compare(fixtures.clipboardText(), session.lastOutcomeLog)
            mouseClick(findNamed(content, "copyRefButton"))
            compare(fixtures.clipboardText(), session.lastOutcomeBackupRef)
            mouseClick(findNamed(content, "detailsToggle"))
            verify(copyLog.visible && !copyFull.visible)

            // Closed expanded and shown again, the details start collapsed.
            mouseClick(findNamed(content, "detailsToggle"))
            verify(sheet.showFullLog)
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.visible)
            compare(sheet.dones, 1)
            sheet.open()
            tryVerify(() => sheet.opened)
            verify(!sheet.showFullLog)
        }

        // An apply refused before it began has no backup to show: the sheet opens on its reason
        // and is as tall as what it says.
        function test_refusedResultHasNoEmptyBand() {
            const path = fixtures.makeRepo(4)
            const session = sessionFor(path)
            session.setVerb(idOf(session, "Commit 3"), "drop")
            fixtures.writeFile(path, "later.txt", "later\n")
            fixtures.git(path, ["add", "later.txt"])
            fixtures.git(path, ["commit", "-q", "-m", "Made meanwhile"])
            session.apply()
            tryVerify(() => !session.isApplying && session.hasLastOutcome, 30000)
            compare(session.lastOutcomeKind, "refused")
            const sheet = createTemporaryObject(resultComponent, root, { session: session })
            sheet.open()
            tryVerify(() => sheet.opened)
            const content = sheet.contentItem
            compare(findNamed(content, "resultTitle").text, "Rebase didn't start")
            verify(!findNamed(content, "resultRef").visible)
            verify(sheet.showFullLog)
            verify(findNamed(content, "logText").visible)
            compare(sheet.height, sheet.implicitHeight)
            // Folded, the buttons follow the reason's toggle with no band between.
            const toggle = findNamed(content, "detailsToggle")
            sheet.showFullLog = false
            tryCompare(sheet, "height", sheet.implicitHeight)
            const done = findNamed(content, "doneButton")
            const gap = done.mapToItem(content, 0, 0).y - toggle.mapToItem(content, 0, toggle.height).y
            verify(gap <= 40, gap)
        }

        function test_conflictResolvedFromTheSheet() {
            const path = fixtures.makeConflictRepo(2)
            const session = sessionFor(path)
            const sheet = createTemporaryObject(conflictComponent, root, { session: session })
            verify(!sheet.visible)

            session.setVerb(idOf(session, "First change"), "drop")
            session.apply()
            tryVerify(() => session.stop.isStopped, 30000)
            tryVerify(() => sheet.opened)

            const content = sheet.contentItem
            const status = findNamed(content, "conflictStatus")
            const refresh = findNamed(content, "refreshButton")
            const continueButton = findNamed(content, "continueButton")
            compare(findNamed(content, "filesHeader").text, "Conflicted files (2)")
            compare(status.text, "2 files still unresolved")
            compare(findNamed(content, "remainingHeader").text, "Remaining commits (2)")
            verify(!continueButton.enabled)
            compare(findNamed(content, "continue").help, "Resolve all listed files first")

            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Return)
            wait(50)
            verify(sheet.visible)
            verify(session.stop.isStopped)

            fixtures.writeFile(path, "shared.txt", "second\n")
            fixtures.git(path, ["add", "shared.txt"])
            mouseClick(refresh)
            tryCompare(status, "text", "1 file still unresolved")
            verify(!findNamed(content, "allResolved").visible)

            fixtures.writeFile(path, "notes.txt", "second\n")
            fixtures.git(path, ["add", "notes.txt"])
            mouseClick(refresh)
            tryCompare(status, "text", "Ready to continue")
            compare(findNamed(content, "filesHeader").text, "Conflicted files (0)")
            verify(findNamed(content, "allResolved").visible)
            verify(continueButton.enabled)
            compare(findNamed(content, "continue").help, "Resume the rebase from this commit")

            // Drag "Later 2" above "Later 1": git gets them in the new order.
            const list = findNamed(content, "remainingList")
            compare(list.model.get(1).subject, "Later 2")
            list.forceLayout()
            const grip = findNamed(list.itemAtIndex(1), "remainingGrip")
            const start = grip.mapToItem(list, grip.width / 2, grip.height / 2)
            const distance = list.itemAtIndex(1).height * 1.5
            mousePress(list, start.x, start.y)
            for (let step = 1; step <= 10; ++step) {
                mouseMove(list, start.x, start.y - step * distance / 10)
                wait(20)
            }
            mouseRelease(list, start.x, start.y - distance)
            compare(list.model.get(0).subject, "Later 2")

            mouseClick(continueButton)
            tryVerify(() => !session.stop.isStopped, 30000)
            tryVerify(() => !sheet.visible)
            compare(session.lastOutcomeKind, "success")
            compare(subjects(path), ["Base", "Second change", "Later 2", "Later 1"])
        }
    }
}
