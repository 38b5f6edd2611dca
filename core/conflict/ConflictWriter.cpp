/*
 * Both functions end in RebaseEngine::markResolved and return its answer. They return their own
 * message instead when an earlier step fails; an empty result means success.
 */
#include "ConflictWriter.h"

#include "ConflictStages.h"
#include "GitText.h"
#include "NativeFile.h"
#include "RebaseEngine.h"

std::optional<QString> ConflictWriter::resolveWithContent(const RebaseEngine& engine,
                                                          const QString& path,
                                                          const QByteArray& content) {
    QString error;
    if (!NativeFile::write(engine.topLevel() + QLatin1Char('/') + path, content, error))
        return QStringLiteral("Could not write %1: %2").arg(GitText::forDisplay(path), error);
    return engine.markResolved(path, Resolution::AsEdited);
}

std::optional<QString> ConflictWriter::resolveWithSide(const RebaseEngine& engine,
                                                       const QString& path, Side side) {
    // The stages are read afresh, so a path that is no longer unmerged is refused, and the side
    // taken is the one the index holds now.
    const QList<ConflictStages> all = ConflictStageReader::read(engine);
    const auto found = std::find_if(all.cbegin(), all.cend(),
                                    [&](const ConflictStages& s) { return s.path == path; });
    if (found == all.cend())
        return QStringLiteral("%1 is not conflicted any more.").arg(GitText::forDisplay(path));
    const std::optional<StageEntry>& chosen = side == Side::Branch ? found->branch : found->commit;
    // Choosing a side that lacks the file resolves the path as deleted, without running checkout.
    if (!chosen)
        return engine.markResolved(path, Resolution::Delete);
    // checkout's --ours and --theirs are the index stages 2 and 3 whatever the operation.
    const GitRunner::Result checkout = engine.runner().runImpl(
        {QStringLiteral("checkout"),
         side == Side::Branch ? QStringLiteral("--ours") : QStringLiteral("--theirs"),
         QStringLiteral("--pathspec-from-file=-"), QStringLiteral("--pathspec-file-nul")},
        {}, QStringLiteral(":(top,literal)") + path + QChar(u'\0'));
    // A failed checkout leaves the path unresolved. The path was passed NUL-terminated on standard
    // input with :(top,literal), so it is read from the top level with no glob matching.
    if (checkout.exitCode != 0)
        return QStringLiteral("git checkout: ") +
               GitText::forDisplay(checkout.standardError.trimmed());
    // If the other side deleted the file, keeping the chosen copy is recorded as Keep; otherwise
    // the checked-out content counts as an edit.
    const bool deletion = !found->branch || !found->commit;
    return engine.markResolved(path, deletion ? Resolution::Keep : Resolution::AsEdited);
}
