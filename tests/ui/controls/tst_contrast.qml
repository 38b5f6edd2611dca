import QtQuick
import QtQuick.Controls
import QtTest
import Tavrick.Ui
import Tavrick.App

// Every colour pair the views draw reads at WCAG's 4.5:1 for text and 3:1 for marks, in Light
// and in Dark: read from Theme, SheetStyle, DiffLineColor and the views themselves while the
// application's palette is each in turn.
Item {
    id: root
    width: 900
    height: 600

    Component {
        id: listComponent
        CommitList {
            anchors.fill: parent
        }
    }
    // A sheet, the keys and the Apply button in a window of the application's kind.
    Component {
        id: windowComponent
        ApplicationWindow {
            property alias keys: keys
            property alias sheet: sheet
            property alias sheetButton: sheetButton
            property alias apply: apply
            width: 800
            height: 600
            visible: true
            header: ToolBar {
                ApplyButton {
                    id: apply
                }
            }
            KeysOverlay {
                id: keys
            }
            SheetPopup {
                id: sheet
                Button {
                    id: sheetButton
                    text: "Cancel"
                }
            }
        }
    }
    Component {
        id: mainComponent
        Main {}
    }
    Component {
        id: diffColorComponent
        DiffLineColor {}
    }

    TestCase {
        name: "Contrast"
        when: windowShown

        readonly property var appearances: [
            { tag: "light", appearance: Preferences.LightAppearance },
            { tag: "dark", appearance: Preferences.DarkAppearance },
        ]
        readonly property var verbs: ["pick", "reword", "edit", "squash", "fixup", "drop"]

        function cleanupTestCase() {
            Preferences.appearance = Preferences.SystemAppearance
        }

        function findNamed(object, name) {
            if (!object)
                return null
            if (object.objectName === name)
                return object
            const parts = object.data !== undefined ? Array.from(object.data) : []
            if (object.opened !== undefined)
                parts.push(object.contentItem, object.background)
            for (const part of parts) {
                const found = findNamed(part, name)
                if (found)
                    return found
            }
            return null
        }

        function channel(value) {
            return value <= 0.04045 ? value / 12.92 : Math.pow((value + 0.055) / 1.055, 2.4)
        }
        function luminance(c) {
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }
        // A translucent colour as it shows over `below`.
        function over(c, below) {
            return Qt.rgba(c.r * c.a + below.r * (1 - c.a), c.g * c.a + below.g * (1 - c.a),
                           c.b * c.a + below.b * (1 - c.a), 1)
        }
        function ratio(foreground, background, canvas) {
            // Qt.lighter by 1 turns a colour's name into a colour.
            const bg = over(Qt.lighter(background, 1), Qt.lighter(canvas, 1))
            const fg = over(Qt.lighter(foreground, 1), bg)
            const lighter = Math.max(luminance(fg), luminance(bg))
            const darker = Math.min(luminance(fg), luminance(bg))
            return (lighter + 0.05) / (darker + 0.05)
        }
        // Checks every pair; one message names all that fail.
        function expectReadable(pairs) {
            const failing = []
            for (const pair of pairs) {
                const value = ratio(pair[1], pair[2], pair[4] ?? Theme.windowBackground)
                if (value < pair[3])
                    failing.push(pair[0] + " " + value.toFixed(2) + ":1")
            }
            verify(failing.length === 0, failing.join(", "))
        }

        function test_themeText_data() { return appearances }
        function test_themeText(data) {
            Preferences.appearance = data.appearance
            const pairs = []
            const backgrounds = { window: Theme.windowBackground, text: Theme.textBackground,
                                  control: Theme.controlBackground }
            const texts = { primary: Theme.primary, secondary: Theme.secondary,
                            tertiary: Theme.tertiary, accentText: Theme.accentText,
                            success: SheetStyle.success, warning: SheetStyle.warning,
                            attention: SheetStyle.attention, failure: SheetStyle.failure }
            for (const verb of verbs)
                texts["verbText " + verb] = Theme.verbText(verb)
            for (const kind of [DiffLineModel.Plain, DiffLineModel.Header, DiffLineModel.Added,
                                DiffLineModel.Removed, DiffLineModel.Hunk]) {
                const lineColor = createTemporaryObject(diffColorComponent, root, { kind: kind })
                texts["diff line " + kind] = lineColor.color
            }
            for (const bg in backgrounds) {
                for (const fg in texts)
                    pairs.push([fg + " on " + bg, texts[fg], backgrounds[bg], 4.5])
            }
            // A dropped row's subject, dimmed on its tint.
            pairs.push(["secondary on a dropped row", Theme.secondary, Theme.dropRowBackground, 4.5,
                        Theme.textBackground])
            // Chips carry white text; the selection too.
            for (const verb of verbs)
                pairs.push(["on the " + verb + " chip", Theme.textOnChip, Theme.verbColor(verb), 4.5])
            for (let i = 0; i < Theme.bucketColors.length; ++i) {
                pairs.push(["on bucket " + i, Theme.textOnChip, Theme.bucketColor(i), 4.5])
                // Bucket colours also mark rows and forecasts on the list.
                pairs.push(["bucket mark " + i, Theme.bucketColor(i), Theme.textBackground, 3])
            }
            pairs.push(["on the accent", Theme.textOnAccent, Theme.accent, 4.5])
            expectReadable(pairs)
        }

        // The selected row's own colours, as the row draws them.
        function test_selectedRow_data() { return appearances }
        function test_selectedRow(data) {
            Preferences.appearance = data.appearance
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + fixtures.makeRepo(3))
            verify(fixtures.settled(workspace))
            const view = createTemporaryObject(listComponent, root, { session: workspace.activeSession })
            const list = findNamed(view, "commitListView")
            tryVerify(() => list.itemAtIndex(list.count - 1) !== null)
            const row = list.itemAtIndex(list.count - 1)
            tryVerify(() => row.selected)
            const fill = findNamed(row, "rowContent").color
            expectReadable([
                ["subject", findNamed(row, "subjectLabel").color, fill, 4.5, Theme.textBackground],
                ["secondary", row.secondaryText, fill, 4.5, Theme.textBackground],
                ["tertiary", row.tertiaryText, fill, 4.5, Theme.textBackground],
                ["verb", findNamed(row, "verbText").color, Theme.verbColor("pick"), 4.5],
            ])
        }

        // Text in popups and the toolbar takes the palette of the appearance chosen.
        function test_popupsAndButtons_data() { return appearances }
        function test_popupsAndButtons(data) {
            // Switched while the window is up, as the preferences do.
            Preferences.appearance = data.appearance === Preferences.DarkAppearance
                    ? Preferences.LightAppearance : Preferences.DarkAppearance
            const window = createTemporaryObject(windowComponent, root)
            const workspace = fixtures.newWorkspace()
            workspace.openRepo("file://" + fixtures.makeRepo(3))
            verify(fixtures.settled(workspace))
            workspace.activeSession.plan.moveRow(0, 1)
            window.apply.session = workspace.activeSession
            verify(window.apply.enabled)
            window.keys.open()
            tryVerify(() => window.keys.opened)
            window.sheet.open()
            tryVerify(() => window.sheet.opened)
            Preferences.appearance = data.appearance

            const keysBackground = window.keys.background.color
            const button = window.sheetButton
            expectReadable([
                ["keys overlay's keys", findNamed(window.keys, "keyLabel").color, keysBackground, 4.5],
                ["keys overlay's actions", findNamed(window.keys, "keyAction").color, keysBackground, 4.5],
                ["sheet button", button.palette.buttonText, button.palette.button, 4.5],
                ["Apply Rebase", window.apply.palette.buttonText, window.apply.palette.button, 4.5],
            ])
            // The controls are drawn in the appearance's own colours, not the style's.
            compare(button.palette.button, Theme.controlBackground)
            compare(window.apply.palette.button, Theme.controlBackground)
        }

        // The main window's own controls turn with the appearance, not only new ones.
        function test_mainWindowFollowsTheAppearance() {
            Preferences.appearance = Preferences.LightAppearance
            const window = createTemporaryObject(mainComponent, root,
                                                 { workspace: fixtures.newWorkspace() })
            const reset = findNamed(window.header, "resetButton")
            compare(reset.palette.button, Theme.controlBackground)
            Preferences.appearance = Preferences.DarkAppearance
            compare(reset.palette.button, Theme.controlBackground)
            Preferences.appearance = Preferences.LightAppearance
            compare(reset.palette.button, Theme.controlBackground)
        }
    }
}
