import QtQuick
import QtTest
import Tavrick.Ui
import Tavrick.App

// Opening repositories: a typed or pasted path in the Open sheet, and File ▸ Open Recent.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: sheetComponent
        OpenRepoSheet {}
    }
    Component {
        id: menuComponent
        RecentMenu {}
    }

    TestCase {
        name: "OpenRepo"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function typeText(text) {
            for (const character of text)
                keyClick(character)
        }

        function init() {
            RecentRepos.clear()
        }

        function test_typedPaths() {
            const workspace = fixtures.newWorkspace()
            const repo = fixtures.makeRepo(2)
            fixtures.writeFile(repo, "src/deep/x.txt", "x\n")
            const sheet = createTemporaryObject(sheetComponent, root, { workspace: workspace })
            sheet.open()
            tryVerify(() => sheet.opened)
            const field = findNamed(sheet.contentItem, "repoPathField")
            tryVerify(() => field.activeFocus)
            const problem = findNamed(sheet.contentItem, "openRepoProblem")

            // Not a repository: said in the sheet, and no tab opens.
            typeText("/no/such/place")
            keyClick(Qt.Key_Return)
            tryVerify(() => problem.visible)
            compare(problem.text, "No such folder.")
            verify(sheet.opened)
            compare(workspace.sessions.count, 0)

            // Pasted with quotes, from inside the repository: its top level opens.
            field.selectAll()
            typeText("'" + repo + "/src/deep/'")
            verify(!problem.visible)
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.visible)
            verify(fixtures.settled(workspace))
            compare(workspace.sessions.count, 1)
            compare(workspace.activeSession.repoPath, repo)
        }

        function test_folderPaths_data() {
            return [
                { tag: "home", typed: "~", expected: "HOME" },
                { tag: "under home", typed: "  ~/src/app/ ", expected: "HOME/src/app" },
                { tag: "relative to home", typed: "src/../app", expected: "HOME/app" },
                { tag: "url", typed: "file:///tmp/a%20b", expected: "/tmp/a b" },
                { tag: "double quotes", typed: "\"/tmp/x y\"", expected: "/tmp/x y" },
                { tag: "blank", typed: "   ", expected: "" },
            ]
        }
        function test_folderPaths(data) {
            const home = RepoPathInput.folderPath("~")
            verify(home.startsWith("/"))
            compare(RepoPathInput.folderPath(data.typed), data.expected.replace("HOME", home))
        }

        function test_recentMenu() {
            const workspace = fixtures.newWorkspace()
            const first = fixtures.makeRepo(2)
            const second = fixtures.makeRepo(2)
            workspace.openRepo("file://" + first)
            workspace.openRepo("file://" + second)
            workspace.openRepo("file://" + first) // already open: it still becomes the most recent
            verify(fixtures.settled(workspace))
            compare(RecentRepos.count, 2)

            const menu = createTemporaryObject(menuComponent, root)
            let requested = ""
            menu.openRequested.connect(path => requested = path)
            menu.popup(root, 0, 0)
            tryVerify(() => menu.opened)
            compare(menu.count, 4) // two repositories, a separator, Clear Menu
            verify(menu.itemAt(0).text.endsWith(first))
            verify(menu.itemAt(1).text.endsWith(second))
            mouseClick(menu.itemAt(1))
            compare(requested, second)

            // A folder that has gone is shown but cannot be chosen.
            fixtures.reset() // removes both repositories
            menu.popup(root, 0, 0)
            tryVerify(() => menu.opened)
            verify(!menu.itemAt(0).enabled)
            compare(menu.itemAt(3).objectName, "clearRecentItem")
            mouseClick(menu.itemAt(3))
            compare(RecentRepos.count, 0)
            compare(fixtures.storedSetting("Tavrick.recentRepos"), "")
        }

        function test_recentListKeepsTen() {
            const workspace = fixtures.newWorkspace()
            const paths = []
            for (let i = 0; i < 11; ++i) {
                paths.push(fixtures.makeRepo(1))
                workspace.openRepo("file://" + paths[i])
            }
            verify(fixtures.settled(workspace))
            compare(RecentRepos.count, 10)
            compare(RecentRepos.data(RecentRepos.index(0, 0), RecentRepos.PathRole), paths[10])
            compare(RecentRepos.data(RecentRepos.index(9, 0), RecentRepos.PathRole), paths[1])
        }
    }
}
