import QtQuick
import QtTest
import Tavrick.Ui

// The commit list over real sessions: rows, drag and keyboard reordering, the verb and
// context menus, split previews and the empty state.
Item {
    id: root
    width: 700
    height: 600

    Component {
        id: listComponent
        CommitList {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: openSpy
        signalName: "openRepoRequested"
    }

    TestCase {
        name: "CommitList"
        when: windowShown

        // Menus are not children of any item, so look through `data` too.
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
        function menuItem(menu, name) {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === name)
                    return menu.itemAt(i)
            }
            return null
        }

        function openList(repoPath) {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + repoPath)
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            verify(session !== null)
            const view = createTemporaryObject(listComponent, root, { session: session })
            const list = findNamed(view, "commitListView")
            tryVerify(() => list.count === session.plan.count && list.itemAtIndex(0) !== null)
            return { session: session, view: view, list: list }
        }
        function row(list, index) {
            list.positionViewAtIndex(index, ListView.Contain)
            tryVerify(() => list.itemAtIndex(index) !== null)
            return list.itemAtIndex(index)
        }
        function planIds(session) {
            const ids = []
            for (let i = 0; i < session.plan.count; ++i)
                ids.push(session.plan.get(i).commitId)
            return ids
        }
        function openVerbMenu(view, list, index) {
            const chip = findNamed(row(list, index), "verbChip")
            mouseClick(chip)
            const menu = findNamed(view, "verbMenu")
            tryVerify(() => menu.opened)
            return menu
        }
        // Presses the row's grip and drags it by `dy` in small steps, as a hand would.
        function dragRow(list, index, dy) {
            const grip = findNamed(row(list, index), "grip")
            const start = grip.mapToItem(list, grip.width / 2, grip.height / 2)
            mousePress(list, start.x, start.y)
            const steps = Math.ceil(Math.abs(dy) / 4)
            for (let i = 1; i <= steps; ++i) {
                mouseMove(list, start.x, start.y + dy * i / steps)
                wait(10)
            }
            mouseRelease(list, start.x, start.y + dy)
            wait(150) // let the displaced rows settle
        }

        function test_rowsFollowThePlan() {
            const repo = fixtures.makeRepo(5)
            fixtures.git(repo, ["branch", "stacked", "HEAD~2"])
            const t = openList(repo)
            compare(t.list.count, 4)
            const subjects = []
            for (let i = 0; i < 4; ++i) {
                const item = row(t.list, i)
                compare(findNamed(item, "subjectLabel").text, t.session.plan.get(i).subject)
                compare(findNamed(item, "rowNumber").text, String(i + 1))
                // Another branch on a row's commit is named on the row.
                const chip = findNamed(item, "branchChip")
                compare(chip ? chip.text : "", i === 1 ? "stacked" : "")
                subjects.push(findNamed(item, "subjectLabel").text)
            }
            compare(subjects.slice().sort(), ["Commit 2", "Commit 3", "Commit 4", "Commit 5"])
            compare(findNamed(t.view, "depthLabel").text, "4 commits")
            compare(findNamed(t.view, "branchBadge").text, t.session.branch)
            verify(!findNamed(t.view, "commitListEmptyState").visible)
        }

        // Built over a session that has loaded already (a restored tab): its row shows selected.
        function test_listBuiltLateShowsTheSelectedRow() {
            const t = openList(fixtures.makeRepo(4))
            const last = row(t.list, t.list.count - 1)
            compare(t.session.selectedID, last.commitId)
            verify(last.selected)
            compare(findNamed(last, "rowContent").color, Theme.accent)
        }

        // The depth menu lists, smallest first, the depths below the branch's size and the one
        // shown, then All; no entry is cut short.
        function test_depthMenuInOrderAndWhole() {
            const t = openList(fixtures.makeRepo(41))
            compare(t.list.count, 12)
            mouseClick(findNamed(t.view, "depthButton"))
            const menu = findNamed(t.view, "depthMenu")
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            const shown = () => {
                const texts = []
                for (let i = 0; i < menu.count; ++i) {
                    const item = menu.itemAt(i)
                    if (item.visible && item.text !== undefined && item.text !== "") {
                        texts.push(item.text)
                        verify(!findNamed(item, "menuItemText").truncated, item.text)
                    }
                }
                return texts
            }
            compare(shown(), ["Last 12 commits", "Last 25 commits", "All 40 commits"])
            menu.close()
            t.session.loadAll()
            tryCompare(t.list, "count", 40)
            mouseClick(findNamed(t.view, "depthButton"))
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            compare(shown(), ["Last 12 commits", "Last 25 commits", "All 40 commits"])
            menu.close()
        }

        // Choosing a depth from the keyboard hands the keys back to the list.
        function test_depthMenuGivesTheListFocusBack() {
            const t = openList(fixtures.makeRepo(15))
            compare(t.list.count, 12)
            t.list.forceActiveFocus()
            mouseClick(findNamed(t.view, "depthButton"))
            const menu = findNamed(t.view, "depthMenu")
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            const highlighted = () => menu.currentIndex >= 0 ? menu.itemAt(menu.currentIndex).text : ""
            for (let i = 0; i < 4 && highlighted() !== "All 14 commits"; ++i)
                keyClick(Qt.Key_Down)
            compare(highlighted(), "All 14 commits")
            keyClick(Qt.Key_Return)
            tryVerify(() => !menu.visible)
            tryCompare(t.list, "count", 14)
            tryVerify(() => t.list.activeFocus)
            const before = t.session.selectedID
            keyClick(Qt.Key_Up)
            verify(t.session.selectedID !== before)
        }

        function test_dragReordersAndDragBackRestores() {
            const t = openList(fixtures.makeRepo(5))
            const before = planIds(t.session)
            const rowHeight = row(t.list, 0).height

            dragRow(t.list, 0, rowHeight * 1.2)
            compare(planIds(t.session), [before[1], before[0], before[2], before[3]])
            verify(t.session.hasChanges)
            // The lifted row is back in its delegate.
            compare(findNamed(row(t.list, 1), "rowContent").parent, row(t.list, 1))

            dragRow(t.list, 1, -rowHeight * 1.2)
            compare(planIds(t.session), before)
            verify(!t.session.hasChanges)
        }

        function test_dragAcrossSeveralRows() {
            // A drag across several rows lands the row where it is dropped.
            const t = openList(fixtures.makeRepo(6))
            const before = planIds(t.session)
            dragRow(t.list, 4, -(row(t.list, 0).height + 1) * 3.2)
            compare(planIds(t.session), [before[0], before[4], before[1], before[2], before[3]])
        }

        function test_editNeedsTwoHunks_data() {
            return [
                { tag: "one hunk", subject: "Add a readme", enabled: false },
                { tag: "two hunks", subject: "Spell out two numbers", enabled: true },
            ]
        }
        function test_editNeedsTwoHunks(data) {
            const t = openList(fixtures.makeMixedRepo())
            let index = -1
            for (let i = 0; i < t.session.plan.count; ++i) {
                if (t.session.plan.get(i).subject === data.subject)
                    index = i
            }
            verify(index >= 0)
            tryVerify(() => t.session.plan.get(index).hunkCount >= 0, 5000)
            const menu = openVerbMenu(t.view, t.list, index)
            const edit = menuItem(menu, "verbItem_edit")
            compare(edit.enabled, data.enabled)
            compare(edit.text.indexOf("Not available") >= 0, !data.enabled)
            menu.close()
        }

        function test_choosingDropStrikesTheSubjectThrough() {
            const t = openList(fixtures.makeRepo(4))
            const menu = openVerbMenu(t.view, t.list, 1)
            verify(menuItem(menu, "verbItem_pick").text.startsWith("✓"))
            verify(!menuItem(menu, "sheetItem").visible)
            mouseClick(menuItem(menu, "verbItem_drop"))
            compare(t.session.plan.get(1).verb, "drop")
            const subject = findNamed(row(t.list, 1), "subjectLabel")
            verify(subject.font.strikeout)
            verify(!findNamed(row(t.list, 0), "subjectLabel").font.strikeout)
            compare(t.session.selectedID, t.session.plan.get(1).commitId)
        }

        function test_splitShowsItsCommitsUnderTheRow() {
            const t = openList(fixtures.makeRepo(4))
            const id = t.session.plan.get(0).commitId
            t.session.setVerb(id, "edit")
            t.session.closeSplitSheet()
            verify(!findNamed(row(t.list, 0), "bucketRows").visible)
            let menu = openVerbMenu(t.view, t.list, 0)
            compare(menuItem(menu, "sheetItem").text, "Configure split…")
            menu.close()

            fixtures.setEditPlan(t.session, id, ["Parser", ""])
            const item = row(t.list, 0)
            verify(findNamed(item, "bucketRows").visible)
            const subjects = []
            for (let i = 0; i < 2; ++i) {
                const label = findNamed(findNamed(item, "bucketRows").children[i], "bucketSubject")
                subjects.push(label.text)
            }
            compare(subjects, ["Parser", "(unnamed commit)"])
            menu = openVerbMenu(t.view, t.list, 0)
            const sheet = menuItem(menu, "sheetItem")
            compare(sheet.text, "Edit split…")
            mouseClick(sheet)
            compare(t.session.splitSheetCommitID, id)

            // Leaving edit drops the split and its rows.
            t.session.setVerb(id, "pick")
            verify(!findNamed(row(t.list, 0), "bucketRows").visible)
        }

        function test_keyboard() {
            const t = openList(fixtures.makeRepo(5))
            const ids = planIds(t.session)
            mouseClick(findNamed(row(t.list, 0), "subjectLabel"))
            compare(t.session.selectedID, ids[0])
            verify(t.list.activeFocus)

            keyClick(Qt.Key_Down)
            compare(t.session.selectedID, ids[1])
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(t.session.selectedID, ids[0])

            keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(planIds(t.session), [ids[1], ids[0], ids[2], ids[3]])
            compare(t.session.selectedID, ids[0])
            keyClick(Qt.Key_Up, Qt.ControlModifier)
            compare(planIds(t.session), ids)

            keyClick(Qt.Key_Space)
            const menu = findNamed(t.view, "verbMenu")
            tryVerify(() => menu.opened)
            menu.close()
            tryVerify(() => !menu.opened)
            verify(t.list.activeFocus)

            keyClick(Qt.Key_Menu)
            const context = findNamed(t.view, "rowContextMenu")
            tryVerify(() => context.opened)
            verify(menuItem(context, "useAsBaseItem").enabled)
            context.close()
        }

        function inView(list, index) {
            const item = list.itemAtIndex(index)
            return item !== null && item.y >= list.contentY - 1
                    && item.y + item.height <= list.contentY + list.height + 1
        }
        function selectedRow(session) {
            return session.plan.indexOf(session.selectedID)
        }

        // Loads, keys, moves and a fresh view all leave the selected row where it can be seen.
        function test_selectionStaysInView() {
            const path = fixtures.makeRepo(61)
            const t = openList(path)
            t.session.load(t.session.repoPath, 50)
            verify(fixtures.sessionSettled(t.session))
            compare(t.list.count, 50)
            tryVerify(() => inView(t.list, 49), 2000, "the newest row after a depth change")
            verify(!inView(t.list, 0))

            t.list.forceActiveFocus()
            keyClick(Qt.Key_Home)
            compare(selectedRow(t.session), 0)
            tryVerify(() => inView(t.list, 0))
            keyClick(Qt.Key_PageDown)
            const paged = selectedRow(t.session)
            verify(paged > 5, paged)
            tryVerify(() => inView(t.list, paged))
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_PageDown)
            tryVerify(() => inView(t.list, selectedRow(t.session)))
            keyClick(Qt.Key_PageUp)
            verify(selectedRow(t.session) < 3 * paged)
            // A jump far out of view hands the rows shown on to the rows that come in.
            keyClick(Qt.Key_Home)
            tryVerify(() => inView(t.list, 0))
            const shown = []
            for (let i = 0; i < t.list.count; ++i) {
                if (t.list.itemAtIndex(i))
                    shown.push(t.list.itemAtIndex(i))
            }
            verify(t.list.itemAtIndex(49) === null)
            keyClick(Qt.Key_End)
            compare(selectedRow(t.session), 49)
            tryVerify(() => inView(t.list, 49))
            verify(shown.indexOf(t.list.itemAtIndex(49)) >= 0, "the last row was built anew")

            // Moved up past the top of the view, the row is followed.
            keyClick(Qt.Key_Home)
            for (let i = 0; i < 30; ++i)
                keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(selectedRow(t.session), 30)
            tryVerify(() => inView(t.list, 30))
            keyClick(Qt.Key_Home)
            t.session.resetPlan()
            verify(fixtures.sessionSettled(t.session))
            tryVerify(() => inView(t.list, 49), 2000, "the newest row after a reset")

            t.session.loadAll()
            verify(fixtures.sessionSettled(t.session))
            compare(t.list.count, 60)
            tryVerify(() => inView(t.list, 59), 2000, "the newest row after All")

            // A view built afresh for the session, as a tab switch does.
            keyClick(Qt.Key_Home)
            keyClick(Qt.Key_PageDown)
            const chosen = selectedRow(t.session)
            const again = createTemporaryObject(listComponent, root, { session: t.session })
            const list = findNamed(again, "commitListView")
            tryVerify(() => inView(list, chosen), 2000, "the selection in a new view")
        }

        function verbs(session) {
            const found = []
            for (let i = 0; i < session.plan.count; ++i)
                found.push(session.plan.get(i).verb)
            return found
        }
        function clickRow(list, index, modifiers) {
            mouseClick(findNamed(row(list, index), "subjectLabel"), 2, 2, Qt.LeftButton, modifiers)
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function test_verbKeysActOnEverySelectedRow() {
            const t = openList(fixtures.makeRepo(6))
            const ids = planIds(t.session)
            clickRow(t.list, 1, Qt.NoModifier)
            keyClick(Qt.Key_Down, Qt.ShiftModifier)
            keyClick(Qt.Key_Down, Qt.ShiftModifier)
            compare(t.view.selection.ids, ids.slice(1, 4))
            compare(t.session.selectedID, ids[3])
            verify(findNamed(row(t.list, 3), "rowContent").border.width > 0) // the current row
            keyClick("d")
            compare(verbs(t.session), ["pick", "drop", "drop", "drop", "pick"])

            // Ctrl+click adds and takes out one row; Shift+click spans from the last plain click.
            clickRow(t.list, 0, Qt.ControlModifier)
            clickRow(t.list, 2, Qt.ControlModifier)
            compare(t.view.selection.ids, [ids[0], ids[1], ids[3]])
            keyClick("s")
            compare(verbs(t.session), ["squash", "squash", "drop", "squash", "pick"])
            clickRow(t.list, 4, Qt.NoModifier)
            clickRow(t.list, 2, Qt.ShiftModifier)
            compare(t.view.selection.ids, ids.slice(2, 5))
            keyClick("f")
            compare(verbs(t.session), ["squash", "squash", "fixup", "fixup", "fixup"])

            // The verb menu of a selected row speaks for the whole selection and shows the keys.
            const menu = openVerbMenu(t.view, t.list, 3)
            compare(t.view.selection.ids, ids.slice(2, 5))
            wait(100) // the entries settle after the menu opens; a click before lands elsewhere
            compare(findNamed(menuItem(menu, "verbItem_pick"), "shortcutLabel").text, "P")
            compare(findNamed(menuItem(menu, "verbItem_edit"), "shortcutLabel").text, "E")
            mouseClick(menuItem(menu, "verbItem_pick"))
            compare(verbs(t.session), ["squash", "squash", "pick", "pick", "pick"])
            // A plain Up leaves one row selected; Ctrl, Alt and Shift chords give no verb.
            keyClick(Qt.Key_Up)
            compare(t.view.selection.ids, [ids[2]])
            keyClick("d", Qt.ControlModifier)
            keyClick("D", Qt.ShiftModifier)
            compare(verbs(t.session), ["squash", "squash", "pick", "pick", "pick"])
        }

        function test_rewordAndEditTakeTheCurrentRowAlone() {
            const t = openList(fixtures.makeMixedRepo())
            const ids = planIds(t.session)
            tryVerify(() => t.session.plan.get(0).hunkCount >= 0, 5000)
            // "Spell out two numbers" (three hunks), "Add a logo", "Add a readme", "One more note".
            clickRow(t.list, 2, Qt.NoModifier)
            keyClick(Qt.Key_Up, Qt.ShiftModifier)
            keyClick(Qt.Key_Up, Qt.ShiftModifier)
            compare(t.view.selection.count, 3)
            keyClick("r")
            compare(verbs(t.session), ["reword", "pick", "pick", "pick"])
            compare(t.session.rewordSheetCommitID, ids[0])
            compare(t.view.selection.ids, [ids[0]])
            t.session.cancelReword() // no message written: back to pick

            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick("e") // "Add a readme" has one hunk: nothing to split
            compare(verbs(t.session), ["pick", "pick", "pick", "pick"])
            compare(t.session.splitSheetCommitID, "")
            keyClick(Qt.Key_Up, Qt.ShiftModifier)
            keyClick(Qt.Key_Up, Qt.ShiftModifier) // the current row is "Spell out two numbers"
            keyClick("e")
            compare(verbs(t.session), ["edit", "pick", "pick", "pick"])
            compare(t.session.splitSheetCommitID, ids[0])
            compare(t.view.selection.ids, [ids[0]])
        }

        function test_altArrowsMoveTheSelectedRowsTogether() {
            const t = openList(fixtures.makeRepo(6))
            const ids = planIds(t.session)
            clickRow(t.list, 1, Qt.NoModifier)
            clickRow(t.list, 3, Qt.ControlModifier)
            keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(planIds(t.session), [ids[0], ids[2], ids[1], ids[4], ids[3]])
            // The last row can go no lower, so nothing moves.
            keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(planIds(t.session), [ids[0], ids[2], ids[1], ids[4], ids[3]])
            keyClick(Qt.Key_Up, Qt.AltModifier)
            compare(planIds(t.session), ids)
            compare(t.view.selection.ids, [ids[1], ids[3]])
        }

        function test_keysOverlay() {
            const t = openList(fixtures.makeRepo(3))
            clickRow(t.list, 0, Qt.NoModifier)
            const overlay = findNamed(t.view, "keysOverlay")
            keyClick("?", Qt.ShiftModifier)
            tryVerify(() => overlay.opened)
            keyClick("?", Qt.ShiftModifier)
            tryVerify(() => !overlay.visible)
            verify(t.list.activeFocus)
            keyClick("?", Qt.ShiftModifier)
            tryVerify(() => overlay.opened)
            keyClick("d") // the list does not hear keys while it is open
            compare(verbs(t.session), ["pick", "pick"])
            keyClick(Qt.Key_Escape)
            tryVerify(() => !overlay.visible)
            verify(t.list.activeFocus)
        }

        function test_filterHidesRowsButLeavesThePlan() {
            const t = openList(fixtures.makeMixedRepo())
            const ids = planIds(t.session)
            const field = findNamed(t.view, "filterField")
            clickRow(t.list, 0, Qt.NoModifier)
            keyClick(Qt.Key_End, Qt.ShiftModifier)
            compare(t.view.selection.count, 4)

            keyClick("f", Qt.ControlModifier)
            verify(field.activeFocus)
            typeText("ADD A")
            tryCompare(t.list, "count", 2) // matched on a worker
            compare(findNamed(row(t.list, 0), "rowNumber").text, "2") // the plan's numbers
            compare(findNamed(t.view, "depthLabel").text, "2 of 4 match")
            compare(planIds(t.session), ids)
            // Hidden rows leave the selection, so a verb reaches only what is shown.
            compare(t.view.selection.ids, [ids[1], ids[2]])
            keyClick(Qt.Key_Down)
            verify(t.list.activeFocus)
            keyClick("d")
            compare(verbs(t.session), ["pick", "drop", "drop", "pick"])
            // Nothing moves while rows are hidden: no grip, no Alt+arrows.
            verify(!row(t.list, 0).movable)
            keyClick(Qt.Key_Down, Qt.AltModifier)
            compare(planIds(t.session), ids)

            // A hash prefix, an author, and words that must all match.
            field.text = ids[3].substring(0, 8)
            tryCompare(t.list, "count", 1)
            compare(findNamed(row(t.list, 0), "subjectLabel").text, "One more note")
            field.text = t.session.plan.get(0).author
            tryCompare(t.list, "count", 4)
            field.text = "note more"
            tryCompare(t.list, "count", 1)
            field.text = "nothing like this"
            tryCompare(t.list, "count", 0)
            compare(findNamed(t.view, "depthLabel").text, "0 of 4 match")

            // Escape in the field empties it and gives the keys back to the list.
            field.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(field.text, "")
            verify(!field.visible)
            verify(t.list.activeFocus)
            compare(t.list.count, 4)
            compare(findNamed(t.view, "depthLabel").text, "4 commits")
            verify(row(t.list, 0).movable)
        }

        // Emptying a filter brings every row back at once: the selected row far down is shown,
        // and the rows that had shown the matches show their own commits again.
        function test_emptiedFilterShowsTheSelectedRow() {
            const t = openList(fixtures.makeRepo(61))
            t.session.loadAll()
            verify(fixtures.sessionSettled(t.session))
            compare(t.list.count, 60)
            const field = findNamed(t.view, "filterField")
            t.list.forceActiveFocus()
            keyClick(Qt.Key_End)
            tryVerify(() => inView(t.list, 59))
            field.text = "Commit 61"
            tryVerify(() => t.list.count >= 1 && t.list.count < 5) // a hash may start with 61
            field.text = ""
            compare(t.list.count, 60)
            compare(selectedRow(t.session), 59)
            tryVerify(() => inView(t.list, 59), 2000, "the selected row after the filter")
            verify(t.list.itemAtIndex(59).selected)
            compare(findNamed(t.list.itemAtIndex(59), "subjectLabel").text, "Commit 61")
            compare(t.view.selection.ids, [t.session.selectedID])
            keyClick(Qt.Key_Home)
            tryVerify(() => inView(t.list, 0))
            compare(findNamed(t.list.itemAtIndex(0), "subjectLabel").text, "Commit 2")
            compare(findNamed(t.list.itemAtIndex(0), "rowNumber").text, "1")
        }

        function test_useAsBaseIsOffOnTheLastRow() {
            const t = openList(fixtures.makeRepo(5))
            const context = findNamed(t.view, "rowContextMenu")
            const last = row(t.list, 3)
            mouseClick(last, last.width / 2, last.height / 2, Qt.RightButton)
            tryVerify(() => context.opened)
            verify(!menuItem(context, "useAsBaseItem").enabled)
            context.close()
            tryVerify(() => !context.opened)

            const first = row(t.list, 1)
            const id = t.session.plan.get(1).commitId
            mouseClick(first, first.width / 2, first.height / 2, Qt.RightButton)
            tryVerify(() => context.opened)
            mouseClick(menuItem(context, "useAsBaseItem"))
            compare(t.session.customBase, id)
            tryCompare(t.session.plan, "count", 2)
            compare(findNamed(t.view, "depthLabel").text, "2 commits from " + id.substring(0, 7))
        }

        function test_emptyState() {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + fixtures.makeRepo(2))
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            session.load("/nonexistent/repo", 12)
            verify(fixtures.sessionSettled(session))
            compare(session.plan.count, 0)
            const view = createTemporaryObject(listComponent, root, { session: session })
            verify(findNamed(view, "commitListEmptyState").visible)
            verify(!findNamed(view, "commitListView").parent.visible)
            openSpy.target = view
            openSpy.clear()
            mouseClick(findNamed(view, "listOpenRepoButton"))
            compare(openSpy.count, 1)
        }
    }
}
