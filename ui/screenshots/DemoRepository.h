#pragma once

#include <QString>

// Builds the repositories the screenshots show: a small web shop with a plausible history.
namespace DemoRepository {
// Returns the folder of a new repository under `parent` named `name`.
QString createShop(const QString& parent, const QString& name);
QString createDocs(const QString& parent, const QString& name);
// Dropping "Raise the free shipping limit" makes the next commit conflict in two files.
QString createConflicted(const QString& parent, const QString& name);
} // namespace DemoRepository
