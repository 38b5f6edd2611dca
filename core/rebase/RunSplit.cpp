#include "EngineError.h"
#include "GitText.h"
#include "RebaseEngine.h"
#include "SplitParts.h"

QString RebaseEngine::runSplit(const EditPlan& plan, const QString& originalSubject,
                               QStringList* madeSubjects) const {
    const GitRunner git = m_runner.in(layout().topLevel);
    const SplitParts::Run run = [&](const QStringList& args, const QByteArray& input) {
        return git.runRaw(args, {}, input.isEmpty() ? std::nullopt : std::optional(input));
    };
    // The stopped commit: what the split must add up to, and the authorship and body every
    // part keeps.
    const SplitParts::Source stopped = SplitParts::read(run, QStringLiteral("HEAD"));

    // git reset moves ORIG_HEAD, which the rebase set to the branch's old tip: it goes back
    // once the parts are made.
    const QString origHead = git.runImpl({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                          QStringLiteral("--verify"), QStringLiteral("ORIG_HEAD")})
                                 .standardOutput.trimmed();
    QString log;
    const GitRunner::Result reset =
        git.runImpl({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("HEAD^")});
    log += QStringLiteral("  reset HEAD^ → %1\n").arg(reset.exitCode);
    if (reset.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git reset HEAD^: ") +
                                     reset.standardError.trimmed());

    const SplitParts::Commit commit = [&](const SplitParts::Part& part) {
        if (part.leftover)
            git.runImpl({QStringLiteral("update-index"), QStringLiteral("-q"),
                         QStringLiteral("--refresh")});
        // The message is the user's text exactly: a line starting with "#" is not a comment.
        const GitRunner::RawResult committed =
            git.runRaw({QStringLiteral("commit"), QStringLiteral("--cleanup=verbatim"),
                        QStringLiteral("-F"), QStringLiteral("-")},
                       stopped.authorEnvironment(), part.message);
        if (committed.exitCode != 0)
            throw EngineError::gitFailed(part.label + QStringLiteral(" commit failed: ") +
                                         GitText::decode(committed.standardError).trimmed());
        return QStringLiteral("HEAD");
    };
    const CommitEncoding encoding(
        git.runImpl({QStringLiteral("config"), QStringLiteral("i18n.commitEncoding")})
            .standardOutput.trimmed());
    log += SplitParts::make(run, stopped, QStringLiteral("HEAD"), plan, originalSubject, encoding,
                            commit, madeSubjects);
    if (!origHead.isEmpty())
        git.runImpl({QStringLiteral("update-ref"), QStringLiteral("--no-deref"),
                     QStringLiteral("ORIG_HEAD"), origHead});
    return log;
}
