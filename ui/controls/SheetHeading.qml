import QtQuick
import QtQuick.Controls
import Tavrick.Ui

// A section heading in a sheet: small, upper case, spaced out.
Label {
    font.pixelSize: Theme.captionSize
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.4
    color: Theme.secondary
}
