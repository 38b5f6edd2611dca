import QtQuick
import QtTest
import Tavrick.Ui
import Tavrick.App

// The preferences window as a user drives it: menus, typing and every edit stored at once.
Item {
    id: root
    width: 200
    height: 200

    Component {
        id: windowComponent
        PreferencesWindow {}
    }

    TestCase {
        name: "PreferencesWindow"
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

        function init() {
            Preferences.defaultDepthChoice = 0
            Preferences.customGitPath = ""
            Preferences.editorMode = Preferences.SystemDefault
            Preferences.editorAppPath = ""
            Preferences.editorShellCommand = ""
            Preferences.appearance = Preferences.SystemAppearance
        }

        function openWindow(tab) {
            const window = createTemporaryObject(windowComponent, root)
            window.showAndActivate()
            tryVerify(() => window.active)
            findNamed(window.contentItem, "tabs").currentIndex = tab
            return window
        }

        function choose(combo, index) {
            mouseClick(combo)
            tryVerify(() => combo.popup.opened)
            const item = combo.popup.contentItem.itemAtIndex(index)
            mouseClick(item)
            tryVerify(() => !combo.popup.visible)
        }

        function type(text) {
            for (const character of text)
                keyClick(character)
        }

        function test_allDepthIsStoredExactly() {
            let window = openWindow(0)
            let combo = findNamed(window.contentItem, "depthCombo")
            compare(combo.displayText, "12 commits")
            choose(combo, 4)
            compare(fixtures.storedSetting("Tavrick.defaultDepth"), "9223372036854775807")
            window.destroy()

            window = openWindow(0)
            combo = findNamed(window.contentItem, "depthCombo")
            compare(combo.currentIndex, 4)
            compare(combo.displayText, "All")
        }

        function test_typedGitPathResolvesAtOnce() {
            const window = openWindow(1)
            const field = findNamed(window.contentItem, "gitPathField")
            const resolved = findNamed(window.contentItem, "resolvedGitLabel")
            const usual = resolved.text
            verify(usual.startsWith("Currently resolves to: /"))

            field.forceActiveFocus()
            type("/bin/sh")
            compare(Preferences.customGitPath, "/bin/sh")
            compare(resolved.text, "Currently resolves to: /bin/sh")
            // Not an executable any more: back to the git on $PATH.
            keyClick(Qt.Key_Backspace)
            compare(Preferences.customGitPath, "/bin/s")
            compare(resolved.text, usual)
        }

        // A typed path that is not used says why; a program that is not git is named.
        function test_gitPathNotes() {
            const window = openWindow(1)
            const field = findNamed(window.contentItem, "gitPathField")
            const note = findNamed(window.contentItem, "gitPathNote")
            verify(!note.visible)
            field.forceActiveFocus()
            type("/no/such/git")
            verify(note.visible)
            verify(note.text.startsWith("The path typed above is not used: /no/such/git does not exist. Tavrick runs "), note.text)
            field.selectAll()
            type("/bin/false")
            keyClick(Qt.Key_Return)
            tryVerify(() => note.text.startsWith("/bin/false is not git"), 10000, note.text)
        }

        function test_browseForGit() {
            const window = openWindow(1)
            const dialog = findChild(window, "gitDialog")
            mouseClick(findNamed(window.contentItem, "gitBrowseButton"))
            tryVerify(() => dialog.visible)
            compare(dialog.title, "Choose a git binary")
            compare(dialog.currentFolder, "file:///usr/bin")
            dialog.reject()
            compare(Preferences.customGitPath, "")

            const folder = fixtures.makeRepo(1)
            fixtures.writeFile(folder, "my tools/git", "")
            dialog.selectedFile = "file://" + folder + "/my%20tools/git"
            dialog.open()
            tryVerify(() => dialog.visible)
            dialog.accept()
            compare(Preferences.customGitPath, folder + "/my tools/git")
            compare(findNamed(window.contentItem, "gitPathField").text, folder + "/my tools/git")
        }

        function test_editorModeShowsItsFieldAndKeepsTheOthers() {
            Preferences.editorAppPath = "/usr/share/applications/kate.desktop"
            const window = openWindow(2)
            const combo = findNamed(window.contentItem, "editorModeCombo")
            const appField = findNamed(window.contentItem, "editorAppField")
            const commandField = findNamed(window.contentItem, "editorCommandField")
            compare(combo.displayText, "System default")
            verify(!appField.visible && !commandField.visible)

            choose(combo, 1)
            compare(Preferences.editorMode, Preferences.SpecificApp)
            verify(appField.visible && !commandField.visible)
            compare(appField.text, "/usr/share/applications/kate.desktop")

            choose(combo, 2)
            compare(Preferences.editorMode, Preferences.ShellCommand)
            verify(!appField.visible && commandField.visible)
            commandField.forceActiveFocus()
            type("subl $FILE")
            compare(Preferences.editorShellCommand, "subl $FILE")

            choose(combo, 1)
            compare(appField.text, "/usr/share/applications/kate.desktop")
            compare(Preferences.editorAppPath, "/usr/share/applications/kate.desktop")
            compare(Preferences.editorShellCommand, "subl $FILE")
        }

        function test_appearanceAppliesAtOnce() {
            const window = openWindow(0)
            verify(!Theme.dark) // the offscreen platform's own colours are light
            const combo = findNamed(window.contentItem, "appearanceCombo")
            choose(combo, 2)
            compare(Preferences.appearance, Preferences.DarkAppearance)
            compare(fixtures.storedSetting("Tavrick.appearance"), "dark")
            verify(Theme.dark)
            verify(Qt.colorEqual(window.color, Theme.windowBackground))
            choose(combo, 1)
            verify(!Theme.dark)
            choose(combo, 0)
            compare(fixtures.storedSetting("Tavrick.appearance"), "system")
            verify(!Theme.dark)
        }

        function test_closeShortcut() {
            const window = openWindow(0)
            keySequence(StandardKey.Close)
            tryVerify(() => !window.visible)
        }
    }
}
