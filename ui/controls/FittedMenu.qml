import QtQuick
import QtQuick.Controls

// A Menu as wide as its widest entry; a plain one keeps its background's width and elides.
Menu {
    width: {
        let widest = 0
        for (let i = 0; i < count; ++i)
            widest = Math.max(widest, itemAt(i).implicitWidth)
        return Math.max(implicitWidth, widest + leftPadding + rightPadding)
    }
}
