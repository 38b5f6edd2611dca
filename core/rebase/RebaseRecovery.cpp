#include "AtomicFile.h"
#include "GitText.h"
#include "RebaseEngine.h"
#include "TextTrim.h"
#include "TodoDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
const QString todoPath = QStringLiteral("rebase-merge/git-rebase-todo");

// A todo line that names one commit, or none for comments and every other command
// (exec, break, label, reset, merge, update-ref, "fixup -C", ...).
std::optional<PlanItem> parseTodoLine(QStringView rawLine) {
    const QStringView line = trimmedSpacesAndTabs(rawLine);
    if (line.isEmpty() || line.startsWith(u'#'))
        return std::nullopt;

    // The verb is the text before the first space; a line with no space, such as "break" or
    // "noop", names no commit.
    const qsizetype verbEnd = line.indexOf(u' ');
    if (verbEnd < 0)
        return std::nullopt;
    // Runs of spaces after the verb are skipped. The hash ends at the next space or at the line's
    // end, so "pick  abc1234" gives hash "abc1234" and no subject.
    qsizetype hashStart = verbEnd;
    while (hashStart < line.size() && line[hashStart] == u' ')
        ++hashStart;
    const qsizetype hashEnd = line.indexOf(u' ', hashStart);
    const QStringView hash = line.mid(hashStart, hashEnd < 0 ? -1 : hashEnd - hashStart);
    const std::optional<Verb> verb = TodoDocument::verb(line.left(verbEnd).toUtf8());
    if (!verb || hash.isEmpty() || hash.startsWith(u'-'))
        return std::nullopt;

    Commit commit;
    commit.fullHash = hash.toString();
    // The short hash is just the first seven characters of whatever git wrote, which may itself be
    // abbreviated.
    commit.shortHash = commit.fullHash.left(7);
    commit.subject = hashEnd < 0 ? QString() : line.mid(hashEnd + 1).toString();
    return PlanItem{commit, *verb, std::nullopt, std::nullopt};
}

// git's files keep whatever bytes the commits had; read them without losing any.
std::optional<QString> readGitFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Decoded with GitText so that writeRemainingTodo can encode the same text back without losing
    // bytes.
    return GitText::decode(file.readAll());
}
} // namespace

const RebaseEngine::Layout& RebaseEngine::layout() const {
    // Read once per engine and kept, so a HEAD that moves later is not seen through layout().
    if (!m_layout) {
        GitRunner::Pending read = startLayoutRead();
        takeLayout(read);
    }
    return *m_layout;
}

GitRunner::Pending RebaseEngine::startLayoutRead(const QStringList& more) const {
    return m_runner.start(
        QStringList{QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir"),
                    QStringLiteral("--show-toplevel"), QStringLiteral("HEAD^{tree}"),
                    QStringLiteral("HEAD"), QStringLiteral("--symbolic-full-name"),
                    QStringLiteral("HEAD")} +
        more);
}

const RebaseEngine::Layout& RebaseEngine::takeLayout(GitRunner::Pending& read,
                                                     QStringList* moreLines) const {
    // rev-parse prints one line per query in argument order: git dir, top level, HEAD's tree,
    // HEAD's commit, then HEAD's symbolic name. Lines past these five answer `more`.
    constexpr qsizetype layoutLines = 5;
    const QStringList lines =
        read.wait().standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (moreLines)
        *moreLines = lines.size() > layoutLines ? lines.mid(layoutLines) : QStringList();
    const QString head = lines.value(4);
    // With no output, the git dir falls back to cwd + "/.git" and the top level to cwd.
    // "refs/heads/main" gives branch "main"; a detached HEAD gives "".
    m_layout = Layout{lines.value(0, m_runner.cwd() + QStringLiteral("/.git")),
                      lines.value(1, m_runner.cwd()), lines.value(2),
                      head.startsWith(QLatin1String("refs/heads/")) ? head.mid(11) : QString(),
                      lines.value(3)};
    return *m_layout;
}

QString RebaseEngine::gitPath(const QString& relative) const {
    return layout().gitDir + QLatin1Char('/') + relative;
}

bool RebaseEngine::isRebaseInProgress() const {
    // rebase-merge is the interactive backend's folder and rebase-apply the apply backend's;
    // either one existing counts.
    return QFileInfo::exists(gitPath(QStringLiteral("rebase-merge"))) ||
           QFileInfo::exists(gitPath(QStringLiteral("rebase-apply")));
}

std::optional<QString> RebaseEngine::operationInProgress() const {
    if (isRebaseInProgress())
        return QStringLiteral("a rebase");
    // Checked in this order after the rebase folders, so a leftover sequencer folder alone reads
    // as a cherry-pick.
    const std::pair<const char*, const char*> markers[] = {{"MERGE_HEAD", "a merge"},
                                                           {"CHERRY_PICK_HEAD", "a cherry-pick"},
                                                           {"REVERT_HEAD", "a revert"},
                                                           {"sequencer", "a cherry-pick"}};
    for (const auto& [marker, name] : markers) {
        if (QFileInfo::exists(gitPath(QLatin1String(marker))))
            return QLatin1String(name);
    }
    return std::nullopt;
}

std::optional<QString> RebaseEngine::readStoppedSha() const {
    const std::optional<QString> text =
        readGitFile(gitPath(QStringLiteral("rebase-merge/stopped-sha")));
    // A missing, unreadable or blank file gives none; otherwise the hash comes back without its
    // newline.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<QList<PlanItem>> RebaseEngine::readRemainingTodo() const {
    const std::optional<QString> text = readGitFile(gitPath(todoPath));
    if (!text)
        return std::nullopt;
    QList<PlanItem> items;
    for (QStringView line : QStringView(*text).split(u'\n')) {
        if (std::optional<PlanItem> item = parseTodoLine(line))
            items.append(*item);
    }
    return items;
}

void RebaseEngine::writeRemainingTodo(const QList<PlanItem>& items) const {
    // Only the commit lines the user could reorder are rewritten, slot by slot; every other
    // line (exec, break, label, update-ref, comments, ...) and every commit the list does not
    // name stays exactly where git put it.
    QSet<QString> named;
    for (const PlanItem& item : items)
        named.insert(item.commit.fullHash);

    QStringList lines;
    if (const std::optional<QString> current = readGitFile(gitPath(todoPath))) {
        lines = current->split(QLatin1Char('\n'));
        // Drops the empty piece after the final newline, so the file does not gain a blank line
        // when it is joined and ended again.
        if (lines.last().isEmpty())
            lines.removeLast();
        QList<qsizetype> commitLines;
        QSet<QString> present;
        // A slot is a line naming a commit the list names, in file order.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::optional<PlanItem> slot = parseTodoLine(lines[i]);
            if (slot && named.contains(slot->commit.fullHash)) {
                commitLines.append(i);
                present.insert(slot->commit.fullHash);
            }
        }
        // An item whose commit git no longer plans to run cannot be added back.
        qsizetype slot = 0;
        // Items fill the slots in list order. With slots at indices 2 and 5 holding B then A, and
        // items A, B, index 2 becomes A and index 5 becomes B.
        for (const PlanItem& item : items) {
            if (present.contains(item.commit.fullHash) && slot < commitLines.size())
                lines[commitLines[slot++]] = RebaseEngine::todoLine(item);
        }
    } else {
        for (const PlanItem& item : items)
            lines.append(RebaseEngine::todoLine(item));
    }

    // Ends the text with exactly one newline and encodes it back through GitText before the atomic
    // write.
    writeFileAtomically(gitPath(todoPath),
                        GitText::encode(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
}
