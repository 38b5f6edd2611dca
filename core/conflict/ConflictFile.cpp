/*
 * Builds the resolver's view of one conflicted path. load finds the path among the index's
 * unmerged entries and passes its stages to read. read decides the kind, then for text fetches
 * each side's bytes and cuts them into regions with ConflictRegions. A missing side ends early as
 * a deletion conflict, and failures come back in the error text rather than as exceptions.
 */
#include "ConflictFile.h"

#include "ConflictRegions.h"
#include "GitText.h"
#include "RebaseEngine.h"

#include <QStringDecoder>

namespace {
bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs only when its result is taken as text.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}
} // namespace

bool ConflictFile::isBinary(const QByteArray& content) {
    return content.left(8000).contains('\0');
}

ConflictFile ConflictFile::load(const RebaseEngine& engine, const QString& path) {
    const QList<ConflictStages> all = ConflictStageReader::read(engine);
    const auto found = std::find_if(all.cbegin(), all.cend(),
                                    [&](const ConflictStages& s) { return s.path == path; });
    if (found == all.cend()) {
        ConflictFile file;
        file.error =
            QStringLiteral("%1 is not conflicted any more.").arg(GitText::forDisplay(path));
        return file;
    }
    return read(engine.runner(), *found,
                [&](const StageEntry& entry) { return ConflictStageReader::blob(engine, entry); });
}

// When all three stages exist and the commit kept the base's mode, only the branch can have
// changed it, so its mode wins: base 100644, branch 100755, commit 100644 gives 100755. Otherwise
// the commit's mode is used, or the branch's when the commit has none.
QString ConflictFile::mergedMode() const {
    if (stages.base && stages.branch && stages.commit && stages.base->mode == stages.commit->mode)
        return stages.branch->mode;
    return stages.commit ? stages.commit->mode : stages.branch ? stages.branch->mode : QString();
}

ConflictFile ConflictFile::read(const GitRunner& runner, const ConflictStages& stages,
                                const BlobReader& blob) {
    ConflictFile file;
    const QString& path = stages.path;
    file.stages = stages;
    // The commit is checked first, so a path missing on both sides counts as DeletedByCommit.
    if (!file.stages.commit) {
        file.kind = Kind::DeletedByCommit;
        return file;
    }
    if (!file.stages.branch) {
        file.kind = Kind::DeletedInBranch;
        return file;
    }
    const auto regular = [](const std::optional<StageEntry>& entry) {
        return !entry || entry->isRegularFile();
    };
    // The kind starts as WholeFile, so each early return below keeps that choice: a link, a
    // submodule, binary bytes or an unreadable blob.
    file.kind = Kind::WholeFile;
    if (!regular(file.stages.base) || !regular(file.stages.branch) || !regular(file.stages.commit))
        return file;
    QByteArray content[3];
    const std::optional<StageEntry> entries[3] = {file.stages.base, file.stages.branch,
                                                  file.stages.commit};
    for (int i = 0; i < 3; ++i) {
        if (!entries[i])
            continue;
        const std::optional<QByteArray> bytes = blob(*entries[i]);
        if (!bytes) {
            file.error = QStringLiteral("git could not read a version of %1.")
                             .arg(GitText::forDisplay(path));
            return file;
        }
        if (isBinary(*bytes))
            return file;
        content[i] = *bytes;
    }
    file.kind = Kind::Text;
    // An absent base stays empty and passes as UTF-8. If any side fails the check, the whole file
    // is treated as Latin-1.
    file.latin1 = !isUtf8(content[0]) || !isUtf8(content[1]) || !isUtf8(content[2]);
    QString error;
    std::optional<ConflictDocument> document =
        ConflictRegions::compute(runner, content[0], content[1], content[2], error);
    if (!document)
        file.error = error;
    else
        file.document = std::move(*document);
    return file;
}
