#include "Counted.h"
#include "EngineError.h"
#include "GitFormat.h"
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
    QStringList args{QStringLiteral("diff"), QStringLiteral("-z"), QStringLiteral("--name-status")};
    args << GitFormat::diffOptions() << QStringLiteral("HEAD") << target;
    const QStringList fields = git.runImpl(args).standardOutput.split(QChar(0), Qt::SkipEmptyParts);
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

QString RebaseEngine::runSplit(const EditPlan& plan, const QString& originalSubject,
                               QStringList* madeSubjects) const {
    // From the top level: git apply ignores paths outside the folder it runs in.
    const GitRunner git = m_runner.in(layout().topLevel);

    // The stopped commit: what the split must add up to, and the authorship and body every
    // part keeps.
    QStringList show{QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("-z"),
                     QStringLiteral("--date=raw"),
                     QStringLiteral("--format=%H%x00%T%x00%an%x00%ae%x00%ad%x00%b")};
    show << GitFormat::logOptions() << QStringLiteral("HEAD");
    const QStringList stoppedFields = git.runImpl(show).standardOutput.split(QChar(0));
    if (stoppedFields.size() < 6)
        throw EngineError::gitFailed(
            QStringLiteral("git log HEAD: the stopped commit cannot be read"));
    const QString stopped = stoppedFields[0];
    const QString expectedTree = stoppedFields[1];
    const QMap<QString, QString> author{
        {QStringLiteral("GIT_AUTHOR_NAME"), stoppedFields[2]},
        {QStringLiteral("GIT_AUTHOR_EMAIL"), stoppedFields[3]},
        {QStringLiteral("GIT_AUTHOR_DATE"), QLatin1Char('@') + stoppedFields[4]}};
    QString body = stoppedFields[5];
    while (body.endsWith(QLatin1Char('\n')))
        body.chop(1);

    QStringList made;
    const auto commit = [&](const QString& message) {
        // The message is the user's text exactly: a line starting with "#" is not a comment.
        const GitRunner::Result committed =
            git.runImpl({QStringLiteral("commit"), QStringLiteral("--cleanup=verbatim"),
                         QStringLiteral("-m"), message},
                        author);
        if (committed.exitCode == 0)
            made.append(message.section(QLatin1Char('\n'), 0, 0));
        return committed;
    };

    QString log;
    // --intent-to-add keeps the files the commit adds visible to "diff HEAD", so their hunks
    // can go to the bucket they were assigned to.
    const GitRunner::Result reset = git.runImpl(
        {QStringLiteral("reset"), QStringLiteral("--intent-to-add"), QStringLiteral("HEAD^")});
    log += QStringLiteral("  reset --intent-to-add HEAD^ → %1\n").arg(reset.exitCode);
    if (reset.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git reset HEAD^: ") + trimmedError(reset));

    QStringList diffArgs = GitFormat::command(QStringLiteral("diff"));
    diffArgs << GitFormat::diffOptions() << QStringLiteral("HEAD");
    for (qsizetype k = 1; k <= plan.buckets.size(); ++k) {
        const Bucket& bucket = plan.buckets[k - 1];
        const QString label = QStringLiteral("Bucket %1 (%2)").arg(k).arg(bucket.subject);

        const GitRunner::Result diff = git.runImpl(diffArgs);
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
            // The patch is git's own bytes back; nothing may "fix" its white space.
            const GitRunner::Result applied =
                git.runImpl({QStringLiteral("apply"), QStringLiteral("--cached"),
                             QStringLiteral("--recount"), QStringLiteral("--whitespace=nowarn")},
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

        const QString trimmed = bucket.subject.trimmed();
        QString message = trimmed.isEmpty() ? QStringLiteral("(empty)") : trimmed;
        // The first commit carries the original body on: it is the commit's own story.
        if (made.isEmpty() && !body.isEmpty())
            message += QStringLiteral("\n\n") + body;
        const GitRunner::Result committed = commit(message);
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
        const GitRunner::Result leftover = commit(message);
        if (leftover.exitCode != 0)
            throw EngineError::gitFailed(QStringLiteral("leftover commit failed: ") +
                                         trimmedError(leftover));
        log += QStringLiteral("  Leftover changes: committed under '") + message +
               QStringLiteral("'\n");
    }

    // The split must rebuild the commit exactly; anything else would silently lose work.
    const QString tree = git.runImpl({QStringLiteral("rev-parse"), QStringLiteral("HEAD^{tree}")})
                             .standardOutput.trimmed();
    if (tree != expectedTree)
        throw EngineError::gitFailed(
            QStringLiteral("the split commits do not add up to the original commit"));
    if (madeSubjects)
        *madeSubjects = made;
    return log;
}
