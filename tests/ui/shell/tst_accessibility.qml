import QtQuick
import QtQuick.Controls
import QtTest
import Tavrick.Ui
import Tavrick.App

// A screen reader can name every control of the main window, its menus and its sheets, the
// preferences and git's sequence editor; the commit list's rows read as verb, subject and marks.
Item {
    id: root
    width: 1100
    height: 700

    Component {
        id: mainComponent
        Main {}
    }
    Component {
        id: todoComponent
        TodoEditorWindow {}
    }

    TestCase {
        name: "Accessibility"
        when: windowShown

        // Walks items and the popups and windows they hold (data, not child items).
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
                parts.push(object.contentItem, object.header, object.footer)
            if (object.contentItem !== undefined && object.opened === undefined) // a window
                parts.push(object.contentItem)
            for (const part of parts) {
                const found = findNamed(part, name)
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

        function mainWindow() {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + fixtures.makeMixedRepo())
            verify(fixtures.settled(workspace))
            const window = createTemporaryObject(mainComponent, root, { workspace: workspace })
            window.requestActivate()
            tryVerify(() => window.active)
            // The tab's view is built a little after the window.
            tryVerify(() => findNamed(window, "commitListView") !== null
                            && findNamed(window, "commitListView").count === 4)
            return window
        }

        function cleanup() {
            root.Window.window.requestActivate()
            tryVerify(() => root.Window.active)
        }

        function test_everyControlIsNamed_data() {
            return [
                { tag: "main window", show: window => {} },
                { tag: "keys overlay", show: window => {
                    findNamed(window, "commitListView").forceActiveFocus()
                    keyClick("?")
                    tryVerify(() => findNamed(window, "keysOverlay").opened)
                } },
                { tag: "depth menu", show: window => mouseClick(findNamed(window, "depthButton")) },
                { tag: "open repo sheet", show: window => window.workspace.openPicker() },
                { tag: "split sheet", show: window => {
                    const session = window.activeSession
                    session.setVerb(idOf(session, "Spell out two numbers"), "edit")
                    tryVerify(() => window.sheetOpen)
                    tryVerify(() => findNamed(window, "hunkList") !== null
                                    && findNamed(window, "hunkList").count > 0)
                } },
                { tag: "reword sheet", show: window => {
                    const session = window.activeSession
                    session.setVerb(idOf(session, "Add a readme"), "reword")
                    tryVerify(() => window.sheetOpen)
                } },
                { tag: "confirm sheet", show: window => {
                    window.activeSession.movePlanItems([3], 2)
                    findNamed(window, "contentView").showConfirm = true
                    tryVerify(() => window.sheetOpen)
                } },
                { tag: "result sheet", show: window => {
                    const session = window.activeSession
                    session.movePlanItems([3], 2)
                    session.apply()
                    tryVerify(() => !session.isApplying && session.hasLastOutcome, 30000)
                    findNamed(window, "contentView").showOutcome = true
                    tryVerify(() => findNamed(window, "resultSheet").opened)
                } },
                { tag: "journal", show: window => {
                    keyClick(Qt.Key_J, Qt.ControlModifier | Qt.ShiftModifier)
                    tryVerify(() => window.sheetOpen)
                } },
            ]
        }
        function test_everyControlIsNamed(data) {
            const window = mainWindow()
            data.show(window)
            // The views finish their layout, a popup its transition, and on a busy machine the
            // rows' forecast marks arrive a little later.
            let gaps = fixtures.accessibilityGaps(window)
            for (let waited = 0; gaps.length > 0 && waited < 5000; waited += 50) {
                wait(50)
                gaps = fixtures.accessibilityGaps(window)
            }
            compare(gaps, [])
        }

        function test_preferencesAreNamed() {
            const window = mainWindow()
            const preferences = findNamed(window, "preferencesWindow")
            preferences.show()
            tryVerify(() => preferences.visible)
            for (const tab of [0, 1, 2]) {
                findNamed(preferences, "tabs").currentIndex = tab
                wait(50)
                compare(fixtures.accessibilityGaps(preferences), [], "tab " + tab)
            }
            preferences.close()
        }

        function test_sequenceEditorIsNamed() {
            const repo = fixtures.makeRepo(4)
            const editor = fixtures.newTodoEditor(fixtures.captureTodo(repo, 3, []), repo)
            const window = createTemporaryObject(todoComponent, root, { editor: editor })
            window.show()
            tryVerify(() => window.visible)
            compare(fixtures.accessibilityGaps(window), [])
        }

        // A row reads as what a sighted user sees on it: verb, subject and the forecast's mark.
        function test_rowsReadTheirVerbSubjectAndMarks() {
            const window = mainWindow()
            const session = window.activeSession
            session.setVerb(idOf(session, "Add a logo"), "drop")
            const list = findNamed(window, "commitListView")
            tryVerify(() => session.preview.summary.startsWith("Applies cleanly"), 10000)
            fixtures.accessibilityGaps(window) // turns the accessible names on
            const rows = Array.from(list.contentItem.children)
            const row = rows.find(item => item.commitId === idOf(session, "Add a logo"))
            verify(row)
            compare(row.Accessible.role, Accessible.ListItem)
            verify(row.Accessible.name.startsWith("drop: Add a logo"), row.Accessible.name)
            const clean = rows.find(item => item.commitId === idOf(session, "Add a readme"))
            tryVerify(() => clean.Accessible.name.indexOf("Applies cleanly.") >= 0,
                      5000, clean.Accessible.name)
        }
    }
}
