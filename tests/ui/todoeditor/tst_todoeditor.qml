import QtQuick
import QtTest
import Tavrick.Ui
import Tavrick.App

// The sequence editor's window over a todo list real git wrote: rows dragged and given verbs
// by hand, and what reaches git's file.
Item {
    id: root
    width: 200
    height: 200

    Component {
        id: windowComponent
        TodoEditorWindow {}
    }

    TestCase {
        name: "TodoEditorWindow"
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
        function named(item, name) {
            const found = findNamed(item, name)
            verify(found !== null, name)
            return found
        }
        function rows(editor) {
            const result = []
            for (let i = 0; i < editor.count; ++i)
                result.push(editor.data(editor.index(i, 0), TodoEditor.VerbRole) + " "
                            + editor.data(editor.index(i, 0), TodoEditor.SubjectRole))
            return result
        }
        // The todo's own lines without git's help text.
        function commands(path) {
            return fixtures.readFile(path).split("\n").filter(line => line !== "" && !line.startsWith("#"))
        }

        function openWindow(commitCount, args, commentChar) {
            const repo = fixtures.makeRepo(commitCount)
            if (commentChar)
                fixtures.git(repo, ["config", "core.commentChar", commentChar])
            const todo = fixtures.captureTodo(repo, commitCount - 1, args)
            const editor = fixtures.newTodoEditor(todo, repo)
            const window = createTemporaryObject(windowComponent, root, { editor: editor })
            window.requestActivate()
            tryVerify(() => window.active)
            const list = named(window.contentItem, "todoList")
            tryVerify(() => list.itemAtIndex(editor.count - 1) !== null)
            return { todo: todo, editor: editor, window: window, list: list }
        }

        function test_dragChooseAndStart() {
            const t = openWindow(4, ["--exec", "true"])
            compare(rows(t.editor), ["pick Commit 2", "pick Commit 3", "pick Commit 4"])
            compare(t.list.itemAtIndex(0).author, "Test Author")

            // Drag the first row by its grip below the second, as a hand would.
            const grip = findNamed(t.list.itemAtIndex(0), "grip")
            const start = grip.mapToItem(t.list, grip.width / 2, grip.height / 2)
            const rowHeight = t.list.itemAtIndex(0).height
            mousePress(t.list, start.x, start.y)
            for (let i = 1; i <= 20; ++i) {
                mouseMove(t.list, start.x, start.y + rowHeight * 1.4 * i / 20)
                wait(10)
            }
            mouseRelease(t.list, start.x, start.y + rowHeight * 1.4)
            compare(rows(t.editor), ["pick Commit 3", "pick Commit 2", "pick Commit 4"])

            // The second row's menu: squash it into the first.
            const combo = findNamed(t.list.itemAtIndex(1), "verbCombo")
            compare(combo.model, ["pick", "edit", "squash", "fixup", "drop"])
            mouseClick(combo)
            tryVerify(() => combo.popup.opened)
            mouseClick(combo.popup.contentItem.itemAtIndex(2))
            tryVerify(() => !combo.popup.visible)
            compare(rows(t.editor)[1], "squash Commit 2")

            const startButton = named(t.window.footer, "startButton")
            mouseClick(startButton)
            verify(t.editor.started)
            tryVerify(() => !t.window.visible)
            const lines = commands(t.todo)
            compare(lines.length, 6)
            verify(lines[0].startsWith("pick ") && lines[0].endsWith(" Commit 3"), lines[0])
            compare(lines[1], "exec true")
            verify(lines[2].startsWith("squash ") && lines[2].endsWith(" Commit 2"), lines[2])
            compare(lines[3], "exec true")
            verify(lines[4].endsWith(" Commit 4"), lines[4])
        }

        function test_keysAndAFoldWithNothingAbove() {
            const t = openWindow(4, [])
            const before = fixtures.readFile(t.todo)
            t.list.forceActiveFocus()
            keyClick(Qt.Key_F)
            const startButton = named(t.window.footer, "startButton")
            verify(!startButton.enabled)
            verify(named(t.window.footer, "problemLabel").text.includes("Commit 2"))
            keySequence("Ctrl+Return") // refused while the plan cannot run
            verify(!t.editor.started)

            keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(rows(t.editor), ["pick Commit 3", "fixup Commit 2", "pick Commit 4"])
            verify(startButton.enabled)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_D)
            compare(rows(t.editor)[2], "drop Commit 4")

            // Escape first closes an open verb menu, and only then gives up: git's file stays
            // as it was and git stops without rewriting anything.
            let finished = null
            t.editor.finished.connect(started => finished = started)
            const combo = findNamed(t.list.itemAtIndex(0), "verbCombo")
            mouseClick(combo)
            tryVerify(() => combo.popup.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !combo.popup.visible)
            compare(finished, null)
            t.list.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(finished, false)
            compare(fixtures.readFile(t.todo), before)
        }

        // git's help text starts with the repository's comment character, which may be a verb
        // letter: those lines are git's comments, not rows.
        function test_commentCharacter_data() {
            return [
                { tag: "d", commentChar: "d", rows: ["pick Commit 2", "pick Commit 3"] },
                { tag: "e", commentChar: "e", rows: ["pick Commit 2", "pick Commit 3"] },
                { tag: "auto", commentChar: "auto", rows: ["pick Commit 2", "pick Commit 3"] },
            ]
        }
        function test_commentCharacter(data) {
            const t = openWindow(3, [], data.commentChar)
            compare(rows(t.editor), data.rows)
            verify(/^Rebase [0-9a-f]+\.\.[0-9a-f]+ onto /.test(t.editor.summary), t.editor.summary)
            compare(t.editor.problem, "")
            const before = fixtures.readFile(t.todo)
            verify(t.editor.start())
            compare(fixtures.readFile(t.todo), before)
        }

        function test_closingTheWindowCancels() {
            const t = openWindow(3, [])
            const before = fixtures.readFile(t.todo)
            t.list.forceActiveFocus()
            keyClick(Qt.Key_D)
            t.window.close()
            verify(!t.editor.started)
            compare(fixtures.readFile(t.todo), before)
            t.editor.setVerb(0, "pick") // over: nothing changes any more
            compare(rows(t.editor)[0], "drop Commit 2")
        }
    }
}
