/*
 * Puts plain text on the system clipboard, replacing what was there.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void Clipboard::setText(const QString& text) const {
    QGuiApplication::clipboard()->setText(text);
}
