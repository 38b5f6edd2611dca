/*
 * Holds the diff pane's two toggles, read from QSettings once when constructed and written back by
 * each setter that changes a value, so the choice outlives the session.
 */
#include "ViewSettings.h"

#include <QSettings>

// Missing keys mean word wrap off and line numbers shown.
ViewSettings::ViewSettings(QObject* parent)
    : QObject(parent)
    , m_wordWrap(QSettings().value(QLatin1String(wordWrapKey), false).toBool())
    , m_lineNumbers(QSettings().value(QLatin1String(lineNumbersKey), true).toBool()) {}

void ViewSettings::setWordWrap(bool on) {
    // An equal value returns early, so nothing is stored and no signal fires.
    if (m_wordWrap == on)
        return;
    m_wordWrap = on;
    QSettings().setValue(QLatin1String(wordWrapKey), on);
    emit wordWrapChanged();
}

void ViewSettings::setLineNumbers(bool on) {
    if (m_lineNumbers == on)
        return;
    m_lineNumbers = on;
    QSettings().setValue(QLatin1String(lineNumbersKey), on);
    emit lineNumbersChanged();
}
