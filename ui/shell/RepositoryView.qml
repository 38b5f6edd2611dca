import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// One repository: the plan beside the selected commit's diff, and the status bar.
Item {
    id: root
    required property RebaseSession session
    // One of the session's sheets is up.
    readonly property bool sheetOpen: sheets.item !== null && sheets.item.anyOpen
    signal openRepoRequested()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SplitView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: Qt.Horizontal

            CommitList {
                SplitView.minimumWidth: 380
                SplitView.preferredWidth: 480
                session: root.session
                onOpenRepoRequested: root.openRepoRequested()
            }
            DiffPane {
                SplitView.minimumWidth: 360
                SplitView.preferredWidth: 600
                SplitView.fillWidth: true
                session: root.session
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }
        StatusBar {
            Layout.fillWidth: true
            session: root.session
        }
    }

    // The sheets the session raises: each shows itself while the session asks for it. Built a
    // slice per frame once the rest of the view is up, so a new tab does not wait for them.
    Loader {
        id: sheets
        asynchronous: true
        sourceComponent: Item {
            readonly property bool anyOpen: split.visible || reword.visible || conflict.visible
                                            || ahead.visible
            SplitCommitSheet {
                id: split
                session: root.session
            }
            RewordSheet {
                id: reword
                session: root.session
            }
            ConflictSheet {
                id: conflict
                session: root.session
            }
            AheadResolveSheet {
                id: ahead
                session: root.session
            }
        }
    }
}
