#pragma once

#include "ConflictDocument.h"
#include "ConflictStages.h"

#include <QString>

#include <functional>
#include <optional>

class GitRunner;
class RebaseEngine;

// One conflicted path as the resolver offers it: what kind of conflict it is, which decides
// the choices, and for text its regions.
struct ConflictFile {
    enum class Kind {
        Text,            // both sides have text: regions (without a base when both added it)
        WholeFile,       // a binary file, a symbolic link or a submodule: take one side
        DeletedByCommit, // the commit deletes what the branch changed: keep or delete
        DeletedInBranch, // the branch no longer has what the commit changes: keep or delete
    };

    ConflictStages stages;
    Kind kind = Kind::Text;
    ConflictDocument document; // for Text
    // Not valid UTF-8 on some side: the text is shown and edited as Latin-1, which gives every
    // byte a character of its own and back.
    bool latin1 = false;
    QString error; // why the file could not be read; the rest is then empty

    // Read from the index: the stages, their content, and the regions git's merge finds.
    static ConflictFile load(const RebaseEngine& engine, const QString& path);
    // The same from stages known otherwise (a forecast's conflict), each stage's content from
    // `blob`; `runner` runs git's merge of them.
    using BlobReader = std::function<std::optional<QByteArray>(const StageEntry&)>;
    static ConflictFile read(const GitRunner& runner, const ConflictStages& stages,
                             const BlobReader& blob);
    // The mode a merged file gets: the side that changed it wins, else this commit's.
    QString mergedMode() const;
    // What git calls binary: a NUL in the first 8,000 bytes.
    static bool isBinary(const QByteArray& content);
};
