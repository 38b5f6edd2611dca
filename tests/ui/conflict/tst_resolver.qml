import QtQuick
import QtTest
import Tavrick.Ui
import Tavrick.App

// The resolver of the conflict sheet over a real stopped rebase, driven by the keyboard: going
// from conflict to conflict, choosing sides, editing in place, saving, and the keys overlay.
Item {
    id: root
    width: 1200
    height: 860

    Component {
        id: conflictComponent
        ConflictSheet {}
    }

    TestCase {
        name: "Resolver"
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

        function idOf(session, subject) {
            for (let row = 0; row < session.plan.count; ++row) {
                if (session.plan.get(row).originalSubject === subject)
                    return session.plan.get(row).commitId
            }
            return ""
        }

        function commit(path, file, content, subject) {
            fixtures.writeFile(path, file, content)
            fixtures.git(path, ["add", file])
            fixtures.git(path, ["commit", "-q", "-m", subject])
        }

        // Dropping `dropped` stops git on the commit after it; the sheet opens on the first file.
        function stoppedSheet(path, dropped) {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            session.setVerb(idOf(session, dropped), "drop")
            session.apply()
            tryVerify(() => session.stop.isStopped, 30000)
            const sheet = createTemporaryObject(conflictComponent, root, { session: session })
            tryVerify(() => sheet.opened)
            const pane = findNamed(sheet.contentItem, "resolverPane")
            tryVerify(() => !pane.resolver.loading && pane.resolver.kind !== ConflictResolver.NoFile,
                      30000)
            const list = findNamed(pane, "regionList")
            tryVerify(() => list.activeFocus)
            return { session: session, sheet: sheet, pane: pane, resolver: pane.resolver,
                     list: list }
        }

        function test_regionsChosenByKeys() {
            const path = fixtures.makeRepo(1)
            commit(path, "multi.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "Base multi")
            commit(path, "multi.txt", "1\nA\n3\n4\n5\n6\n7\nA\n9\n", "First edit")
            commit(path, "multi.txt", "1\nB\n3\n4\n5\n6\n7\nB\n9\n", "Second edit")
            const s = stoppedSheet(path, "First edit")
            const resolver = s.resolver
            compare(resolver.regionCount, 2)
            compare(resolver.currentRegion, 0)
            verify(resolver.commitLabel.indexOf("Second edit") >= 0)
            compare(findNamed(s.pane, "resolverProgress").text, "2 of 2 conflicts still open")
            // A screen reader can name every control of the sheet and its resolver.
            compare(fixtures.accessibilityGaps(s.sheet.contentItem), [])

            keyClick(Qt.Key_N)
            compare(resolver.currentRegion, 1)
            keyClick(Qt.Key_P)
            compare(resolver.currentRegion, 0)
            keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(resolver.currentRegion, 1)
            keyClick(Qt.Key_Up, Qt.AltModifier)

            // A choice moves on to the next open region.
            keyClick(Qt.Key_C)
            compare(resolver.currentRegion, 1)
            compare(resolver.openCount, 1)
            keyClick(Qt.Key_B, Qt.ShiftModifier)
            compare(resolver.openCount, 0)
            verify(resolver.canSave)
            // Undo opens the region again, and saving waits for it.
            keyClick(Qt.Key_U)
            compare(resolver.openCount, 1)
            verify(!resolver.canSave)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            wait(50)
            compare(s.session.stop.conflictedFiles.length, 1)
            keyClick(Qt.Key_B, Qt.ShiftModifier)

            keyClick(Qt.Key_S, Qt.ControlModifier)
            tryVerify(() => s.session.stop.conflictedFiles.length === 0, 30000)
            compare(fixtures.readFile(path + "/multi.txt"), "1\nB\n3\n4\n5\n6\n7\n8\nB\n9\n")
            compare(fixtures.git(path, ["show", ":multi.txt"]), "1\nB\n3\n4\n5\n6\n7\n8\nB\n9\n")

            mouseClick(findNamed(s.sheet.contentItem, "continueButton"))
            tryVerify(() => !s.session.stop.isStopped, 30000)
            compare(s.session.lastOutcomeKind, "success")
        }

        function test_editInPlaceAndKeysOverlay() {
            const path = fixtures.makeConflictRepo(0)
            const s = stoppedSheet(path, "First change")
            const resolver = s.resolver
            compare(resolver.path, "notes.txt")
            compare(resolver.regionCount, 1)

            // The keys are listed where ? shows them.
            keyClick("?")
            const overlay = s.pane.keysPopup
            tryVerify(() => overlay.opened)
            verify(resolver.keyHelp.some(line => line.keys === "Shift+B"))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !overlay.visible)
            tryVerify(() => s.list.activeFocus)

            // Edit starts from both sides, the branch's first; Escape ends it.
            keyClick(Qt.Key_E)
            let editor = null
            tryVerify(() => (editor = findNamed(s.list, "regionEditor")) !== null && editor.activeFocus)
            compare(editor.text, "base\nsecond")
            editor.selectAll()
            keyClick(Qt.Key_M)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_Escape)
            tryVerify(() => s.list.activeFocus)
            compare(resolver.openCount, 0)
            keyClick(Qt.Key_S, Qt.ControlModifier)

            // The next file comes up by itself; its whole file is taken from the branch.
            tryVerify(() => resolver.path === "shared.txt" && !resolver.loading, 30000)
            compare(fixtures.readFile(path + "/notes.txt"), "me\n")
            mouseClick(findNamed(s.pane, "fileBranch"))
            tryVerify(() => s.session.stop.conflictedFiles.length === 0, 30000)
            compare(fixtures.readFile(path + "/shared.txt"), "base\n")
        }
    }
}
