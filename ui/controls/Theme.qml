pragma Singleton
import QtQuick

// Colours, text sizes and shared measures of every view. Follows the system palette, so
// light and dark both work; the fixed colours are the ones the verbs and buckets are known by.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }

    readonly property color primary: palette.windowText
    readonly property color secondary: Qt.alpha(palette.windowText, 0.62)
    readonly property color tertiary: Qt.alpha(palette.windowText, 0.38)
    readonly property color accent: palette.highlight
    readonly property color windowBackground: palette.window
    readonly property color textBackground: palette.base
    readonly property color controlBackground: palette.button
    readonly property color separator: Qt.alpha(palette.windowText, 0.15)
    readonly property bool dark: palette.window.hslLightness < 0.5

    readonly property int bodySize: Qt.application.font.pixelSize > 0 ? Qt.application.font.pixelSize : 13
    readonly property int headlineSize: bodySize
    readonly property int calloutSize: bodySize - 1
    readonly property int captionSize: bodySize - 2
    readonly property int caption2Size: bodySize - 3
    readonly property int title3Size: bodySize + 5
    readonly property string monoFamily: "monospace"

    function verbColor(verb) {
        switch (verb) {
        case "reword": return Qt.rgba(0.85, 0.55, 0.1, 1)
        case "edit": return Qt.rgba(0.55, 0.3, 0.85, 1)
        case "squash": return Qt.rgba(0.1, 0.41, 0.84, 1)
        case "fixup": return Qt.rgba(0.18, 0.55, 0.34, 1)
        case "drop": return Qt.rgba(0.85, 0.22, 0.22, 1)
        default: return secondary
        }
    }

    // blue, purple, orange, pink, teal, indigo, round and round
    readonly property var bucketColors: ["#007aff", "#af52de", "#ff9500", "#ff2d55", "#30b0c7", "#5856d6"]
    function bucketColor(n) { return bucketColors[n % bucketColors.length] }

    readonly property var verbGlyphs: ({ pick: "\u2022", reword: "\u270e", edit: "\u2702",
                                         squash: "\u2191", fixup: "\u2934", drop: "\u2715" })

    readonly property color addedLine: Qt.rgba(0.2, 0.56, 0.3, 1)
    readonly property color removedLine: Qt.rgba(0.78, 0.22, 0.22, 1)
    readonly property color hunkLine: Qt.rgba(0.18, 0.42, 0.84, 1)
    readonly property color dropRowBackground: dark ? Qt.rgba(0.55, 0.2, 0.2, 0.35) : Qt.rgba(0.95, 0.85, 0.85, 0.6)
}
