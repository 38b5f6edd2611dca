pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrick.App
import Tavrick.Ui

// Asks before the plan is applied: what will change, the plan as git will get it, and the
// backup that is made first. Closes itself before it reports the choice.
SheetPopup {
    id: root

    property RebaseSession session
    signal applyRequested()
    signal cancelled()

    function apply() {
        close()
        applyRequested()
    }
    function cancel() {
        close()
        cancelled()
    }

    objectName: "confirmSheet"
    width: 560
    height: Math.min(720, Math.max(480, implicitHeight))
    padding: 24

    ConfirmSummary {
        id: summary
        // Only while shown: it follows every edit, and a plan can be a hundred thousand rows.
        session: root.visible ? root.session : null
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                symbol: "scissors"
                size: 22
                color: Theme.accentText
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    objectName: "confirmTitle"
                    Layout.fillWidth: true
                    text: summary.title
                    elide: Text.ElideRight
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "confirmSubtitle"
                    text: summary.subtitle
                    color: Theme.secondary
                }
            }
        }

        SheetDivider {}

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true

            SheetHeading {
                text: qsTr("What will change")
            }
            Repeater {
                model: summary.bullets
                delegate: RowLayout {
                    id: bullet
                    required property string modelData
                    spacing: 8
                    Layout.fillWidth: true
                    Label {
                        Layout.alignment: Qt.AlignTop
                        text: "\u2022"
                        color: Theme.tertiary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: bullet.modelData
                        wrapMode: Text.Wrap
                    }
                }
            }
            CheckBox {
                objectName: "moveBranchesAlong"
                visible: summary.stayingBranches.length > 0
                text: summary.stayingBranches.length === 1 ? qsTr("Move %1 along").arg(summary.stayingBranches[0])
                                                           : qsTr("Move these branches along")
                Accessible.name: text
                checked: root.session !== null && root.session.moveBranchesAlong
                onToggled: root.session.moveBranchesAlong = checked
            }
            Label {
                visible: summary.bullets.length === 0
                Layout.fillWidth: true
                text: summary.nothingText
                wrapMode: Text.Wrap
                color: Theme.secondary
            }
            Label {
                objectName: "confirmAfterApply"
                Layout.fillWidth: true
                Layout.topMargin: 4
                textFormat: Text.RichText
                text: summary.afterApplyHtml
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
            // The plan's forecast, as the commit list's header shows it.
            Label {
                objectName: "confirmForecast"
                readonly property var forecast: root.session ? root.session.preview : null
                visible: text !== ""
                Layout.fillWidth: true
                text: forecast ? forecast.summary : ""
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: !forecast || forecast.tone === PlanPreviewer.Neutral ? Theme.secondary
                       : forecast.tone === PlanPreviewer.Clean ? Theme.addedLine : Theme.removedLine
            }
            Label {
                objectName: "confirmFinalTree"
                visible: text !== ""
                Layout.fillWidth: true
                text: root.session ? root.session.preview.tipLine : ""
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
            // Which way Apply rewrites the branch, and why.
            Label {
                objectName: "confirmApplyPath"
                visible: text !== ""
                Layout.fillWidth: true
                text: root.session ? root.session.preview.applyPathLine : ""
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("How Apply runs: %1").arg(text)
            }
            Label {
                objectName: "confirmLocalChanges"
                visible: text !== ""
                Layout.fillWidth: true
                text: root.session ? root.session.preview.localChangesLine : ""
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        SheetDivider {}

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Layout.fillHeight: true // gives way first when the sheet reaches its height

            SheetHeading {
                text: qsTr("Plan")
            }
            SheetBox {
                id: previewBox
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: Math.min(implicitHeight, 90)
                Layout.maximumHeight: implicitHeight
                readonly property bool scrolls: preview.fullHeight + 2 > 220
                implicitHeight: scrolls ? 220 : preview.fullHeight + 2

                ListView {
                    id: preview
                    objectName: "confirmPreview"
                    Accessible.name: qsTr("Plan")
                    anchors.fill: parent
                    anchors.margins: 1
                    leftMargin: 6
                    rightMargin: 6
                    topMargin: 4
                    bottomMargin: 4
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: summary.preview
                    readonly property real fullHeight: contentHeight + topMargin + bottomMargin
                    ScrollBar.vertical: ScrollBar {
                        policy: previewBox.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }

                    delegate: RowLayout {
                        id: row
                        required property string verb
                        required property string shortHash
                        required property string subject
                        required property string absorbedBadge
                        required property int subjectTone

                        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                        height: implicitHeight + 6
                        spacing: 10

                        Label {
                            Layout.preferredWidth: 22
                            text: row.absorbedBadge
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.caption2Size
                            font.bold: true
                            color: Theme.secondary
                        }
                        Label {
                            Layout.preferredWidth: 56
                            horizontalAlignment: Text.AlignHCenter
                            topPadding: 2
                            bottomPadding: 2
                            text: row.verb
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.captionSize
                            font.bold: true
                            color: "white"
                            background: Rectangle {
                                radius: height / 2
                                color: Theme.verbColor(row.verb)
                            }
                        }
                        Label {
                            Layout.preferredWidth: 60
                            text: row.shortHash
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.subject
                            elide: Text.ElideRight
                            font.pixelSize: Theme.calloutSize
                            font.strikeout: row.verb === "drop"
                            color: row.subjectTone === ConfirmPreviewModel.Reworded ? Theme.verbText("reword")
                                 : row.subjectTone === ConfirmPreviewModel.Dropped ? Theme.tertiary
                                 : Theme.primary
                        }
                    }
                }
            }
        }

        SheetDivider {}

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                symbol: "lifepreserver"
                size: 14
                color: Theme.accentText
            }
            Label {
                Layout.fillWidth: true
                textFormat: Text.RichText
                text: summary.backupNoticeHtml
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "confirmCancel"
                text: qsTr("Cancel")
                padding: 8
                leftPadding: 18
                rightPadding: 18
                onClicked: root.cancel()
            }
            Button {
                objectName: "confirmApply"
                text: qsTr("Apply")
                highlighted: true
                padding: 8
                leftPadding: 18
                rightPadding: 18
                onClicked: root.apply()
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.opened
        onActivated: root.cancel()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened
        onActivated: root.apply()
    }
}
