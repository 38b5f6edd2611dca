import QtQuick
import QtQuick.Controls
import QtTest
import Tavrick.Ui
import Tavrick.App

// The main window's frame: empty state, tabs, toolbar buttons and the close confirmation.
Item {
    id: root
    width: 1100
    height: 700

    Component {
        id: contentComponent
        ContentView {
            anchors.fill: parent
        }
    }
    Component {
        id: buttonsComponent
        Row {
            property alias apply: applyButton
            property alias reset: resetButton
            property RebaseSession session
            ApplyButton { id: applyButton; session: parent.session }
            ResetButton { id: resetButton; session: parent.session }
        }
    }

    Component {
        id: mainComponent
        Main {}
    }
    Component {
        id: narrowComponent
        ContentView {
            width: 420
            height: 500
        }
    }

    Component {
        id: menuComponent
        Menu {
            delegate: ShortcutMenuItem {}
            Action { text: "Open Repo…"; shortcut: StandardKey.Open }
            Action { text: "Rewrite Journal…"; shortcut: "Ctrl+Shift+J" }
            Action { text: "About Tavrick" }
        }
    }

    TestCase {
        name: "Shell"
        when: windowShown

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
                parts.push(object.contentItem, object.header, object.footer)
            for (const part of parts) {
                const found = findNamed(part, name)
                if (found)
                    return found
            }
            return null
        }

        function tabStrip(view) {
            for (let i = 0; i < view.children[0].children.length; ++i) {
                const child = view.children[0].children[i]
                if (child.barHeight !== undefined)
                    return child
            }
            return null
        }

        function workspaceWith(count) {
            const workspace = fixtures.newWorkspace()
            const paths = []
            for (let i = 0; i < count; ++i) {
                paths.push(fixtures.makeRepo(3))
                workspace.openRepo("file://" + paths[i])
            }
            verify(fixtures.settled(workspace))
            return { workspace: workspace, paths: paths }
        }
        function activeIndex(t) {
            return t.paths.indexOf(t.workspace.activeSession.repoPath)
        }
        // The main window itself, active, so keys go to it.
        function mainWindow(workspace) {
            const window = createTemporaryObject(mainComponent, root, { workspace: workspace })
            window.requestActivate()
            tryVerify(() => window.active)
            return window
        }
        // Keys go to the active window: after a main window, the test's own again.
        function cleanup() {
            root.Window.window.requestActivate()
            tryVerify(() => root.Window.active)
        }

        function test_keysSwitchTabs_data() {
            return [
                { tag: "Ctrl+Tab", key: Qt.Key_Tab, modifiers: Qt.ControlModifier, steps: [0, 1, 2, 0] },
                { tag: "Ctrl+Shift+Tab", key: Qt.Key_Backtab, modifiers: Qt.ControlModifier | Qt.ShiftModifier, steps: [1, 0, 2, 1] },
                { tag: "Ctrl+PgDown", key: Qt.Key_PageDown, modifiers: Qt.ControlModifier, steps: [0, 1, 2, 0] },
                { tag: "Ctrl+PgUp", key: Qt.Key_PageUp, modifiers: Qt.ControlModifier, steps: [1, 0, 2, 1] },
            ]
        }
        function test_keysSwitchTabs(data) {
            const t = workspaceWith(3)
            const view = createTemporaryObject(contentComponent, root, { workspace: t.workspace })
            verify(view)
            const seen = []
            for (let i = 0; i < 4; ++i) {
                keyClick(data.key, data.modifiers)
                seen.push(activeIndex(t))
            }
            compare(seen, data.steps)
        }

        // More tabs than fit: the active one is always whole in view, and the wheel scrolls.
        function test_tabRowScrolls() {
            const t = workspaceWith(6)
            const view = createTemporaryObject(narrowComponent, root, { workspace: t.workspace })
            const scroller = findNamed(view, "tabScroller")
            const shown = (index) => {
                const tab = findNamed(view, "tab_" + t.paths[index].split("/").pop())
                const left = tab.mapToItem(scroller, 0, 0).x
                return left >= 0 && left + tab.width <= scroller.width
            }
            tryVerify(() => scroller.contentWidth > scroller.width)
            tryVerify(() => shown(5))
            verify(!shown(0))

            mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, 120)
            tryVerify(() => scroller.contentX < scroller.contentWidth - scroller.width)
            for (let i = 0; i < 20; ++i)
                mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, 120)
            tryVerify(() => shown(0))
            compare(scroller.contentX, 0)

            keyClick(Qt.Key_PageUp, Qt.ControlModifier)
            compare(activeIndex(t), 4)
            tryVerify(() => shown(4))
        }

        // File ▸ Open Recent closes the menus once a repository is chosen.
        function test_openRecentClosesTheMenu() {
            const recent = fixtures.makeRepo(2)
            const opener = fixtures.newWorkspace()
            opener.openRepo("file://" + recent) // now the most recent
            verify(fixtures.settled(opener))
            const workspace = fixtures.newWorkspace()
            const window = mainWindow(workspace)
            const fileMenu = window.menuBar.menuAt(0)
            fileMenu.open()
            tryVerify(() => fileMenu.opened)
            waitForRendering(fileMenu.contentItem)
            const recentMenu = fileMenu.menuAt(1)
            compare(recentMenu.objectName, "recentMenu")
            keyClick(Qt.Key_Down) // Open Repo…, then Open Recent
            keyClick(Qt.Key_Down)
            compare(fileMenu.currentIndex, 1)
            keyClick(Qt.Key_Right)
            tryVerify(() => recentMenu.opened)
            waitForRendering(recentMenu.contentItem)
            keyClick(Qt.Key_Return)
            tryCompare(workspace.sessions, "count", 1)
            compare(workspace.activeSession.repoPath, recent)
            tryVerify(() => !recentMenu.visible && !fileMenu.visible)
        }

        // Behind a sheet the toolbar's buttons are disabled, and come back with it closed.
        function test_toolbarWaitsForSheets() {
            const t = workspaceWith(1)
            const window = mainWindow(t.workspace)
            const session = t.workspace.activeSession
            session.plan.moveRow(0, 1)
            const apply = findNamed(window.header, "applyButton")
            const reset = findNamed(window.header, "resetButton")
            tryVerify(() => apply.enabled && reset.enabled)

            session.setVerb(session.plan.get(0).commitId, "reword") // its sheet opens
            tryVerify(() => window.sheetOpen)
            verify(!apply.enabled && !reset.enabled)
            compare(apply.helpText, "Apply rebase (Ctrl+Return)")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !window.sheetOpen)
            verify(apply.enabled && reset.enabled)

            keyClick(Qt.Key_J, Qt.ControlModifier | Qt.ShiftModifier) // the journal
            tryVerify(() => !apply.enabled && !reset.enabled)
        }

        // The icons are black drawings the theme colours: switched to Dark while the window is
        // up, no button's icon is left black, on the window or on a sheet.
        function test_buttonIconsTurnLightInDark() {
            const t = workspaceWith(1)
            const window = mainWindow(t.workspace)
            const icons = []
            const collect = item => {
                if (!item || !item.visible)
                    return
                if (item.icon !== undefined && item.icon !== null && String(item.icon.source) !== "")
                    icons.push(item)
                for (const child of Array.from(item.children || []))
                    collect(child)
            }
            const appearance = Preferences.appearance
            Preferences.appearance = Preferences.DarkAppearance
            keyClick(Qt.Key_J, Qt.ControlModifier | Qt.ShiftModifier) // the journal's sheet
            tryVerify(() => window.sheetOpen)
            collect(window.contentItem)
            collect(window.header)
            collect(window.overlay)
            const black = icons.filter(button => !(button.icon.color.a > 0
                                                   && button.icon.color.hslLightness > 0.4))
                               .map(button => (button.objectName || button.text) + " " + button.icon.color)
            Preferences.appearance = appearance
            verify(icons.length >= 3, icons.length)
            compare(black, [])
        }

        // Every menu of the menu bar, Open Recent with its long paths too, is as wide as its
        // widest entry: no entry is cut short.
        function test_menuEntriesAreWhole() {
            const t = workspaceWith(2)
            const window = mainWindow(t.workspace)
            const whole = menu => {
                waitForRendering(menu.contentItem)
                for (let i = 0; i < menu.count; ++i) {
                    const item = menu.itemAt(i)
                    if (item.visible && item.text !== undefined)
                        verify(item.width >= item.implicitWidth - 0.5,
                               item.text + ": " + item.width + " < " + item.implicitWidth)
                }
            }
            for (let i = 0; i < window.menuBar.count; ++i) {
                const menu = window.menuBar.menuAt(i)
                menu.open()
                tryVerify(() => menu.opened)
                whole(menu)
                menu.close()
                tryVerify(() => !menu.visible)
            }
            const fileMenu = window.menuBar.menuAt(0)
            fileMenu.open()
            tryVerify(() => fileMenu.opened)
            waitForRendering(fileMenu.contentItem)
            keyClick(Qt.Key_Down) // Open Repo…, then Open Recent
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            const recent = fileMenu.menuAt(1)
            tryVerify(() => recent.opened)
            verify(recent.count > 2)
            whole(recent)
            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Escape)
        }

        // The menus name the keys that do what their entries do.
        function test_menusShowTheirShortcuts() {
            const menu = createTemporaryObject(menuComponent, root)
            menu.open()
            tryVerify(() => menu.opened)
            const texts = [0, 1, 2].map(i => findNamed(menu.itemAt(i), "shortcutLabel"))
            compare(texts.map(label => label.text), ["Ctrl+O", "Ctrl+Shift+J", ""])
            verify(!texts[2].visible)
            menu.close()
        }

        function test_emptyStateAndTabs() {
            const workspace = fixtures.newWorkspace()
            const view = createTemporaryObject(contentComponent, root, { workspace: workspace })
            tryVerify(() => findNamed(view, "emptyOpenButton") !== null) // built across frames
            verify(!tabStrip(view).visible)

            workspace.openRepo("file://" + fixtures.makeRepo(3))
            verify(fixtures.settled(workspace))
            tryVerify(() => findNamed(view, "emptyOpenButton") === null)
            verify(!tabStrip(view).visible)

            workspace.openRepo("file://" + fixtures.makeRepo(2))
            verify(fixtures.settled(workspace))
            verify(tabStrip(view).visible)
            compare(tabStrip(view).height, 42)
        }

        // The content view's two slots for tab views.
        function viewSlots(view) {
            const views = Array.from(view.children[0].children).find(c => c.front !== undefined)
            return Array.from(views.children)
        }
        function test_shownViewFollowsTheActiveTab_data() {
            return [
                { tag: "switch", steps: [0], close: [], shown: 0 },
                { tag: "back before the next is up", steps: [0, 2], close: [], shown: 2 },
                { tag: "on before the next is up", steps: [0, 1], close: [], shown: 1 },
                { tag: "close the shown", steps: [], close: [2], shown: 1 },
                { tag: "close the shown while the next builds", steps: [0], close: [2], shown: 0 },
                { tag: "close every tab", steps: [], close: [2, 0, 1], shown: -1 },
            ]
        }
        // One view shows, the active tab's, however the tabs went; the one before goes.
        function test_shownViewFollowsTheActiveTab(data) {
            failOnWarning(/TypeError/)
            const workspace = fixtures.newWorkspace()
            const sessions = []
            for (let i = 0; i < 3; ++i) {
                workspace.openRepo("file://" + fixtures.makeRepo(2))
                verify(fixtures.settled(workspace))
                sessions.push(workspace.activeSession)
            }
            const ids = sessions.map(session => session.id)
            const view = createTemporaryObject(contentComponent, root, { workspace: workspace })
            const slots = viewSlots(view)
            tryVerify(() => slots.some(slot => slot.visible && slot.status === Loader.Ready))

            for (const step of data.steps)
                workspace.activeSessionID = ids[step]
            for (const index of data.close)
                workspace.close(ids[index])
            const expected = data.shown >= 0 ? sessions[data.shown] : null
            compare(workspace.activeSession, expected)
            tryVerify(() => slots.filter(slot => slot.status !== Loader.Null).length === 1
                            && slots.some(slot => slot.status === Loader.Ready))
            const shown = slots.find(slot => slot.status === Loader.Ready)
            verify(shown.visible)
            compare(shown.session, expected)
            if (expected)
                compare(shown.item.session, expected)
            else
                verify(findNamed(view, "emptyOpenButton") !== null)
        }

        function test_closeButtonsShowOnActiveOrHoveredTab() {
            const workspace = fixtures.newWorkspace()
            const first = fixtures.makeRepo(2)
            const second = fixtures.makeRepo(2)
            workspace.openRepo("file://" + first)
            workspace.openRepo("file://" + second)
            verify(fixtures.settled(workspace))
            const view = createTemporaryObject(contentComponent, root, { workspace: workspace })
            const names = first.split("/").pop()
            const inactive = findNamed(view, "tab_" + names)
            const active = findNamed(view, "tab_" + second.split("/").pop())
            verify(active.active && active.showsClose)
            verify(!inactive.active && !inactive.showsClose)
            mouseMove(inactive, inactive.width / 2, inactive.height / 2)
            tryVerify(() => inactive.showsClose)
            // Its close button closes its own session, not the active one.
            const closeButton = findNamed(inactive, "closeTabButton")
            mouseClick(closeButton)
            compare(workspace.sessions.count, 1)
            compare(workspace.activeSession.repoPath, second)
        }

        function test_toolbarButtons() {
            const none = createTemporaryObject(buttonsComponent, root, { session: null })
            verify(!none.apply.enabled && !none.reset.enabled)
            compare(none.apply.helpText, "Open a repo first")
            compare(none.reset.helpText, "Open a repo first")

            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + fixtures.makeRepo(4))
            verify(fixtures.settled(workspace))
            const session = workspace.activeSession
            const buttons = createTemporaryObject(buttonsComponent, root, { session: session })
            verify(!buttons.apply.enabled)
            compare(buttons.apply.helpText, "Reorder a commit or change a verb to enable")
            compare(buttons.reset.helpText, "Nothing to reset")
            verify(buttons.apply.icon.source.toString().endsWith("checkmark.seal.svg"))

            session.plan.moveRow(0, 1)
            verify(buttons.apply.enabled && buttons.reset.enabled)
            compare(buttons.apply.helpText, "Apply rebase (Ctrl+Return)")
            compare(buttons.reset.helpText, "Discard pending plan edits")
            verify(buttons.apply.icon.source.toString().endsWith("checkmark.seal.fill.svg"))
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"confirmRequested\" }", root)
            spy.target = buttons.apply
            buttons.apply.forceActiveFocus()
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(spy.count, 1)

            // Reset asks first; Discard reloads the plan from git.
            mouseClick(buttons.reset)
            const dialog = findNamed(buttons.reset, "resetDialog")
            tryVerify(() => dialog.opened)
            mouseClick(findNamed(dialog.footer, "discardButton"))
            tryVerify(() => !session.hasChanges)
        }

        function test_closeConfirmation() {
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + fixtures.makeRepo(3))
            verify(fixtures.settled(workspace))
            const view = createTemporaryObject(contentComponent, root, { workspace: workspace })
            const session = workspace.activeSession
            session.plan.moveRow(0, 1)
            workspace.requestClose(session.id)
            const dialog = findNamed(view, "closeDialog")
            tryVerify(() => dialog.opened)
            const message = findNamed(dialog.contentItem, "closeMessage")
            compare(message.text, "\u201c" + session.repoName + "\u201d has pending plan edits — verb changes, reordering, configured splits, or reword messages. Closing will discard them. The repo's history won't be touched.")
            keyClick(Qt.Key_Escape)
            tryVerify(() => workspace.pendingClose === null)
            compare(workspace.sessions.count, 1)

            workspace.requestClose(session.id)
            tryVerify(() => dialog.opened)
            mouseClick(findNamed(dialog.footer, "discardButton"))
            tryCompare(workspace.sessions, "count", 0)
        }

        // A tab stopped on a conflict says what closing leaves, and the stop comes back.
        function test_closeWhileStopped() {
            const workspace = fixtures.newWorkspace()
            const path = fixtures.makeConflictRepo(1)
            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            const view = createTemporaryObject(contentComponent, root, { workspace: workspace })
            let session = workspace.activeSession
            tryVerify(() => !session.isLoading && session.plan.count > 0)
            for (let i = 0; i < session.plan.count; ++i) {
                if (session.plan.get(i).subject === "First change")
                    session.setVerb(session.plan.get(i).commitId, "drop")
            }
            session.apply()
            tryVerify(() => session.stop.isStopped, 30000)
            session.resetPlan()
            tryVerify(() => !session.isLoading)
            workspace.requestClose(session.id)
            const dialog = findNamed(view, "closeDialog")
            tryVerify(() => dialog.opened)
            compare(findNamed(dialog.contentItem, "closeMessage").text,
                    "\u201c" + session.repoName + "\u201d is in the middle of a rebase Tavrick started, stopped on a conflict. The rebase stays stopped in the repository; open the repo again to continue, skip or abort it.")
            const button = findNamed(dialog.footer, "discardButton")
            compare(button.text, "Close tab")
            mouseClick(button)
            tryCompare(workspace.sessions, "count", 0)

            workspace.openRepo("file://" + path)
            verify(fixtures.settled(workspace))
            session = workspace.activeSession
            tryVerify(() => session.stop.isStopped)
            compare(session.stop.conflictedFiles, ["notes.txt", "shared.txt"])
            session.stop.abortConflictedRebase()
            tryVerify(() => !session.stop.isStopped, 30000)
        }
    }
}
