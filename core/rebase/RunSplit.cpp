#include "Counted.h"
#include "EngineError.h"
#include "GitFormat.h"
#include "HunkParser.h"
#include "RebaseEngine.h"

namespace {
QString trimmedError(const GitRunner::Result& result) {
    return result.standardError.trimmed();
}

// One file of `git diff --raw`: what the index needs to make a whole-file change.
struct RawChange {
    QString newMode;
    QString oldBlob;
    QString newBlob;
    QChar status; // A, C, D, M, R
    QString path; // the old path of a rename or copy
    QString newPath;
};

// The files of the diff from HEAD to `target`, as the patch of the same diff lists them
// (a type change is a deletion and an addition there). Paths are git's own bytes.
QList<RawChange> rawChanges(const GitRunner& git, const QString& target) {
    const GitRunner::Result raw =
        git.runImpl({QStringLiteral("diff"), QStringLiteral("--raw"), QStringLiteral("-z"),
                     QStringLiteral("--no-abbrev"), QStringLiteral("--no-ext-diff"),
                     QStringLiteral("--no-relative"), QStringLiteral("HEAD"), target});
    if (raw.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git diff --raw HEAD: ") + trimmedError(raw));
    const QStringList fields = raw.standardOutput.split(QChar(0));
    QList<RawChange> changes;
    for (qsizetype i = 0; i + 1 < fields.size();) {
        // ":<old mode> <new mode> <old blob> <new blob> <status>[score]"
        const QStringList meta = fields[i].mid(1).split(QLatin1Char(' '));
        if (meta.size() != 5 || meta[4].isEmpty())
            throw EngineError::gitFailed(QStringLiteral("git diff --raw HEAD: unexpected output"));
        RawChange change{meta[1], meta[2], meta[3], meta[4][0], fields[i + 1], fields[i + 1]};
        const bool twoPaths = change.status == u'R' || change.status == u'C';
        if (twoPaths && i + 2 < fields.size())
            change.newPath = fields[i + 2];
        i += twoPaths ? 3 : 2;
        if (change.status == u'T') {
            const QString none(change.oldBlob.size(), u'0');
            changes.append(
                {QStringLiteral("0"), change.oldBlob, none, u'D', change.path, change.path});
            changes.append({change.newMode, none, change.newBlob, u'A', change.path, change.path});
        } else {
            changes.append(change);
        }
    }
    return changes;
}

// `update-index --index-info` lines that make a file's whole-file change in the index. A file
// whose lines still come as hunks takes its current content to its new path and mode; the
// hunks follow there.
QString indexInfo(const RawChange& change, bool hunksFollow) {
    const QString none(change.oldBlob.size(), u'0');
    const auto entry = [](const QString& mode, const QString& blob, const QString& path) {
        return mode + u' ' + blob + u'\t' + path + QChar(0);
    };
    if (change.status == u'D')
        return entry(QStringLiteral("0"), none, change.path);
    QString lines;
    if (change.status == u'R')
        lines += entry(QStringLiteral("0"), none, change.path);
    return lines +
           entry(change.newMode, hunksFollow ? change.oldBlob : change.newBlob, change.newPath);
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
    const GitRunner::Result reset =
        git.runImpl({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("HEAD^")});
    log += QStringLiteral("  reset HEAD^ → %1\n").arg(reset.exitCode);
    if (reset.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git reset HEAD^: ") + trimmedError(reset));

    // What is left to split is always the diff from the last part made to the stopped commit,
    // read from the two trees as the split sheet read the commit.
    QStringList diffArgs = GitFormat::command(QStringLiteral("diff"));
    diffArgs << GitFormat::diffOptions() << QStringLiteral("HEAD") << stopped;
    for (qsizetype k = 1; k <= plan.buckets.size(); ++k) {
        const Bucket& bucket = plan.buckets[k - 1];
        const QString label = QStringLiteral("Bucket %1 (%2)").arg(k).arg(bucket.subject);

        const GitRunner::Result diff = git.runImpl(diffArgs);
        if (diff.exitCode != 0)
            throw EngineError::gitFailed(QStringLiteral("git diff HEAD: ") + trimmedError(diff));
        const ParsedDiff parsed = HunkParser::parse(diff.standardOutput);

        QSet<QString> live;
        QString wholeFiles; // index lines of the whole-file changes this bucket takes
        QSet<QString> wholeIDs;
        std::optional<QList<RawChange>> raw;
        for (qsizetype f = 0; f < parsed.files.size(); ++f) {
            const DiffFile& file = parsed.files[f];
            for (const Hunk& hunk : file.hunks) {
                if (bucket.hunkIDs.contains(hunk.id()))
                    live.insert(hunk.id());
            }
            const QString whole = file.wholeFileID();
            if (whole.isEmpty() || !bucket.hunkIDs.contains(whole))
                continue;
            if (!raw) {
                raw = rawChanges(git, stopped);
                if (raw->size() != parsed.files.size())
                    throw EngineError::gitFailed(
                        label + QStringLiteral(": git's file list and its patch differ"));
            }
            wholeFiles += indexInfo(raw->at(f), !file.hunks.isEmpty());
            wholeIDs.insert(whole);
        }
        if (live.isEmpty() && wholeIDs.isEmpty()) {
            log += QStringLiteral("  ") + label + QStringLiteral(": no live hunks, skipping\n");
            continue;
        }

        // Whole-file changes first: the lines of a renamed file's hunks then go to its new path.
        if (!wholeIDs.isEmpty()) {
            const GitRunner::Result staged =
                git.runImpl({QStringLiteral("update-index"), QStringLiteral("-z"),
                             QStringLiteral("--index-info")},
                            {}, wholeFiles);
            if (staged.exitCode != 0)
                throw EngineError::gitFailed(label + QStringLiteral(" apply failed: ") +
                                             trimmedError(staged));
        }
        if (!live.isEmpty()) {
            // The patch is git's own bytes back; nothing may "fix" its white space.
            const GitRunner::Result applied =
                git.runImpl({QStringLiteral("apply"), QStringLiteral("--cached"),
                             QStringLiteral("--recount"), QStringLiteral("--whitespace=nowarn")},
                            {}, HunkParser::reassemble(parsed, live + wholeIDs));
            if (applied.exitCode != 0)
                throw EngineError::gitFailed(label + QStringLiteral(" apply failed: ") +
                                             trimmedError(applied));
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
        log +=
            QStringLiteral("  ") + label + QStringLiteral(": ") +
            counted(live.size(), QStringLiteral("hunk")) +
            (!wholeIDs.isEmpty() ? QStringLiteral(", ") +
                                       counted(wholeIDs.size(), QStringLiteral("whole-file change"))
                                 : QString()) +
            QStringLiteral(" committed\n");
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
