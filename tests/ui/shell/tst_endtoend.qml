import QtQuick
import QtTest
import Tavrick.Ui
import Tavrick.App

// Whole sessions driven as a person would: the window's content over a workspace, plans
// edited through the rows, menus and sheets, applied by git, and the repository checked.
Item {
    id: root
    width: 1200
    height: 840

    // The toolbar's Apply button above the content, wired as the main window wires them.
    Component {
        id: windowComponent
        Item {
            id: frame
            required property Workspace workspace
            property alias content: contentView
            property alias applyButton: applyButton
            anchors.fill: parent

            ApplyButton {
                id: applyButton
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 4
                session: frame.workspace.activeSession
                onConfirmRequested: contentView.showConfirm = true
            }
            ContentView {
                id: contentView
                y: 40
                width: parent.width
                height: parent.height - 40
                workspace: frame.workspace
            }
        }
    }

    TestCase {
        name: "EndToEnd"
        when: windowShown

        function init() {
            // A view that loops on its own size still works, so only the message tells.
            failOnWarning(/Binding loop detected/)
        }

        // Walks items and the popups they hold (a popup is data, not a child item).
        function findNamed(object, name) {
            if (!object)
                return null
            if (object.objectName === name)
                return object
            // A tab's view stays a moment, hidden, after the next tab's has come forward.
            if (object instanceof Loader && !object.visible)
                return null
            const parts = object.data !== undefined ? Array.from(object.data) : []
            if (object.opened !== undefined) // a popup
                parts.push(object.contentItem)
            for (const part of parts) {
                const found = findNamed(part, name)
                if (found)
                    return found
            }
            return null
        }
        // Views are built across frames: wait for the one asked for.
        function named(object, name) {
            tryVerify(() => findNamed(object, name) !== null, 10000, name)
            return findNamed(object, name)
        }
        function menuItem(menu, name) {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === name)
                    return menu.itemAt(i)
            }
            return null
        }
        // Clicks once the item's layouts have placed it: before that, the entries of a
        // menu or a row of buttons can all sit on one spot.
        function click(item) {
            tryVerify(() => {
                for (let ancestor = item; ancestor; ancestor = ancestor.parent) {
                    if (isPolishScheduled(ancestor))
                        return false
                }
                return true
            })
            mouseClick(item)
        }
        function typeText(text) {
            for (const character of text)
                keyClick(character)
        }

        function gitLines(path, args) {
            return fixtures.git(path, args).trim().split("\n")
        }
        function subjects(path) {
            return gitLines(path, ["log", "--reverse", "--format=%s"])
        }
        function revParse(path, rev) {
            return fixtures.git(path, ["rev-parse", rev]).trim()
        }
        function workingTreeStatus(path) {
            return fixtures.git(path, ["status", "--porcelain"]).trim()
        }

        // The window over a fresh workspace with `path` open.
        function openWindow(path) {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            verify(session !== null)
            const frame = createTemporaryObject(windowComponent, root, { workspace: workspace })
            const list = named(frame.content, "commitListView")
            tryVerify(() => list.count === session.plan.count && list.itemAtIndex(0) !== null)
            // The verb menu offers "edit" only once the hunks are counted (all rows at once).
            tryVerify(() => session.plan.get(0).hunkCount >= 0, 10000)
            return { path: path, session: session, frame: frame, list: list }
        }
        function indexOf(t, originalSubject) {
            for (let i = 0; i < t.session.plan.count; ++i) {
                if (t.session.plan.get(i).originalSubject === originalSubject)
                    return i
            }
            fail("no row " + originalSubject)
        }
        function row(t, index) {
            t.list.positionViewAtIndex(index, ListView.Contain)
            tryVerify(() => t.list.itemAtIndex(index) !== null)
            return t.list.itemAtIndex(index)
        }
        function chooseVerb(t, originalSubject, verb) {
            const chip = named(row(t, indexOf(t, originalSubject)), "verbChip")
            // The chip takes clicks only while the plan can be edited (not while a history or
            // a step is on its way); a slow run may still be settling.
            tryVerify(() => chip.enabled, 10000, "verb chip enabled")
            const menu = named(t.frame.content, "verbMenu")
            // Right after the window opens the list may still scroll the selection into view,
            // and a click taken during that lands beside the chip: click again, as a person would.
            for (let attempt = 0; attempt < 5 && !menu.opened; ++attempt) {
                click(chip)
                for (let waited = 0; waited < 2000 && !menu.opened; waited += 50)
                    wait(50)
            }
            verify(menu.opened, "verb menu opened")
            // The entries are made after the menu opens; a slow machine may not have them yet.
            tryVerify(() => menuItem(menu, "verbItem_" + verb) !== null, 5000, verb)
            const choice = menuItem(menu, "verbItem_" + verb)
            verify(choice.enabled, verb)
            click(choice)
            tryVerify(() => !menu.visible)
        }
        // Presses the row's grip and drags it by `dy` in small steps, as a hand would.
        function dragRow(t, index, dy) {
            const grip = named(row(t, index), "grip")
            const start = grip.mapToItem(t.list, grip.width / 2, grip.height / 2)
            mousePress(t.list, start.x, start.y)
            const steps = Math.ceil(Math.abs(dy) / 4)
            for (let i = 1; i <= steps; ++i) {
                mouseMove(t.list, start.x, start.y + dy * i / steps)
                wait(10)
            }
            mouseRelease(t.list, start.x, start.y + dy)
            wait(150) // let the displaced rows settle
        }
        // Opens the combo box's list and clicks the entry.
        function chooseEntry(combo, text) {
            click(combo)
            tryVerify(() => combo.popup.opened)
            const index = combo.find(text)
            verify(index >= 0, text)
            const entries = combo.popup.contentItem
            entries.positionViewAtIndex(index, ListView.Contain)
            tryVerify(() => entries.itemAtIndex(index) !== null)
            click(entries.itemAtIndex(index))
            tryVerify(() => !combo.popup.visible)
            compare(combo.currentText, text)
        }
        // Apply in the toolbar, then Apply in the confirmation; returns what it promised.
        function applyThroughConfirmation(t) {
            verify(t.frame.applyButton.enabled)
            click(t.frame.applyButton)
            const confirm = named(t.frame.content, "confirmSheet")
            tryVerify(() => confirm.opened)
            const promise = named(confirm.contentItem, "confirmAfterApply").text
            click(named(confirm.contentItem, "confirmApply"))
            tryVerify(() => !confirm.visible)
            return promise
        }
        function conflictSheet(t) {
            const sheet = named(t.frame.content, "conflictSheet")
            tryVerify(() => t.session.stop.isStopped && sheet.opened, 30000)
            return sheet
        }

        function test_splitRewordReorderAndApply() {
            const t = openWindow(fixtures.makeMixedRepo())
            const originalHead = revParse(t.path, "HEAD")
            const originalTree = revParse(t.path, "HEAD^{tree}")

            // Split "Spell out two numbers" (three hunks): the first hunk alone, then the rest.
            compare(t.session.plan.get(indexOf(t, "Spell out two numbers")).hunkCount, 3)
            chooseVerb(t, "Spell out two numbers", "edit")
            const split = named(t.frame.content, "splitSheet")
            tryVerify(() => split.opened && !split.sheet.loading)
            const hunks = named(split.contentItem, "hunkList")
            const buckets = named(split.contentItem, "bucketList")
            tryVerify(() => hunks.itemAtIndex(split.sheet.rowOf(0, 2)) !== null && buckets.itemAtIndex(1) !== null)
            const bucketOf = [1, 2, 2]
            for (let i = 0; i < bucketOf.length; ++i)
                chooseEntry(named(hunks.itemAtIndex(split.sheet.rowOf(0, i)), "bucketMenu"), "Bucket " + bucketOf[i])
            const messages = ["Spell out five", "Spell out the teens and twenties"]
            for (let i = 0; i < messages.length; ++i) {
                const field = named(buckets.itemAtIndex(i), "messageField")
                click(field)
                tryVerify(() => field.activeFocus)
                typeText(messages[i])
                compare(field.text, messages[i])
            }
            compare(named(split.contentItem, "splitStatus").text, "All hunks assigned")
            click(named(split.contentItem, "splitSave"))
            tryVerify(() => !split.visible)
            const splitRow = row(t, indexOf(t, "Spell out two numbers"))
            verify(named(splitRow, "bucketRows").visible)

            // Reword "Add a readme" with a subject and a body.
            chooseVerb(t, "Add a readme", "reword")
            const reword = named(t.frame.content, "rewordSheet")
            tryVerify(() => reword.opened)
            const editor = named(reword.contentItem, "rewordEditor")
            tryVerify(() => editor.activeFocus)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            typeText("Describe the project")
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            typeText("What it is for.")
            click(named(reword.contentItem, "rewordSave"))
            tryVerify(() => !reword.visible)

            // Drag "Add a logo" below the reworded readme.
            const logo = indexOf(t, "Add a logo")
            compare(indexOf(t, "Add a readme"), logo + 1)
            dragRow(t, logo, row(t, logo).height * 1.2)
            compare(indexOf(t, "Add a logo"), logo + 1)

            const promise = applyThroughConfirmation(t)
            const result = named(t.frame.content, "resultSheet")
            tryVerify(() => result.opened, 30000)
            compare(named(result.contentItem, "resultTitle").text, "Rebase complete")
            const backupRef = named(result.contentItem, "resultRef").text
            verify(backupRef.startsWith("refs/tavrick-backup/"), backupRef)
            compare(revParse(t.path, backupRef), originalHead)
            click(named(result.contentItem, "doneButton"))
            tryVerify(() => !result.visible)

            const expected = ["Add notes", "Spell out five", "Spell out the teens and twenties",
                              "Describe the project", "Add a logo", "One more note"]
            compare(subjects(t.path), expected)
            compare(promise, "After Apply: <b>" + (expected.length - 1) + "</b> commits on "
                    + t.session.branch + ".")
            compare(fixtures.git(t.path, ["log", "-1", "--format=%B", "HEAD~2"]).trim(),
                    "Describe the project\n\nWhat it is for.")
            // The first half of the split holds the first hunk only.
            const firstHalf = gitLines(t.path, ["show", "HEAD~4:notes.txt"])
            compare([firstHalf[4], firstHalf[14], firstHalf[24]], ["five", "15", "25"])
            compare(revParse(t.path, "HEAD^{tree}"), originalTree)
            compare(workingTreeStatus(t.path), "")

            // The list shows the whole new history again, with nothing left to apply.
            tryCompare(t.list, "count", expected.length - 1)
            compare(named(t.frame.content, "statusText").text,
                    "Loaded " + (expected.length - 1) + " commits (all) on " + t.session.branch + ".")
            verify(!t.session.hasChanges)
            verify(!t.frame.applyButton.enabled)
        }

        // The forecast tells before Apply: header, row marks, the hunks, the confirmation.
        function test_forecastBeforeApply() {
            const t = openWindow(fixtures.makeConflictRepo(2))
            const summary = named(t.frame.content, "forecastSummary")
            tryCompare(summary, "text", "Applies cleanly", 10000)
            chooseVerb(t, "First change", "drop")
            tryCompare(summary, "text", "Conflict at row 2 (2 files)", 10000)
            const mark = named(row(t, indexOf(t, "Second change")), "forecastMark")
            compare(mark.kind, "conflict")
            verify(mark.mark.toolTip.startsWith("Will conflict in notes.txt, shared.txt."),
                   mark.mark.toolTip)
            compare(named(row(t, indexOf(t, "Later 1")), "forecastMark").kind, "unchecked")

            click(mark)
            const lines = named(t.frame.content, "diffLines")
            tryVerify(() => lines.text.indexOf("+<<<<<<< the plan before row 2") >= 0)

            click(t.frame.applyButton)
            const confirm = named(t.frame.content, "confirmSheet")
            tryVerify(() => confirm.opened)
            compare(named(confirm.contentItem, "confirmForecast").text, "Conflict at row 2 (2 files)")
            verify(!named(confirm.contentItem, "confirmFinalTree").visible)
            click(named(confirm.contentItem, "confirmCancel"))
            tryVerify(() => !confirm.visible)
        }

        function test_conflictResolvedInTheEditorThenContinued() {
            const t = openWindow(fixtures.makeConflictRepo(2))
            chooseVerb(t, "First change", "drop")
            applyThroughConfirmation(t)
            const sheet = conflictSheet(t)
            const content = sheet.contentItem
            const status = named(content, "conflictStatus")
            compare(status.text, "2 files still unresolved")
            verify(!named(content, "continueButton").enabled)
            verify(!named(t.frame.content, "resultSheet").visible)

            compare(named(content, "stoppedCommit").text.replace(/^Stopped on \w+ /, ""),
                    "Second change")
            click(named(content, "diffToggle"))
            tryVerify(() => named(content, "stoppedDiff").text.indexOf("+second") >= 0)

            // Saved from an editor: Refresh only reads; marking is the user's call, and a file
            // still holding markers is refused with the reason.
            fixtures.writeFile(t.path, "shared.txt", "second\n")
            click(named(content, "refreshButton"))
            tryVerify(() => !t.session.stop.isRefreshingConflicts)
            compare(status.text, "2 files still unresolved")
            const files = named(content, "fileList")
            const rowFor = (path) => {
                for (let i = 0; i < files.count; ++i) {
                    const item = files.itemAtIndex(i)
                    if (item && item.path === path)
                        return item
                }
                return null
            }
            click(named(rowFor("notes.txt"), "markResolved"))
            tryVerify(() => named(content, "sheetError").text.indexOf("conflict markers") >= 0)
            click(named(rowFor("shared.txt"), "markResolved"))
            tryCompare(status, "text", "1 file still unresolved")
            compare(t.session.stop.conflictedFiles, ["notes.txt"])
            compare(t.session.status, "Conflict in 1 file — resolve and continue.")

            fixtures.writeFile(t.path, "notes.txt", "first and second\n")
            click(named(content, "markAllButton"))
            tryCompare(status, "text", "Ready to continue")
            compare(named(content, "sheetError").text, "")
            compare(t.session.status, "All conflicts resolved — ready to continue.")
            const continueButton = named(content, "continueButton")
            verify(continueButton.enabled)
            click(continueButton)
            tryVerify(() => !t.session.stop.isStopped && !t.session.isApplying, 30000)
            tryVerify(() => !sheet.visible)

            // The finish after a stop reports like an apply, with the backup ref.
            const result = named(t.frame.content, "resultSheet")
            tryVerify(() => result.opened)
            compare(named(result.contentItem, "resultTitle").text, "Rebase complete")
            verify(named(result.contentItem, "resultRef").text.startsWith("refs/tavrick-backup/"))
            click(named(result.contentItem, "doneButton"))
            tryVerify(() => !result.visible)

            compare(t.session.lastOutcomeKind, "success")
            compare(subjects(t.path), ["Base", "Second change", "Later 1", "Later 2"])
            compare(fixtures.git(t.path, ["show", "HEAD:notes.txt"]), "first and second\n")
            compare(fixtures.git(t.path, ["show", "HEAD:shared.txt"]), "second\n")
            compare(workingTreeStatus(t.path), "")
            tryCompare(t.list, "count", 3)
        }

        function test_conflictAborted() {
            const path = fixtures.makeConflictRepo(2)
            const before = subjects(path)
            const t = openWindow(path)
            chooseVerb(t, "First change", "drop")
            applyThroughConfirmation(t)
            const sheet = conflictSheet(t)
            const backupRef = t.session.lastOutcomeBackupRef
            verify(backupRef.startsWith("refs/tavrick-backup/"), backupRef)
            compare(gitLines(path, ["for-each-ref", "--format=%(refname)", "refs/tavrick-backup"]),
                    [backupRef])

            // Half-resolved work is thrown away with the rest.
            fixtures.writeFile(path, "shared.txt", "second\n")
            click(named(sheet.contentItem, "abortButton"))
            tryVerify(() => !t.session.stop.isStopped && !t.session.isApplying, 30000)
            tryVerify(() => !sheet.visible)

            compare(revParse(path, "HEAD"), revParse(path, backupRef))
            compare(fixtures.git(path, ["symbolic-ref", "--short", "HEAD"]).trim(), t.session.branch)
            compare(subjects(path), before)
            compare(workingTreeStatus(path), "")
            compare(named(t.frame.content, "statusText").text,
                    "Rebase aborted. Restored from backup.")
            const result = named(t.frame.content, "resultSheet")
            tryVerify(() => result.opened)
            compare(named(result.contentItem, "resultTitle").text, "Rebase aborted")
            compare(named(result.contentItem, "resultRef").text, backupRef)
            tryCompare(t.list, "count", before.length - 1)
        }
    }
}
