#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class RebaseEngine;

// Puts the user's resolution of one conflicted path in place and marks it resolved through
// the engine's own check (RebaseEngine::markResolved). Each returns why it was refused.
namespace ConflictWriter {
enum class Side { Branch, Commit };

// Writes `content` over the working-tree file, byte for byte, keeping its permissions.
std::optional<QString> resolveWithContent(const RebaseEngine& engine, const QString& path,
                                          const QByteArray& content);
// One side's version whole, as git stores it (content, mode, link target); a side without the
// file deletes it.
std::optional<QString> resolveWithSide(const RebaseEngine& engine, const QString& path, Side side);
} // namespace ConflictWriter
