#include "SplitParts.h"

#include "Counted.h"
#include "EngineError.h"
#include "GitFormat.h"
#include "GitText.h"
#include "HunkParser.h"

#include <optional>

namespace {
QString trimmedError(const GitRunner::RawResult& result) {
    return GitText::decode(result.standardError).trimmed();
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

// The files of the diff from `from` to `target`, as the patch of the same diff lists them
// (a type change is a deletion and an addition there). Paths are git's own bytes.
QList<RawChange> rawChanges(const SplitParts::Run& run, const QString& from,
                            const QString& target) {
    const GitRunner::RawResult raw =
        run({QStringLiteral("diff"), QStringLiteral("--raw"), QStringLiteral("-z"),
             QStringLiteral("--no-abbrev"), QStringLiteral("--no-ext-diff"),
             QStringLiteral("--no-relative"), from, target},
            {});
    if (raw.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git diff --raw: ") + trimmedError(raw));
    const QStringList fields = GitText::decode(raw.standardOutput).split(QChar(0));
    QList<RawChange> changes;
    for (qsizetype i = 0; i + 1 < fields.size();) {
        // ":<old mode> <new mode> <old blob> <new blob> <status>[score]"
        const QStringList meta = fields[i].mid(1).split(QLatin1Char(' '));
        if (meta.size() != 5 || meta[4].isEmpty())
            throw EngineError::gitFailed(QStringLiteral("git diff --raw: unexpected output"));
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

// What `git commit -m` makes of a message: its bytes, the last line completed.
QByteArray committed(const QString& message, const CommitEncoding& encoding) {
    QStringList unwritable;
    const std::optional<QByteArray> bytes = encoding.encode(message, &unwritable);
    if (!bytes)
        throw EngineError::gitFailed(
            QStringLiteral("“%1” has characters %2 cannot hold (the encoding i18n.commitEncoding "
                           "names): %3")
                .arg(message.section(QLatin1Char('\n'), 0, 0), encoding.name(),
                     unwritable.join(QLatin1Char(' '))));
    return *bytes + '\n';
}

QString partSubject(const Bucket& bucket) {
    const QString trimmed = bucket.subject.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("(empty)") : trimmed;
}

QString leftoverSubject(const QString& originalSubject) {
    return originalSubject + QStringLiteral(" (leftover)");
}
} // namespace

QMap<QString, QString> SplitParts::Source::authorEnvironment() const {
    return {{QStringLiteral("GIT_AUTHOR_NAME"), authorName},
            {QStringLiteral("GIT_AUTHOR_EMAIL"), authorEmail},
            {QStringLiteral("GIT_AUTHOR_DATE"), QLatin1Char('@') + authorDate}};
}

QStringList SplitParts::subjects(const EditPlan& plan) {
    QStringList subjects;
    for (const Bucket& bucket : plan.buckets)
        subjects.append(partSubject(bucket));
    return subjects;
}

SplitParts::Source SplitParts::read(const Run& run, const QString& commit) {
    QStringList show{QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("-z"),
                     QStringLiteral("--date=raw"),
                     QStringLiteral("--format=%H%x00%T%x00%an%x00%ae%x00%ad%x00%b")};
    show << GitFormat::logOptions() << commit;
    const QStringList fields = GitText::decode(run(show, {}).standardOutput).split(QChar(0));
    if (fields.size() < 6)
        throw EngineError::gitFailed(QStringLiteral("git log: the commit to split cannot be read"));
    Source source{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    while (source.body.endsWith(QLatin1Char('\n')))
        source.body.chop(1);
    return source;
}

QString SplitParts::make(const Run& run, const Source& source, const QString& from,
                         const EditPlan& plan, const QString& originalSubject,
                         const CommitEncoding& encoding, const Commit& commit,
                         QStringList* madeSubjects) {
    QString log;
    QStringList made;
    QString last = from;
    for (qsizetype k = 1; k <= plan.buckets.size(); ++k) {
        const Bucket& bucket = plan.buckets[k - 1];
        const QString label = QStringLiteral("Bucket %1 (%2)").arg(k).arg(bucket.subject);

        // What is left to split is always the diff from the last part made to the source,
        // read from the two trees as the split sheet read the commit.
        QStringList diffArgs = GitFormat::command(QStringLiteral("diff"));
        diffArgs << GitFormat::diffOptions() << last << source.commit;
        const GitRunner::RawResult diff = run(diffArgs, {});
        if (diff.exitCode != 0)
            throw EngineError::gitFailed(QStringLiteral("git diff: ") + trimmedError(diff));
        const ParsedDiff parsed = HunkParser::parse(GitText::decode(diff.standardOutput));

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
                raw = rawChanges(run, last, source.commit);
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
            const GitRunner::RawResult staged =
                run({QStringLiteral("update-index"), QStringLiteral("-z"),
                     QStringLiteral("--index-info")},
                    GitText::encode(wholeFiles));
            if (staged.exitCode != 0)
                throw EngineError::gitFailed(label + QStringLiteral(" apply failed: ") +
                                             trimmedError(staged));
        }
        if (!live.isEmpty()) {
            // The patch is git's own bytes back; nothing may "fix" its white space.
            const GitRunner::RawResult applied =
                run({QStringLiteral("apply"), QStringLiteral("--cached"),
                     QStringLiteral("--recount"), QStringLiteral("--whitespace=nowarn")},
                    GitText::encode(HunkParser::reassemble(parsed, live + wholeIDs)));
            if (applied.exitCode != 0)
                throw EngineError::gitFailed(label + QStringLiteral(" apply failed: ") +
                                             trimmedError(applied));
        }

        QString message = partSubject(bucket);
        // The first commit carries the original body on: it is the commit's own story.
        if (made.isEmpty() && !source.body.isEmpty())
            message += QStringLiteral("\n\n") + source.body;
        last = commit({label, committed(message, encoding)});
        made.append(message.section(QLatin1Char('\n'), 0, 0));
        log +=
            QStringLiteral("  ") + label + QStringLiteral(": ") +
            counted(live.size(), QStringLiteral("hunk")) +
            (!wholeIDs.isEmpty() ? QStringLiteral(", ") +
                                       counted(wholeIDs.size(), QStringLiteral("whole-file change"))
                                 : QString()) +
            QStringLiteral(" committed\n");
    }

    // Whatever no bucket took is the rest of the source. Staging exactly its tree, rather than
    // everything in the folder, keeps the user's untracked files out of history.
    const bool nothingLeft =
        run({QStringLiteral("diff"), QStringLiteral("--quiet"), last, source.commit}, {})
            .exitCode == 0;
    if (!nothingLeft) {
        run({QStringLiteral("read-tree"), source.commit}, {});
        const QString message = leftoverSubject(originalSubject);
        last = commit({QStringLiteral("leftover"), committed(message, encoding), true});
        made.append(message.section(QLatin1Char('\n'), 0, 0));
        log += QStringLiteral("  Leftover changes: committed under '") + message +
               QStringLiteral("'\n");
    }

    // The split must rebuild the commit exactly; anything else would silently lose work.
    const QString tree =
        GitText::decode(
            run({QStringLiteral("rev-parse"), last + QStringLiteral("^{tree}")}, {}).standardOutput)
            .trimmed();
    if (tree != source.tree)
        throw EngineError::gitFailed(
            QStringLiteral("the split commits do not add up to the original commit"));
    if (madeSubjects)
        *madeSubjects = made;
    return log;
}
