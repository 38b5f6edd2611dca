pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavrick.App
import Tavrick.Ui

// File ▸ Open Recent: the last repositories opened, newest first. A folder that is gone is
// listed but cannot be chosen.
FittedMenu {
    id: root
    objectName: "recentMenu"

    signal openRequested(string path)

    title: qsTr("Open Recent")
    onAboutToShow: RecentRepos.refresh()

    Instantiator {
        model: RecentRepos
        delegate: MenuItem {
            required property string name
            required property string path
            required property bool exists
            objectName: "recentItem"
            text: name + "  —  " + path
            enabled: exists
            // An item added from outside the menu does not close it by itself; the whole
            // chain (File ▸ Open Recent) goes before the repository opens.
            onTriggered: {
                root.dismiss()
                root.openRequested(path)
            }
        }
        onObjectAdded: (index, object) => root.insertItem(index, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "clearRecentItem"
        text: RecentRepos.count > 0 ? qsTr("Clear Menu") : qsTr("No Recent Repositories")
        enabled: RecentRepos.count > 0
        onTriggered: RecentRepos.clear()
    }
}
