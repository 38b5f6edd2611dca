/*
 * Converts a JournalRecord to and from the commit message described with the struct, and stores it
 * as a commit. message() and parse() are inverse for every field, and write() commits whatever
 * message() produces.
 */
#include "JournalRecord.h"

#include "EngineError.h"

namespace {
const QString title = QStringLiteral("Tavrick journal entry");
} // namespace

QString JournalRecord::message() const {
    // Facts always come in the same order. An unset branch writes no branch line; an empty one
    // writes "branch " followed by nothing, which parse reads back as "".
    QString text = title + QStringLiteral("\n\n");
    if (branch)
        text += QStringLiteral("branch ") + *branch + QLatin1Char('\n');
    text += QStringLiteral("summary ") + summary + QLatin1Char('\n');
    text += QStringLiteral("after ") + after + QLatin1Char('\n');
    for (const MovedRef& ref : moved)
        text += QStringLiteral("moved %1 %2 %3\n").arg(ref.ref, ref.before, ref.after);
    return text;
}

std::optional<JournalRecord> JournalRecord::parse(const QString& message) {
    QStringList lines = message.split(QLatin1Char('\n'));
    // The first line must equal the title exactly. The blank line after it, and any unknown keys,
    // are skipped.
    if (lines.isEmpty() || lines.takeFirst() != title)
        return std::nullopt;
    JournalRecord record;
    for (const QString& line : lines) {
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space, spaces included, so a summary keeps its inner spaces.
        // A repeated key keeps the last value.
        const QString value = line.section(QLatin1Char(' '), 1);
        if (key == QLatin1String("branch")) {
            record.branch = value;
        } else if (key == QLatin1String("summary")) {
            record.summary = value;
        } else if (key == QLatin1String("after")) {
            record.after = value;
        } else if (key == QLatin1String("moved")) {
            const QStringList fields = value.split(QLatin1Char(' '));
            // A moved line without exactly three fields is dropped rather than failing the whole
            // record.
            if (fields.size() == 3)
                record.moved.append({fields[0], fields[1], fields[2]});
        }
    }
    return record;
}

// The commit's parents are `before` and, when different, `after`; with equal commits it has a
// single parent. The tree is after's. The message goes in on standard input through "-F -".
QString JournalRecord::write(const GitRunner& git, const QString& before) const {
    // The record is Tavrick's, not the user's: a fixed identity, no signing, UTF-8 whatever
    // the configuration says, so a missing identity or a signing key never stops it.
    const QString name = QStringLiteral("Tavrick");
    const QString email = QStringLiteral("tavrick@localhost");
    const QMap<QString, QString> env{{QStringLiteral("GIT_AUTHOR_NAME"), name},
                                     {QStringLiteral("GIT_AUTHOR_EMAIL"), email},
                                     {QStringLiteral("GIT_COMMITTER_NAME"), name},
                                     {QStringLiteral("GIT_COMMITTER_EMAIL"), email}};
    QStringList args{QStringLiteral("-c"),          QStringLiteral("i18n.commitEncoding=UTF-8"),
                     QStringLiteral("commit-tree"), QStringLiteral("--no-gpg-sign"),
                     QStringLiteral("-F"),          QStringLiteral("-"),
                     QStringLiteral("-p"),          before};
    if (after != before)
        args << QStringLiteral("-p") << after;
    args << after + QStringLiteral("^{tree}");
    const GitRunner::Result result = git.runImpl(args, env, message());
    if (result.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("journal: ") + result.standardError.trimmed());
    // The new commit's hash, without the trailing newline.
    return result.standardOutput.trimmed();
}
