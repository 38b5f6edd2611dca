import QtQuick
import QtTest
import Tavrick.Ui
import Tavrick.App

// Resolving a forecast conflict before Apply, by the keyboard: C on the row the forecast says
// will conflict opens the resolver on that conflict; the choices are the stop's own; saving
// keeps the resolution with the row, which is then marked resolved, and Apply runs through
// without stopping.
Item {
    id: root
    width: 1200
    height: 860

    Component {
        id: listComponent
        CommitList {
            width: 600
            height: 400
        }
    }
    Component {
        id: sheetComponent
        AheadResolveSheet {}
    }

    TestCase {
        name: "ResolveAhead"
        when: windowShown

        function findNamed(object, name) {
            if (object.objectName === name)
                return object
            const kids = object.data !== undefined ? object.data : []
            for (let i = 0; i < kids.length; ++i) {
                const found = findNamed(kids[i], name)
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
        function markOf(session, subject) {
            const mark = session.preview.markFor(idOf(session, subject))
            return mark ? mark.kind : ""
        }

        function test_resolveAheadByKeys() {
            const path = fixtures.makeRepo(1)
            commit(path, "multi.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "Base multi")
            commit(path, "multi.txt", "1\nA\n3\n4\n5\n6\n7\nA\n9\n", "First edit")
            commit(path, "multi.txt", "1\nB\n3\n4\n5\n6\n7\nB\n9\n", "Second edit")
            commit(path, "later.txt", "later\n", "Later")
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            const view = createTemporaryObject(listComponent, root, { session: session })
            const sheet = createTemporaryObject(sheetComponent, root, { session: session })
            const list = findNamed(view, "commitListView")
            tryVerify(() => list.count === session.plan.count)

            session.setVerb(idOf(session, "First edit"), "drop")
            tryVerify(() => markOf(session, "Second edit") === "conflict", 30000)
            compare(markOf(session, "Later"), "unchecked")

            // The row offers it; C on the selected row opens it.
            let button = null
            const rowItem = list.itemAtIndex(session.plan.indexOf(idOf(session, "Second edit")))
            tryVerify(() => (button = findNamed(rowItem, "resolveNowButton")) !== null)
            tryVerify(() => button.visible && button.width > 10)
            session.selectCommit(idOf(session, "Second edit"))
            list.forceActiveFocus()
            keyClick(Qt.Key_C)
            tryVerify(() => sheet.opened)
            const pane = findNamed(sheet.contentItem, "resolverPane")
            const resolver = pane.resolver
            tryVerify(() => !resolver.loading && resolver.kind === ConflictResolver.Text, 30000)
            compare(resolver.regionCount, 2)
            verify(resolver.commitLabel.indexOf("Second edit") >= 0)
            tryVerify(() => findNamed(pane, "regionList").activeFocus)
            compare(fixtures.accessibilityGaps(sheet.contentItem), [])
            verify(!findNamed(sheet.contentItem, "aheadSave").enabled)

            // The resolver's own keys: this commit's side, then both with the branch's first.
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_B, Qt.ShiftModifier)
            compare(resolver.openCount, 0)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            tryVerify(() => findNamed(sheet.contentItem, "aheadSave").enabled)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryVerify(() => !sheet.visible)

            // Resolved ahead: the forecast goes on past it, and nothing is written yet.
            tryVerify(() => markOf(session, "Second edit") === "resolved", 30000)
            tryVerify(() => markOf(session, "Later") === "clean", 30000)
            compare(session.preview.summary, "Applies cleanly with 1 conflict resolved ahead")
            compare(fixtures.readFile(path + "/multi.txt"), "1\nB\n3\n4\n5\n6\n7\nB\n9\n")

            session.apply()
            tryVerify(() => !session.isApplying, 30000)
            verify(!session.stop.isStopped)
            compare(session.lastOutcomeKind, "success")
            compare(fixtures.git(path, ["show", "HEAD~1:multi.txt"]), "1\nB\n3\n4\n5\n6\n7\n8\nB\n9\n")
        }

        // An edit that changes what the row merges leaves the resolution stale: said on the
        // row, offered again, and forgotten from the context menu.
        function test_staleResolutionIsOfferedAgain() {
            const path = fixtures.makeRepo(1)
            commit(path, "s.txt", "base\n", "Base s")
            commit(path, "s.txt", "a\n", "A")
            commit(path, "s.txt", "b\n", "B")
            commit(path, "s.txt", "d\n", "D")
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            const sheet = createTemporaryObject(sheetComponent, root, { session: session })
            session.setVerb(idOf(session, "A"), "drop")
            tryVerify(() => markOf(session, "B") === "conflict", 30000)
            session.openResolveAhead(idOf(session, "B"))
            tryVerify(() => sheet.opened)
            const resolver = findNamed(sheet.contentItem, "resolverPane").resolver
            tryVerify(() => !resolver.loading && resolver.kind === ConflictResolver.Text, 30000)
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryVerify(() => !sheet.visible)
            tryVerify(() => markOf(session, "B") === "resolved", 30000)
            verify(session.hasResolution(idOf(session, "B")))

            // Without the commit that added the file, B meets a deletion instead.
            session.setVerb(idOf(session, "Base s"), "drop")
            tryVerify(() => markOf(session, "B") === "stale", 30000)
            verify(session.canResolveAhead(idOf(session, "B")))
            session.forgetResolution(idOf(session, "B"))
            verify(!session.hasResolution(idOf(session, "B")))
            tryVerify(() => markOf(session, "B") === "conflict", 30000)
        }
    }
}
