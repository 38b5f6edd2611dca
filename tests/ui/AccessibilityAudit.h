#pragma once

#include <QStringList>

class QQuickWindow;

// What a screen reader would miss in a window: every visible control, text field, list and
// item that takes clicks must be an accessible object with a role and a name. A click area
// (MouseArea, TapHandler) may leave both to the item it sits in.
namespace AccessibilityAudit {
// One line per gap: the item's type, its objectName or text, and the QML file it comes from.
QStringList gaps(QQuickWindow* window);
} // namespace AccessibilityAudit
