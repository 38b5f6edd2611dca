#include "Counted.h"
#include "EngineError.h"
#include "HunkParser.h"
#include "RebaseEngine.h"

namespace {
QString trimmedError(const GitRunner::Result& result) {
    return result.standardError.trimmed();
}

// The real paths (both sides of a rename) of the changes that have no hunks: binary files,
// mode changes, pure renames. The parsed headers cannot be trusted for that (quoted names,
// spaces), so ask git for the same diff by name; it lists the files in the same order.
QStringList hunklessPaths(const GitRunner& git, const ParsedDiff& parsed, const QString& target) {
    const QStringList fields =
        git.runImpl({QStringLiteral("diff"), QStringLiteral("-z"), QStringLiteral("--name-status"),
                     QStringLiteral("HEAD"), target})
            .standardOutput.split(QChar(0), Qt::SkipEmptyParts);
    QList<QStringList> entries;
    for (qsizetype i = 0; i < fields.size();) {
        const bool twoPaths = fields[i].startsWith(u'R') || fields[i].startsWith(u'C');
        entries.append(fields.mid(i + 1, twoPaths ? 2 : 1));
        i += twoPaths ? 3 : 2;
    }
    QStringList paths;
    if (entries.size() != parsed.files.size())
        return paths; // left to the leftover commit rather than guessed
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (parsed.files[i].hunks.isEmpty())
            paths += entries[i];
    }
    return paths;
}
} // namespace

QString RebaseEngine::runSplit(const EditPlan& plan, const QString& originalSubject) const {
    // From the top level: git apply ignores paths outside the folder it runs in.
    const GitRunner git(layout().topLevel);
    const auto revParse = [&](const QString& rev) {
        return git.runImpl({QStringLiteral("rev-parse"), rev}).standardOutput.trimmed();
    };
    const QString stopped = revParse(QStringLiteral("HEAD"));
    const QString expectedTree = revParse(stopped + QStringLiteral("^{tree}"));

    QString log;
    // --intent-to-add keeps the files the commit adds visible to "diff HEAD", so their hunks
    // can go to the bucket they were assigned to.
    const GitRunner::Result reset = git.runImpl(
        {QStringLiteral("reset"), QStringLiteral("--intent-to-add"), QStringLiteral("HEAD^")});
    log += QStringLiteral("  reset HEAD^ → %1\n").arg(reset.exitCode);
    if (reset.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git reset HEAD^: ") + trimmedError(reset));

    for (qsizetype k = 1; k <= plan.buckets.size(); ++k) {
        const Bucket& bucket = plan.buckets[k - 1];
        const QString label = QStringLiteral("Bucket %1 (%2)").arg(k).arg(bucket.subject);

        const GitRunner::Result diff = git.runImpl(
            {QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("HEAD")});
        if (diff.exitCode != 0)
            throw EngineError::gitFailed(QStringLiteral("git diff HEAD: ") + trimmedError(diff));
        const ParsedDiff parsed = HunkParser::parse(diff.standardOutput);

        QSet<QString> live;
        for (const Hunk& hunk : parsed.allHunks()) {
            if (bucket.hunkIDs.contains(hunk.id()))
                live.insert(hunk.id());
        }
        // Changes without hunks (binary files, mode changes, pure renames) go to the first
        // bucket, as the split sheet tells the user.
        const QStringList wholeFiles = k == 1 ? hunklessPaths(git, parsed, stopped) : QStringList();
        if (live.isEmpty() && wholeFiles.isEmpty()) {
            log += QStringLiteral("  ") + label + QStringLiteral(": no live hunks, skipping\n");
            continue;
        }

        if (!live.isEmpty()) {
            const GitRunner::Result applied = git.runImpl(
                {QStringLiteral("apply"), QStringLiteral("--cached"), QStringLiteral("--recount")},
                {}, HunkParser::reassemble(parsed, live));
            if (applied.exitCode != 0)
                throw EngineError::gitFailed(label + QStringLiteral(" apply failed: ") +
                                             trimmedError(applied));
        }
        if (!wholeFiles.isEmpty()) {
            const GitRunner::Result staged =
                git.runImpl(QStringList{QStringLiteral("reset"), QStringLiteral("-q"), stopped,
                                        QStringLiteral("--")} +
                            wholeFiles);
            if (staged.exitCode != 0)
                throw EngineError::gitFailed(label + QStringLiteral(" apply failed: ") +
                                             trimmedError(staged));
        }

        const QString subject = bucket.subject.trimmed();
        const GitRunner::Result committed =
            git.runImpl({QStringLiteral("commit"), QStringLiteral("-m"),
                         subject.isEmpty() ? QStringLiteral("(empty)") : subject});
        if (committed.exitCode != 0)
            throw EngineError::gitFailed(label + QStringLiteral(" commit failed: ") +
                                         trimmedError(committed));
        log += QStringLiteral("  ") + label + QStringLiteral(": ") +
               counted(live.size(), QStringLiteral("hunk")) + QStringLiteral(" committed\n");
    }

    // Whatever no bucket took is the rest of the stopped commit. Staging exactly its tree,
    // rather than everything in the folder, keeps the user's untracked files out of history.
    const bool nothingLeft = git.runImpl({QStringLiteral("diff"), QStringLiteral("--quiet"),
                                          QStringLiteral("HEAD"), stopped})
                                 .exitCode == 0;
    if (!nothingLeft) {
        git.runImpl({QStringLiteral("read-tree"), stopped});
        git.runImpl(
            {QStringLiteral("update-index"), QStringLiteral("-q"), QStringLiteral("--refresh")});
        const QString message = originalSubject + QStringLiteral(" (leftover)");
        const GitRunner::Result leftover =
            git.runImpl({QStringLiteral("commit"), QStringLiteral("-m"), message});
        if (leftover.exitCode == 0)
            log += QStringLiteral("  Leftover changes: committed under '") + message +
                   QStringLiteral("'\n");
        else
            log +=
                QStringLiteral("  Leftover commit: ") + trimmedError(leftover) + QLatin1Char('\n');
    }

    // The split must rebuild the commit exactly; anything else would silently lose work.
    if (revParse(QStringLiteral("HEAD^{tree}")) != expectedTree)
        throw EngineError::gitFailed(
            QStringLiteral("the split commits do not add up to the original commit"));
    return log;
}
