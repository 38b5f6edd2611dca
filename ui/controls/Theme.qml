pragma Singleton
import QtQuick

// Colours, text sizes and shared measures of every view. Follows the application palette, so
// light and dark both work. Every text colour reads at 4.5:1 on the backgrounds it is used on,
// in Light and Dark (tests/ui/controls/tst_contrast.qml holds them to it): fills that carry
// white text are dark enough for it in both, and colours used as text have a light and a dark
// tone of their own.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }

    readonly property color primary: palette.windowText
    readonly property color secondary: Qt.alpha(palette.windowText, 0.74)
    readonly property color tertiary: Qt.alpha(palette.windowText, 0.64)
    // Fills: the selection, a default button. White reads on them.
    readonly property color accent: palette.highlight
    readonly property color textOnAccent: "white"
    // The accent as text or as a mark on the window's backgrounds.
    readonly property color accentText: dark ? "#8ab8ff" : "#1a5fb4"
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

    // The verbs' chips, under white text.
    readonly property var verbFills: ({ pick: "#6e6e73", reword: "#a35c00", edit: "#8a44c8",
                                        squash: "#2563c7", fixup: "#24804a", drop: "#c4342d" })
    function verbColor(verb) { return verbFills[verb] ?? verbFills.pick }
    // A verb's colour as text on the window's backgrounds.
    function verbText(verb) {
        switch (verb) {
        case "reword": return dark ? "#f0a848" : "#8f4f00"
        case "edit": return dark ? "#c79bf2" : "#7a3ab5"
        case "squash": return dark ? "#84b4ff" : "#1f5fbf"
        case "fixup": return dark ? "#6fcf86" : "#1d7335"
        case "drop": return dark ? "#ff8a80" : "#b3261e"
        default: return secondary
        }
    }
    readonly property color textOnChip: "white"

    // blue, purple, orange, pink, teal, indigo, round and round; white reads on each
    readonly property var bucketColors: ["#1f66d1", "#9146c2", "#a65d00", "#cc3363", "#13808f", "#6360d9"]
    function bucketColor(n) { return bucketColors[n % bucketColors.length] }

    readonly property var verbGlyphs: ({ pick: "\u2022", reword: "\u270e", edit: "\u2702",
                                         squash: "\u2191", fixup: "\u2934", drop: "\u2715" })

    readonly property color addedLine: dark ? "#6fcf86" : "#1d7335"
    readonly property color removedLine: dark ? "#ff8a80" : "#b3261e"
    readonly property color hunkLine: dark ? "#84b4ff" : "#1f5fbf"
    readonly property color dropRowBackground: dark ? Qt.rgba(0.55, 0.2, 0.2, 0.35) : Qt.rgba(0.95, 0.85, 0.85, 0.6)
}
