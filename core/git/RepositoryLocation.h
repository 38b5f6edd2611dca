#pragma once

#include <QString>

// Where the work tree that holds a folder begins, so that a folder anywhere inside a
// repository opens the repository.
namespace RepositoryLocation {
struct TopLevel {
    QString path;  // the top level, spelt through the same links as the folder where possible
    QString error; // why there is none: no such folder, or git's reason; empty with a path
};

// Runs one `git rev-parse` in `folder` (an absolute path).
TopLevel topLevel(const QString& folder);
} // namespace RepositoryLocation
