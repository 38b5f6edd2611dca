#pragma once

#include <QByteArray>
#include <QString>

// git's output is bytes. These turn them into text without losing any: valid UTF-8 decodes as
// usual, and every byte that is not part of valid UTF-8 becomes a lone surrogate U+DC80 +
// (byte − 0x80). `gitBytes` undoes it exactly, so a patch read from git and written back to it
// (or a file name) keeps every byte.
namespace GitText {
QString decode(const QByteArray& bytes);
QByteArray encode(QStringView text);
// For the eye only: the escaped bytes become U+FFFD.
QString forDisplay(const QString& text);
} // namespace GitText
