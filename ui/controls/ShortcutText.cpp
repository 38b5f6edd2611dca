/*
 * Turns the three accepted shapes into a QKeySequence and prints it in native form. Any other
 * variant, including an invalid one, leaves the sequence empty and gives an empty string.
 */
#include "ShortcutText.h"

#include <QKeySequence>

QString ShortcutText::of(const QVariant& shortcut) const {
    QKeySequence sequence;
    if (shortcut.typeId() == QMetaType::QString)
        sequence = QKeySequence(shortcut.toString());
    else if (shortcut.typeId() == QMetaType::QKeySequence)
        sequence = shortcut.value<QKeySequence>();
    else if (shortcut.isValid() && shortcut.canConvert<int>())
        sequence = QKeySequence(static_cast<QKeySequence::StandardKey>(shortcut.toInt()));
    return sequence.toString(QKeySequence::NativeText);
}
