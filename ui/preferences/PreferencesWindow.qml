pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// The settings, in a window of their own. Every edit is stored the moment it is made, so there
// is nothing to confirm. Ctrl+W closes the window while it has focus.
Window {
    id: root
    objectName: "preferencesWindow"

    // Shows the window in front, ready for the keyboard.
    function showAndActivate() {
        show()
        raise()
        requestActivate()
    }

    // Asks git's location again: the custom path may now name a file that appeared or vanished.
    // `probe` runs the resolved program once to see that it is git: not on every keystroke,
    // where a half-typed path may name some other program.
    function refreshResolvedGitPath(probe) {
        resolvedGitPath = Preferences.resolvedGitPath()
        Preferences.checkGitPath(probe)
    }
    property string resolvedGitPath

    title: qsTr("Preferences")
    color: Theme.windowBackground
    width: Math.max(460, layout.implicitWidth)
    height: Math.max(320, layout.implicitHeight)
    minimumWidth: width
    minimumHeight: Math.max(320, layout.implicitHeight)

    onVisibleChanged: if (visible) refreshResolvedGitPath(true)
    Connections {
        target: Preferences
        function onCustomGitPathChanged() { root.refreshResolvedGitPath(false) }
    }

    Shortcut {
        sequences: [StandardKey.Close]
        onActivated: root.close()
    }

    // A grouped form's one section: rows on a rounded panel.
    component Section: Rectangle {
        default property alias rows: column.data
        Layout.fillWidth: true
        implicitWidth: column.implicitWidth + 2 * column.anchors.margins
        implicitHeight: column.implicitHeight + 2 * column.anchors.margins
        radius: 8
        color: Qt.alpha(Theme.primary, Theme.dark ? 0.06 : 0.035)
        border.color: Theme.separator
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
        }
    }
    component Note: Label {
        Layout.fillWidth: true
        // Wraps to the rows' width instead of widening the window.
        Layout.preferredWidth: 0
        wrapMode: Text.Wrap
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }
    // A note whose `backquoted` words are shown as code.
    component CodeNote: Note {
        property string plainText
        textFormat: Text.RichText
        text: PreferencesLogic.noteHtml(plainText)
    }
    component Form: ColumnLayout {
        spacing: 0
        Item { implicitHeight: 16 }
    }
    component FieldRow: RowLayout {
        id: fieldRow
        required property string label
        spacing: 8
        Label {
            text: fieldRow.label
            Layout.alignment: Qt.AlignVCenter
        }
    }
    component TabIconButton: TabButton {
        required property string symbol
        icon.source: "qrc:/qt/qml/Tavrick/Ui/icons/" + symbol + ".svg"
        icon.color: Theme.primary
        icon.width: 16
        icon.height: 16
        display: AbstractButton.TextBesideIcon
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            objectName: "tabs"
            Layout.fillWidth: true
            TabIconButton { text: qsTr("General"); symbol: "gear" }
            TabIconButton { text: qsTr("Git"); symbol: "terminal" }
            TabIconButton { text: qsTr("Editor"); symbol: "pencil" }
        }

        StackLayout {
            id: pages
            currentIndex: tabs.currentIndex
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 8

            Form {
                Section {
                    RowLayout {
                        spacing: 8
                        Label {
                            text: qsTr("Default depth")
                            Layout.fillWidth: true
                        }
                        ComboBox {
                            id: depthCombo
                            objectName: "depthCombo"
                            Accessible.name: qsTr("Default depth")
                            implicitContentWidthPolicy: ComboBox.WidestText
                            model: PreferencesLogic.depthChoiceTitles
                            currentIndex: Preferences.defaultDepthChoice
                            // Also names a depth stored by hand that the menu does not offer.
                            displayText: PreferencesLogic.defaultDepthTitle
                            onActivated: index => Preferences.defaultDepthChoice = index
                        }
                    }
                    Note {
                        text: qsTr("How many commits to load when a repo opens for the first time. Use the count menu in the list header to override per-repo.")
                    }
                    RowLayout {
                        spacing: 8
                        Label {
                            text: qsTr("Appearance")
                            Layout.fillWidth: true
                        }
                        ComboBox {
                            objectName: "appearanceCombo"
                            Accessible.name: qsTr("Appearance")
                            readonly property var choices: [
                                { title: qsTr("System"), appearance: Preferences.SystemAppearance },
                                { title: qsTr("Light"), appearance: Preferences.LightAppearance },
                                { title: qsTr("Dark"), appearance: Preferences.DarkAppearance }
                            ]
                            implicitContentWidthPolicy: ComboBox.WidestText
                            textRole: "title"
                            model: choices
                            currentIndex: choices.findIndex(choice => choice.appearance === Preferences.appearance)
                            onActivated: index => Preferences.appearance = choices[index].appearance
                        }
                    }
                    Note {
                        text: qsTr("System follows the desktop's colours; Light and Dark apply to every Tavrick window at once.")
                    }
                }
                Section {
                    RowLayout {
                        spacing: 8
                        Label {
                            text: qsTr("Keep backups for")
                            Layout.fillWidth: true
                        }
                        SpinBox {
                            objectName: "keepBackupsSpin"
                            Accessible.name: qsTr("Keep backups for")
                            from: 0
                            to: 3650
                            editable: true
                            value: Preferences.keepBackupsDays
                            textFromValue: (value, locale) => PreferencesLogic.keepBackupsTitle(value)
                            valueFromText: (text, locale) => PreferencesLogic.keepBackupsDays(text)
                            onValueModified: Preferences.keepBackupsDays = value
                        }
                    }
                    Note {
                        text: qsTr("Backups older than this are deleted when a repo opens; the newest backup of each branch is always kept. Forever keeps every backup.")
                    }
                }
                Item { Layout.fillHeight: true }
            }

            Form {
                Section {
                    FieldRow {
                        label: qsTr("Path to git")
                        TextField {
                            id: gitPathField
                            objectName: "gitPathField"
                            Accessible.name: qsTr("Path to git")
                            Layout.fillWidth: true
                            placeholderText: qsTr("Use $PATH (default)")
                            text: Preferences.customGitPath
                            onTextEdited: Preferences.customGitPath = text
                            onEditingFinished: root.refreshResolvedGitPath(true)
                        }
                        Button {
                            objectName: "gitBrowseButton"
                            text: qsTr("Browse…")
                            onClicked: gitDialog.open()
                        }
                    }
                    Note {
                        objectName: "resolvedGitLabel"
                        text: qsTr("Currently resolves to: %1").arg(root.resolvedGitPath)
                        wrapMode: Text.WrapAnywhere
                    }
                    Note {
                        objectName: "gitPathNote"
                        visible: text !== ""
                        text: Preferences.gitPathNote
                        color: SheetStyle.failure
                        wrapMode: Text.Wrap
                    }
                    CodeNote {
                        plainText: qsTr("Leave blank to use the first `git` on your shell's $PATH (typically your distribution's git package). Set an absolute path to force a specific binary — useful for asdf, Homebrew, or custom builds.")
                    }
                }
                Item { Layout.fillHeight: true }
            }

            Form {
                Section {
                    RowLayout {
                        spacing: 8
                        Label {
                            text: qsTr("Open conflicted files in")
                            Layout.fillWidth: true
                        }
                        ComboBox {
                            id: editorModeCombo
                            objectName: "editorModeCombo"
                            Accessible.name: qsTr("Open conflicted files in")
                            readonly property var choices: [
                                { title: qsTr("System default"), mode: Preferences.SystemDefault },
                                { title: qsTr("Specific app…"), mode: Preferences.SpecificApp },
                                { title: qsTr("Shell command"), mode: Preferences.ShellCommand }
                            ]
                            implicitContentWidthPolicy: ComboBox.WidestText
                            textRole: "title"
                            model: choices
                            currentIndex: choices.findIndex(choice => choice.mode === Preferences.editorMode)
                            onActivated: index => Preferences.editorMode = choices[index].mode
                        }
                    }
                    CodeNote {
                        visible: Preferences.editorMode === Preferences.SystemDefault
                        plainText: qsTr("Uses the system's default app for each file's type — same behavior as `xdg-open path/to/file` from the command line.")
                    }
                    FieldRow {
                        visible: Preferences.editorMode === Preferences.SpecificApp
                        label: qsTr("Application")
                        TextField {
                            objectName: "editorAppField"
                            Accessible.name: qsTr("Application")
                            Layout.fillWidth: true
                            placeholderText: "/usr/share/applications/code.desktop"
                            text: Preferences.editorAppPath
                            onTextEdited: Preferences.editorAppPath = text
                        }
                        Button {
                            text: qsTr("Browse…")
                            onClicked: appDialog.open()
                        }
                    }
                    Note {
                        visible: Preferences.editorMode === Preferences.SpecificApp
                        text: qsTr("Every conflicted file opens in the chosen app.")
                    }
                    FieldRow {
                        visible: Preferences.editorMode === Preferences.ShellCommand
                        label: qsTr("Command")
                        TextField {
                            objectName: "editorCommandField"
                            Accessible.name: qsTr("Command")
                            Layout.fillWidth: true
                            placeholderText: "code --wait $FILE"
                            font.family: Theme.monoFamily
                            text: Preferences.editorShellCommand
                            onTextEdited: Preferences.editorShellCommand = text
                        }
                    }
                    CodeNote {
                        visible: Preferences.editorMode === Preferences.ShellCommand
                        plainText: qsTr("Run as a shell command per file. Use `$FILE` (or just rely on `$1`) to substitute the absolute path. Examples: `code --wait $FILE`, `cursor $FILE`, `subl --wait $FILE`.")
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }
    }

    FileDialog {
        id: gitDialog
        objectName: "gitDialog"
        title: qsTr("Choose a git binary")
        fileMode: FileDialog.OpenFile
        currentFolder: "file:///usr/bin"
        onAccepted: {
            Preferences.customGitPath = PreferencesLogic.localPath(selectedFile)
            root.refreshResolvedGitPath(true)
        }
    }

    FileDialog {
        id: appDialog
        objectName: "appDialog"
        title: qsTr("Choose an editor app")
        fileMode: FileDialog.OpenFile
        currentFolder: "file:///usr/share/applications"
        nameFilters: [qsTr("Desktop entries (*.desktop)"), qsTr("All files, for executables (*)")]
        onAccepted: Preferences.editorAppPath = PreferencesLogic.localPath(selectedFile)
    }
}
