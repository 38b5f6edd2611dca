#include "AccessibilityAudit.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {
// The name a screen reader is given: the item's own, or for a button its text, which Qt
// passes on while a reader listens (offscreen, none does).
QString nameOf(QObject* object, QAccessibleInterface* accessible) {
    const QString name = accessible->text(QAccessible::Name).trimmed();
    if (!name.isEmpty() || !object->inherits("QQuickAbstractButton"))
        return name;
    return object->property("text").toString().trimmed();
}

bool named(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible && accessible->role() != QAccessible::NoRole &&
           !nameOf(object, accessible).isEmpty();
}

bool takesClicks(QQuickItem* item) {
    if (item->inherits("QQuickMouseArea"))
        return item->isEnabled() && item->property("acceptedButtons").toInt() != Qt::NoButton;
    const QObjectList children = item->children();
    return std::any_of(children.cbegin(), children.cend(), [](QObject* child) {
        return child->inherits("QQuickTapHandler") && child->property("enabled").toBool();
    });
}

// A control's own parts (a combo box's text, a tab bar's list) are named by the control.
bool partOfControl(QQuickItem* item) {
    const QQuickItem* parent = item->parentItem();
    return parent && (parent->inherits("QQuickComboBox") || parent->inherits("QQuickSpinBox") ||
                      parent->inherits("QQuickContainer") || parent->inherits("QQuickPopupItem"));
}

bool needsName(QQuickItem* item) {
    if (partOfControl(item))
        return false;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return item->isEnabled() && !item->property("readOnly").toBool();
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
           item->inherits("QQuickSpinBox") || item->inherits("QQuickSlider") ||
           item->inherits("QQuickListView");
}

QString describe(QQuickItem* item) {
    QString text = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(item->objectName());
    else if (const QString label = item->property("text").toString(); !label.isEmpty())
        text += QStringLiteral(" text \"%1\"").arg(label);
    if (const QQmlContext* context = qmlContext(item))
        text += QStringLiteral(" in ") + context->baseUrl().fileName();
    return text;
}

void walk(QQuickItem* item, QStringList& gaps) {
    if (!item->isVisible())
        return;
    const bool missing = needsName(item) ? !named(item)
                         : takesClicks(item)
                             ? !named(item) && !(item->parentItem() && named(item->parentItem()))
                             : false;
    if (missing)
        gaps.append(describe(item));
    for (QQuickItem* child : item->childItems())
        walk(child, gaps);
}
} // namespace

QStringList AccessibilityAudit::gaps(QQuickWindow* window) {
    // Controls take their roles once assistive technology is said to be listening; offscreen
    // nothing listens, so this says so to every control now alive.
    QAccessible::setActive(true);
    QStringList found;
    if (window)
        walk(window->contentItem(), found);
    return found;
}
