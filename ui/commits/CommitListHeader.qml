pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// Above the commit list: the repository, its branch, and how many commits are loaded.
Item {
    id: root
    property RebaseSession session
    readonly property int count: session ? session.plan.count : 0
    readonly property int total: session ? session.totalNonMergeCount : 0
    readonly property string customBase: session ? session.customBase : ""
    // How many rows a filter lets through; -1 without one.
    property int matchCount: -1
    signal menuClosed()

    implicitHeight: row.implicitHeight + 16

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 6

        Label {
            objectName: "repoNameLabel"
            text: root.session ? root.session.repoName : ""
            font.pixelSize: Theme.headlineSize
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            objectName: "branchBadge"
            visible: text !== ""
            Layout.maximumWidth: 160
            text: root.session ? root.session.branch : ""
            font.pixelSize: Theme.captionSize
            font.family: Theme.monoFamily
            color: Theme.secondary
            elide: Text.ElideMiddle
            leftPadding: 6
            rightPadding: 6
            topPadding: 2
            bottomPadding: 2
            background: Rectangle {
                radius: height / 2
                color: Qt.alpha(Theme.secondary, 0.15)
            }
        }
        Label {
            objectName: "forecastSummary"
            readonly property var preview: root.session ? root.session.preview : null
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: preview ? preview.summary : ""
            elide: Text.ElideRight
            font.pixelSize: Theme.captionSize
            color: !preview || preview.tone === PlanPreviewer.Neutral ? Theme.secondary
                   : preview.tone === PlanPreviewer.Clean ? Theme.addedLine : Theme.removedLine
            ToolTip.visible: truncated && summaryHover.hovered
            ToolTip.text: text
            HoverHandler {
                id: summaryHover
            }
        }
        AbstractButton {
            id: depthButton
            objectName: "depthButton"
            visible: root.session !== null && root.session.repoPath !== ""
            enabled: root.session !== null && !root.session.isApplying
            hoverEnabled: true
            leftPadding: 8
            rightPadding: 8
            topPadding: 3
            bottomPadding: 3
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: root.session && root.session.mergeCount > 0
                          ? qsTr("Choose how many recent commits to show") + ". " + CommitListLogic.mergeNote(root.session.mergeCount)
                          : qsTr("Choose how many recent commits to show")
            Accessible.name: qsTr("Commits shown: %1").arg(depthLabel.text)
            Accessible.description: ToolTip.text
            contentItem: RowLayout {
                spacing: 4
                Label {
                    id: depthLabel
                    objectName: "depthLabel"
                    text: root.matchCount >= 0 ? CommitListLogic.matchLabel(root.matchCount, root.count)
                                               : CommitListLogic.countLabel(root.count, root.total, root.customBase)
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
                Icon {
                    symbol: "chevron.down"
                    size: 9
                    color: Theme.tertiary
                }
            }
            background: Rectangle {
                radius: 6
                color: Qt.alpha(Theme.secondary, depthButton.down || depthMenu.visible ? 0.2 : 0.1)
            }
            onClicked: depthMenu.popup(depthButton, 0, depthButton.height + 2)

            FittedMenu {
                id: depthMenu
                objectName: "depthMenu"
                onClosed: root.menuClosed()

                CommitMenuItem {
                    visible: root.customBase !== ""
                    choice: CommitListLogic.clearBaseChoice()
                    onTriggered: root.session.clearCustomBase()
                }
                Instantiator {
                    model: CommitListLogic.offeredDepths(root.count, root.total)
                    delegate: CommitMenuItem {
                        required property int modelData
                        visible: root.customBase === ""
                        choice: CommitListLogic.depthChoice(modelData, root.count)
                        onTriggered: root.session.load(root.session.repoPath, modelData)
                    }
                    onObjectAdded: (index, object) => depthMenu.insertItem(index + 1, object)
                    onObjectRemoved: (index, object) => depthMenu.removeItem(object)
                }
                MenuSeparator {
                    visible: root.customBase === ""
                    height: visible ? implicitHeight : 0
                }
                CommitMenuItem {
                    visible: root.customBase === ""
                    choice: CommitListLogic.allChoice(root.count, root.total)
                    onTriggered: root.session.loadAll()
                }
                MenuItem {
                    objectName: "mergeNote"
                    readonly property int merges: root.session ? root.session.mergeCount : 0
                    visible: merges > 0
                    height: visible ? implicitHeight : 0
                    enabled: false
                    text: CommitListLogic.mergeNote(merges)
                }
            }
        }
    }
}
