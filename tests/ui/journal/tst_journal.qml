import QtQuick
import QtTest
import QtQuick.Controls
import Tavrick.Ui
import Tavrick.App

// Undo and the rewrite journal over a real rewrite: the result sheet's Undo, the status bar's,
// and restoring and deleting from the journal sheet.
Item {
    id: root
    width: 1000
    height: 760

    Component {
        id: resultComponent
        RebaseResultSheet {}
    }
    Component {
        id: journalComponent
        RewriteJournalSheet {}
    }
    Component {
        id: statusComponent
        StatusBar {
            width: root.width
        }
    }

    TestCase {
        name: "Journal"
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

        function subjects(path) {
            return fixtures.git(path, ["log", "--reverse", "--format=%s"]).trim().split("\n")
        }

        // Four commits with the newest two swapped by a real apply.
        function rewritten() {
            const path = fixtures.makeRepo(4)
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            tryVerify(() => session.plan.count === 3, 30000)
            session.movePlanItems([2], 1)
            session.apply()
            tryVerify(() => !session.isApplying && session.lastOutcomeKind === "success", 30000)
            tryVerify(() => session.canUndoRewrite, 30000)
            return { path: path, session: session }
        }

        function test_undoFromTheResultSheetAndTheStatusBar() {
            const run = rewritten()
            compare(subjects(run.path), ["Commit 1", "Commit 2", "Commit 4", "Commit 3"])
            const status = createTemporaryObject(statusComponent, root, { session: run.session })
            const statusUndo = findNamed(status, "statusUndoButton")
            verify(statusUndo.visible)

            const sheet = createTemporaryObject(resultComponent, root, { session: run.session })
            sheet.open()
            tryVerify(() => sheet.opened)
            const undo = findNamed(sheet.contentItem, "undoButton")
            verify(undo.visible)
            mouseClick(undo)
            tryVerify(() => !sheet.visible)
            tryVerify(() => run.session.status.startsWith("main is back at"), 30000)
            compare(subjects(run.path), ["Commit 1", "Commit 2", "Commit 3", "Commit 4"])
            // The restore is undoable in turn, from the status bar.
            tryVerify(() => statusUndo.visible, 30000)
            mouseClick(statusUndo)
            tryVerify(() => subjects(run.path)[2] === "Commit 4", 30000)
        }

        function test_journalRestoresAndDeletes() {
            const run = rewritten()
            const sheet = createTemporaryObject(journalComponent, root, { session: run.session })
            sheet.open()
            tryVerify(() => sheet.opened)
            const list = findNamed(sheet.contentItem, "journalList")
            tryVerify(() => list.count === 1 && !run.session.journal.isBusy, 30000)
            tryVerify(() => list.itemAtIndex(0) !== null)
            const entry = list.itemAtIndex(0)
            verify(findNamed(entry, "restoreButton").enabled)

            mouseClick(findNamed(entry, "restoreButton"))
            tryVerify(() => list.count === 2 && !run.session.journal.isBusy, 30000)
            compare(subjects(run.path), ["Commit 1", "Commit 2", "Commit 3", "Commit 4"])
            verify(findNamed(sheet.contentItem, "journalMessage").text.startsWith("main is back at"))

            // Delete asks first; the restore's own backup is the newest row.
            list.forceActiveFocus()
            list.currentIndex = 0
            keyClick(Qt.Key_Delete)
            const dialog = sheet.deleteConfirmation
            tryVerify(() => dialog.opened)
            compare(run.session.journal.count, 2)
            mouseClick(dialog.standardButton(Dialog.Ok))
            tryVerify(() => list.count === 1 && !run.session.journal.isBusy, 30000)
            verify(findNamed(sheet.contentItem, "journalMessage").text.startsWith("Deleted refs/tavrick-backup/"))

            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
        }

        // A backup naming a missing object is a readable row of its own that cannot be
        // restored; the entry beside it stays whole.
        function test_brokenEntryIsReadable() {
            const run = rewritten()
            fixtures.writeFile(run.path, ".git/refs/tavrick-backup/20200101-000000",
                               "0123456789012345678901234567890123456789\n")
            const sheet = createTemporaryObject(journalComponent, root, { session: run.session })
            sheet.open()
            tryVerify(() => sheet.opened)
            const list = findNamed(sheet.contentItem, "journalList")
            tryVerify(() => list.count === 2 && !run.session.journal.isBusy, 30000)
            tryVerify(() => list.itemAtIndex(1) !== null)
            const broken = list.itemAtIndex(1)
            const problem = findNamed(broken, "entryProblem")
            verify(problem.visible)
            verify(problem.text.includes("not in the repository"))
            verify(!findNamed(broken, "restoreButton").enabled)
            const whole = list.itemAtIndex(0)
            verify(!findNamed(whole, "entryProblem").visible)
            verify(findNamed(whole, "restoreButton").enabled)
            compare(whole.summary, "reordered 1")
        }

        // An Apply rolled back leaves its backup and no record of where the branch ended: the
        // journal does not call it a rewrite; the finished rewrite beside it reads as one.
        function test_rolledBackApplyIsNoRewrite() {
            const run = rewritten()
            fixtures.git(run.path, ["update-ref", "refs/tavrick-backup/20200101-000000", "HEAD~1"])
            const sheet = createTemporaryObject(journalComponent, root, { session: run.session })
            sheet.open()
            tryVerify(() => sheet.opened)
            const list = findNamed(sheet.contentItem, "journalList")
            tryVerify(() => list.count === 2 && !run.session.journal.isBusy, 30000)
            tryVerify(() => list.itemAtIndex(1) !== null)
            const failed = list.itemAtIndex(1)
            verify(failed.isUnfinished)
            verify(findNamed(failed, "entryUnfinished").visible)
            verify(failed.Accessible.description.startsWith("Not a rewrite"))
            const finished = list.itemAtIndex(0)
            verify(!finished.isUnfinished)
            verify(!findNamed(finished, "entryUnfinished").visible)
        }

        // The status bar's Cancel stops a rebase that would run for ten minutes (a smudge
        // filter sleeps at a checkout while .git/slow holds something) and puts the branch back.
        function test_cancelFromTheStatusBar() {
            const path = fixtures.makeRepo(4)
            const before = fixtures.git(path, ["rev-parse", "HEAD"])
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            tryVerify(() => session.plan.count === 3, 30000)
            // notes.rewriteRef takes git rebase -i, whose checkouts the filter slows down.
            fixtures.git(path, ["config", "notes.rewriteRef", "refs/notes/commits"])
            fixtures.git(path, ["config", "filter.slow.smudge",
                                "if [ -s .git/slow ]; then sleep 600; fi; cat"])
            fixtures.writeFile(path, ".git/info/attributes", "* filter=slow\n")
            fixtures.writeFile(path, ".git/slow", "yes")
            const status = createTemporaryObject(statusComponent, root, { session: session })
            const cancel = findNamed(status, "cancelApplyButton")
            verify(!cancel.visible)
            session.movePlanItems([2], 1)
            session.apply()
            tryVerify(() => cancel.visible && cancel.enabled)
            wait(1000)
            fixtures.writeFile(path, ".git/slow", "") // the rollback's own checkout is quick
            verify(session.isApplying)
            mouseClick(cancel)
            tryVerify(() => !session.isApplying, 30000)
            compare(session.lastOutcomeKind, "cancelled")
            compare(fixtures.git(path, ["rev-parse", "HEAD"]), before)
            verify(!cancel.visible)
        }
    }
}
