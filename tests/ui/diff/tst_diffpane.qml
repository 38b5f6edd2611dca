import QtQuick
import QtQuick.Controls
import QtTest
import Tavrick.Ui
import Tavrick.App

// The diff pane over real sessions: header, placeholders, toggles and the rows themselves.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: paneComponent
        DiffPane {
            anchors.fill: parent
        }
    }
    TextEdit {
        id: pasteTarget
        visible: false
    }

    TestCase {
        name: "DiffPane"
        when: windowShown

        function cleanup() {
            ViewSettings.wordWrap = false
            ViewSettings.lineNumbers = true
        }

        function open(path) {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo(Qt.resolvedUrl("file://" + path))
            verify(fixtures.settled(workspace))
            return workspace.activeSession
        }
        function paneFor(session) {
            return createTemporaryObject(paneComponent, root, { session: session })
        }
        function named(item, name) {
            const found = findChild(item, name)
            verify(found !== null, name)
            return found
        }
        // The row of line `index` (0-based), scrolled into view.
        function row(pane, index) {
            const list = named(pane, "diffList")
            list.positionViewAtIndex(index, ListView.Contain)
            waitForRendering(list)
            const item = list.itemAtIndex(index)
            verify(item !== null, "row " + index)
            return item
        }
        function indexOfLine(session, prefix) {
            return session.diffText.split("\n").findIndex(line => line.startsWith(prefix))
        }
        function commit(path, file, content, subject) {
            fixtures.writeFile(path, file, content)
            fixtures.git(path, ["add", "-A"])
            fixtures.git(path, ["commit", "-q", "-m", subject])
        }
        // A session on a commit that adds a 120-line file with a few awkward lines; the
        // newest commit after it adds one more long line.
        function openBig() {
            const path = fixtures.makeRepo(2)
            let body = ""
            for (let i = 1; i <= 120; ++i)
                body += "line " + i + "\n"
            body += "<b>not bold</b> &amp;\n\tindented\n" + "x".repeat(400) + " end\n"
            commit(path, "big.txt", body, "Add a big file")
            commit(path, "wide.txt", "y".repeat(400) + "\n", "Add a wide file")
            const session = open(path)
            session.selectCommit(session.plan.get(session.plan.count - 2).commitId)
            verify(fixtures.sessionSettled(session))
            return session
        }

        function test_headerNamesTheSelectedCommit() {
            const session = open(fixtures.makeMixedRepo())
            const pane = paneFor(session)
            const title = named(pane, "title")
            const newest = session.plan.get(session.plan.indexOf(session.selectedID))
            compare(named(pane, "shortHash").text, newest.shortHash)
            verify(named(pane, "shortHash").visible)
            compare(title.text, "One more note")
            compare(named(pane, "date").text, newest.date)
            verify(newest.date !== "")

            for (let row = 0; row < session.plan.count; ++row) {
                const item = session.plan.get(row)
                session.selectCommit(item.commitId)
                verify(fixtures.sessionSettled(session))
                compare(named(pane, "shortHash").text, item.shortHash)
                compare(title.text, item.originalSubject)
                waitForRendering(title)
                verify(!title.truncated, title.text + " is elided")
            }

            // The header names the commit itself, not the message it is about to get.
            const logo = session.plan.get(1)
            session.selectCommit(logo.commitId)
            verify(fixtures.sessionSettled(session))
            session.saveReword(logo.commitId, "Reworded\n", logo.originalSubject)
            compare(session.plan.get(1).subject, "Reworded")
            compare(title.text, "Add a logo")
        }

        function test_rowsShowTheWholeDiff() {
            const session = open(fixtures.makeRepo(3))
            const pane = paneFor(session)
            const lines = named(pane, "diffLines")
            verify(!named(pane, "placeholder").visible)
            verify(session.diffText.endsWith("\n"))
            compare(lines.lineCount, session.diffText.split("\n").length)
            compare(lines.gutterWidth, 20)

            // The final newline leaves an empty, numbered last row.
            const last = row(pane, lines.lineCount - 1)
            compare(named(last, "lineText").text, "")
            compare(named(last, "lineNumber").text, String(lines.lineCount))

            const added = row(pane, indexOfLine(session, "+Commit 3"))
            compare(named(added, "lineText").text, "+Commit 3")
            verify(Qt.colorEqual(named(added, "lineText").color, Theme.addedLine))
            const colours = { "+++": Theme.secondary, "---": Theme.secondary, "@@": Theme.hunkLine,
                              "diff --git": Theme.primary }
            for (const prefix in colours) {
                const edit = named(row(pane, indexOfLine(session, prefix)), "lineText")
                verify(Qt.colorEqual(edit.color, colours[prefix]), prefix + ": " + edit.color)
            }
        }

        function test_placeholders() {
            const cases = [
                { tag: "no session", session: null,
                  text: "Open a repo to see commits and diffs here." },
                { tag: "not a repository", text: "Open a repo to see commits and diffs here.",
                  session: open(fixtures.makeRepo(1).replace(/\/[^/]*$/, "")) },
                { tag: "nothing selected", text: "Select a commit to view its diff.",
                  session: open(fixtures.makeRepo(2)) },
            ]
            cases[2].session.selectCommit("")
            verify(fixtures.sessionSettled(cases[2].session))
            for (const c of cases) {
                const pane = paneFor(c.session)
                const placeholder = named(pane, "placeholder")
                verify(placeholder.visible, c.tag)
                compare(placeholder.text, c.text, c.tag)
                verify(!named(pane, "diffList").visible, c.tag)
                compare(named(pane, "title").text, "Diff", c.tag)
                verify(!named(pane, "shortHash").visible, c.tag)
                verify(!named(pane, "date").visible, c.tag)
            }
            compare(cases[1].session.plan.count, 0)
            verify(cases[2].session.plan.count > 0)
        }

        function test_togglesFlipTheSettings() {
            const pane = paneFor(openBig())
            const wrap = named(pane, "wordWrapToggle")
            const numbers = named(pane, "lineNumbersToggle")
            compare(wrap.ToolTip.text, "Word wrap off (click to enable)")
            compare(numbers.ToolTip.text, "Line numbers on (click to hide)")

            mouseClick(wrap)
            verify(ViewSettings.wordWrap)
            compare(wrap.ToolTip.text, "Word wrap on (click to disable)")
            mouseClick(numbers)
            verify(!ViewSettings.lineNumbers)
            compare(numbers.ToolTip.text, "Line numbers off (click to show)")

            mouseMove(numbers, numbers.width / 2, numbers.height / 2)
            tryVerify(() => numbers.ToolTip.toolTip.visible)

            // From the keyboard: Tab reaches both, Space flips.
            wrap.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(!ViewSettings.wordWrap)
            keyClick(Qt.Key_Tab)
            verify(numbers.activeFocus)
            keyClick(Qt.Key_Space)
            verify(ViewSettings.lineNumbers)
        }

        function test_lineNumbersAndGutter() {
            const session = openBig()
            const pane = paneFor(session)
            const lines = named(pane, "diffLines")
            verify(lines.lineCount > 120 && lines.lineCount < 1000)
            compare(lines.gutterWidth, 28)

            let first = row(pane, 0)
            compare(named(first, "lineNumber").text, "1")
            compare(named(first, "lineNumber").width, 28)
            compare(named(first, "lineText").x, 38)

            ViewSettings.lineNumbers = false
            first = row(pane, 0)
            verify(!named(first, "lineNumber").visible)
            compare(named(first, "lineText").x, 0)
        }

        function test_longLinesScrollOrWrap() {
            const session = openBig()
            const pane = paneFor(session)
            const list = named(pane, "diffList")
            const index = indexOfLine(session, "+xxxx")

            let edit = named(row(pane, index), "lineText")
            compare(edit.lineCount, 1)
            verify(edit.implicitWidth > list.width)
            verify(list.contentWidth >= edit.x + edit.implicitWidth,
                   list.contentWidth + " < " + (edit.x + edit.implicitWidth))
            verify(edit.width >= edit.implicitWidth)
            // Scrolled to the far right, the line's end is still inside the content.
            list.contentX = list.contentWidth + list.rightMargin - list.width
            waitForRendering(list)
            const end = edit.mapToItem(list, edit.positionToRectangle(edit.length).x, 0).x
            verify(end <= list.width - list.rightMargin + 1, end)

            // Wrapped, the line continues on unnumbered rows of the same height, each within
            // the width.
            ViewSettings.wordWrap = true
            const lines = named(pane, "diffLines")
            const first = lines.rowOfLine(index)
            compare(lines.rowOfLine(index + 1) - first, Math.ceil(400 / lines.wrapColumns))
            compare(list.contentX, -list.leftMargin)
            compare(list.contentWidth, list.width - list.leftMargin - list.rightMargin)
            for (const at of [first, first + 1]) {
                const wrapped = row(pane, at)
                edit = named(wrapped, "lineText")
                compare(edit.lineCount, 1)
                compare(wrapped.height, list.rowHeight)
                compare(edit.x + edit.width, list.contentWidth)
                verify(edit.implicitWidth <= edit.width, edit.implicitWidth + " > " + edit.width)
                compare(named(wrapped, "lineNumber").visible, at === first)
            }

            // Another commit's diff starts at the left edge, wherever the last one was.
            ViewSettings.wordWrap = false
            list.contentX = list.contentWidth + list.rightMargin - list.width
            verify(list.contentX > 0)
            session.selectCommit(session.plan.get(session.plan.count - 1).commitId)
            verify(fixtures.sessionSettled(session))
            verify(list.contentWidth > list.width)
            compare(list.contentX, -list.leftMargin)
        }

        // A big CRLF diff of long lines, wrapped: a jump to the middle builds only the rows
        // in view, one per display line, and rewrapping keeps the line at the top in place.
        function test_bigWrappedDiffBuildsOnlyWhatShows() {
            ViewSettings.wordWrap = true
            const pane = paneFor(open(fixtures.makeRepo(2)))
            const lines = named(pane, "diffLines")
            const list = named(pane, "diffList")
            const parts = []
            for (let i = 0; i < 100000; ++i)
                parts.push("+" + "word ".repeat(40) + i + "\r")
            lines.text = parts.join("\n")
            compare(lines.lineCount, 100000)
            verify(lines.rowCount() >= 200000, lines.rowCount())
            list.contentY = (list.contentHeight - list.height) / 2
            waitForRendering(list)
            verify(list.contentItem.children.length < 200, list.contentItem.children.length)
            const top = list.indexAt(list.contentX + list.leftMargin, list.contentY + list.topMargin)
            const item = list.itemAtIndex(top)
            compare(item.height, list.rowHeight)
            verify(!named(item, "lineText").text.includes("\r"))
            verify(!named(item, "lineText").text.includes("\u240d"))

            const line = lines.lineOfRow(top)
            verify(line > 30000 && line < 70000, line)
            ViewSettings.wordWrap = false
            waitForRendering(list)
            compare(list.indexAt(list.contentX + list.leftMargin, list.contentY + list.topMargin), line)
            verify(list.contentItem.children.length < 200, list.contentItem.children.length)
        }

        function test_textIsPlainAndCopyable() {
            const session = openBig()
            const pane = paneFor(session)
            const markup = named(row(pane, indexOfLine(session, "+<b>")), "lineText")
            compare(markup.text, "+<b>not bold</b> &amp;")
            compare(markup.length, markup.text.length)
            const tabbed = named(row(pane, indexOfLine(session, "+\t")), "lineText")
            compare(tabbed.text, "+\tindented")
            // Tabs stop every eight columns, as in a terminal.
            fuzzyCompare(tabbed.positionToRectangle(2).x, 8 * tabbed.positionToRectangle(1).x, 0.5)

            // Drag to select inside a row: the list must not take the drag for a flick.
            const list = named(pane, "diffList")
            const scrolled = Qt.point(list.contentX, list.contentY)
            mouseDrag(markup, 80, markup.height / 2, -60, 0)
            verify(markup.selectedText.length > 0)
            compare(Qt.point(list.contentX, list.contentY), scrolled)
            markup.selectAll()
            keyClick(Qt.Key_C, Qt.ControlModifier)
            pasteTarget.text = ""
            pasteTarget.paste()
            compare(pasteTarget.text, "+<b>not bold</b> &amp;")
        }
    }
}
