/*
 * Loads one conflicted file, lets the user settle each conflicting region, and saves the result.
 * With an AheadResolver set, the file comes from that row's forecast conflict and decisions go
 * back to it. Otherwise it is read from the repository where the rebase stopped, and results go to
 * the session's stop. Any change of session, path, ahead resolver or stopped commit reloads on a
 * worker, and take() installs the file, one state per region and the rows. Choices, edits and keys
 * change one region's state and rebuild only that region's rows.
 */
#include "ConflictResolver.h"

#include "RebaseEngine.h"
#include "RebaseSession.h"

#include <QVariantMap>

using Kind = RegionChoice::Kind;

ConflictResolver::ConflictResolver(QObject* parent)
    : QObject(parent)
    , m_lines(this) {}

void ConflictResolver::setSession(RebaseSession* session) {
    if (m_session == session)
        return;
    // Every connection from the old stop to this object is cut, so the old session can no longer
    // trigger a reload.
    if (m_session)
        disconnect(m_session->stop(), nullptr, this, nullptr);
    m_session = session;
    // After Continue git may stop on the same file again, in the next commit.
    if (session)
        connect(session->stop(), &RebaseStop::stoppedCommitChanged, this,
                &ConflictResolver::reload);
    emit sessionChanged();
    reload();
}

void ConflictResolver::setPath(const QString& path) {
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
    reload();
}

void ConflictResolver::setAhead(AheadResolver* ahead) {
    if (m_ahead == ahead)
        return;
    if (m_ahead)
        disconnect(m_ahead, nullptr, this, nullptr);
    m_ahead = ahead;
    if (ahead)
        connect(ahead, &AheadResolver::changed, this, &ConflictResolver::reload);
    emit aheadChanged();
    reload();
}

void ConflictResolver::reload() {
    // The pending load is dropped and the shown file cleared first, so a path that cannot load
    // leaves an empty resolver rather than the last file.
    m_request.drop();
    take({});
    const ConflictStages* ahead = m_ahead ? m_ahead->stagesOf(m_path) : nullptr;
    // In ahead mode the path must be one of the forecast conflict's paths; otherwise the session
    // must be stopped. An ahead resolver without this path loads nothing, even while the session
    // is stopped.
    if (!m_session || m_path.isEmpty() || m_session->repoPath().isEmpty() ||
        (!ahead && (m_ahead || !m_session->stop()->isStopped()))) {
        setLoading(false);
        return;
    }
    const QString stopped = ahead ? m_ahead->commitText() : m_session->stop()->stoppedCommitText();
    // The forecast's copy of the stages: its private store is gone.
    const std::optional<AheadConflict> conflict =
        ahead ? std::optional<AheadConflict>(m_ahead->conflict()) : std::nullopt;
    const ConflictStages stages = ahead ? *ahead : ConflictStages{};
    ResolverRows::Labels labels{stopped.isEmpty() ? QStringLiteral("This commit")
                                                  : QStringLiteral("This commit · ") + stopped,
                                QStringLiteral("The rewritten branch so far"),
                                QStringLiteral("Before both")};
    const QString repoPath = m_session->repoPath();
    const QString path = m_path;
    setLoading(true);
    m_request.submit(
        [repoPath, path, labels, conflict, stages] {
            Loaded loaded;
            try {
                if (conflict)
                    loaded.file =
                        ConflictFile::read(GitRunner(repoPath), stages,
                                           [&](const StageEntry& e) { return conflict->blob(e); });
                else
                    loaded.file = ConflictFile::load(RebaseEngine(GitRunner(repoPath)), path);
            } catch (const TavrickError& error) {
                // A failed read is kept as the file's error, which makes kind() NoFile.
                loaded.file.error = error.description();
            }
            loaded.labels = labels;
            // Without a base stage the file was added on both sides, so no base label is shown.
            if (!loaded.file.stages.base)
                loaded.labels.base.clear();
            loaded.rows =
                ResolverRows::document(loaded.file.document, loaded.labels, loaded.file.latin1);
            return loaded;
        },
        [this](const Loaded& loaded) {
            setLoading(false);
            take(loaded);
        });
}

void ConflictResolver::take(const Loaded& loaded) {
    m_file = loaded.file;
    m_labels = loaded.labels;
    // One default state per conflicting region; the current region is the first, or -1 when there
    // are none.
    m_states = QList<ResolverRows::RegionState>(m_file.document.regionCount());
    m_lines.reset(loaded.rows);
    m_current = m_states.isEmpty() ? -1 : 0;
    emit fileChanged();
    emit choicesChanged();
    emit currentRegionChanged();
}

void ConflictResolver::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

ConflictResolver::FileKind ConflictResolver::kind() const {
    if (!m_file.error.isEmpty() || m_file.stages.path.isEmpty())
        return NoFile;
    switch (m_file.kind) {
    case ConflictFile::Kind::Text:
        return Text;
    case ConflictFile::Kind::WholeFile:
        return WholeFile;
    case ConflictFile::Kind::DeletedByCommit:
        return DeletedByCommit;
    case ConflictFile::Kind::DeletedInBranch:
        return DeletedInBranch;
    }
    return NoFile;
}

QString ConflictResolver::fileNote() const {
    switch (kind()) {
    case NoFile:
        return {};
    case WholeFile:
        return QStringLiteral("Not text that can be merged line by line (binary, a symbolic "
                              "link or a submodule): keep one side's version.");
    case DeletedByCommit:
        return QStringLiteral("This commit deletes the file; the rewritten branch changed it.");
    case DeletedInBranch:
        return QStringLiteral("The rewritten branch no longer has the file; this commit changes "
                              "it.");
    case Text:
        break;
    }
    QStringList notes;
    if (!m_file.stages.base)
        notes.append(QStringLiteral("Added on both sides"));
    if (m_file.latin1)
        notes.append(QStringLiteral("Not UTF-8: shown and edited as Latin-1"));
    bool crlf = false;
    for (const ConflictChunk& chunk : m_file.document.chunks) {
        // CRLF is noted once any chunk's combined lines have "\r\n" as their dominant line end.
        crlf = crlf ||
               ConflictText::dominantLineEnd(chunk.merged + chunk.branch + chunk.commit) == "\r\n";
    }
    if (crlf)
        notes.append(QStringLiteral("CRLF line ends, kept"));
    return notes.join(QStringLiteral(" · "));
}

int ConflictResolver::openCount() const {
    return static_cast<int>(std::count_if(
        m_states.cbegin(), m_states.cend(), [](const ResolverRows::RegionState& state) {
            // A region being edited counts as open even when it had a choice before.
            return state.editing || state.choice.kind == Kind::Open;
        }));
}

QString ConflictResolver::progressText() const {
    if (kind() != Text)
        return {};
    const int open = openCount();
    // A text file whose merge left no conflicting regions can still be saved.
    if (m_states.isEmpty())
        return QStringLiteral("No conflicting lines: save to take the merged file");
    if (open == 0)
        return QStringLiteral("Every conflict has a choice");
    return QStringLiteral("%1 of %2 conflicts still open").arg(open).arg(m_states.size());
}

bool ConflictResolver::canSave() const {
    // Saving waits while the session is applying.
    return kind() == Text && openCount() == 0 && m_session && !m_session->isApplying();
}

const ConflictChunk* ConflictResolver::chunkOf(int region) const {
    int index = 0;
    for (const ConflictChunk& chunk : m_file.document.chunks) {
        // Region numbers count only conflicting chunks. Example: with chunks [plain, conflict,
        // plain, conflict], region 1 is the fourth chunk.
        if (chunk.conflict && index++ == region)
            return &chunk;
    }
    return nullptr;
}

void ConflictResolver::showRegion(int region) {
    const ConflictChunk* chunk = chunkOf(region);
    if (!chunk)
        return;
    // Only this region's rows are replaced, built from its state, its number and the region count.
    m_lines.replaceRegion(region, ResolverRows::region(*chunk, region, regionCount(),
                                                       m_states[region], m_labels, m_file.latin1));
    emit choicesChanged();
    setCurrentRegion(region);
}

void ConflictResolver::choose(int region, int choice) {
    // The choice must lie between the Open and Edited values; Edited opens the editor rather than
    // storing an empty edit.
    if (region < 0 || region >= m_states.size() || choice < Open || choice > Edited)
        return;
    if (choice == Edited) {
        edit(region);
        return;
    }
    // A plain choice ends any edit in progress and drops its text.
    m_states[region] = {RegionChoice{static_cast<Kind>(choice), {}}, false, {}};
    showRegion(region);
}

void ConflictResolver::edit(int region) {
    const ConflictChunk* chunk = chunkOf(region);
    // A second edit of a region already being edited is ignored, so the text being typed is kept.
    if (!chunk || m_states[region].editing)
        return;
    ResolverRows::RegionState& state = m_states[region];
    // From what the region holds now; an open one starts from both sides, the branch's first.
    const QList<QByteArray> start =
        ConflictText::regionLines(*chunk, state.choice).value_or(chunk->branch + chunk->commit);
    state.edit = ConflictText::editOf(start, m_file.latin1);
    state.editing = true;
    showRegion(region);
}

void ConflictResolver::finishEdit(int region, const QString& text) {
    if (region < 0 || region >= m_states.size() || !m_states[region].editing)
        return;
    ResolverRows::RegionState& state = m_states[region];
    // editedBytes turns the typed text back into bytes using the edit's start, as Latin-1 when the
    // file is.
    state.choice = {Kind::Edited, ConflictText::editedBytes(state.edit, text, m_file.latin1)};
    state.editing = false;
    showRegion(region);
}

void ConflictResolver::setCurrentRegion(int region) {
    // Out-of-range values are ignored, so next() on the last region and previous() on the first do
    // nothing.
    if (region < 0 || region >= m_states.size() || region == m_current)
        return;
    m_current = region;
    emit currentRegionChanged();
}

void ConflictResolver::next() {
    setCurrentRegion(m_current + 1);
}

void ConflictResolver::previous() {
    setCurrentRegion(m_current - 1);
}

void ConflictResolver::takeFile(int side) {
    if (!m_session || kind() == NoFile)
        return;
    // In ahead mode nothing is written; the side becomes the AheadResolver's decision for this
    // path.
    if (m_ahead) {
        m_ahead->takeSide(m_path, side == ResolverLines::CommitSide);
        return;
    }
    m_session->stop()->resolveWithSide(m_path, side == ResolverLines::CommitSide
                                                   ? ConflictWriter::Side::Commit
                                                   : ConflictWriter::Side::Branch);
}

void ConflictResolver::save() {
    if (!canSave())
        return;
    QList<RegionChoice> choices;
    for (const ResolverRows::RegionState& state : m_states)
        choices.append(state.choice);
    // When compose gives nothing, nothing is saved. In ahead mode the merged bytes become this
    // path's decision, with the merged file's mode.
    const std::optional<QByteArray> content = ConflictText::compose(m_file.document, choices);
    if (content && m_ahead)
        m_ahead->decide({m_path, false, m_file.mergedMode(), *content});
    else if (content)
        m_session->stop()->resolveWithContent(m_path, *content);
}

bool ConflictResolver::handleKey(int key, int modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool control = modifiers & Qt::ControlModifier;
    // With Ctrl held only Ctrl+S is handled; any other Ctrl key, N and P included, is returned
    // unhandled.
    if (control) {
        if (key == Qt::Key_S && !shift && !alt) {
            save();
            return true;
        }
        return false;
    }
    // Shift is not checked here, so Shift+N also moves on.
    if ((key == Qt::Key_N && !alt) || (key == Qt::Key_Down && alt)) {
        next();
        return true;
    }
    if ((key == Qt::Key_P && !alt) || (key == Qt::Key_Up && alt)) {
        previous();
        return true;
    }
    // The choice keys need no Alt and a current region.
    if (alt || m_current < 0)
        return false;
    const auto decide = [&](Choice choice) {
        choose(m_current, choice);
        // On to the next region still open, as a person working down the file would.
        for (int region = m_current + 1; region < m_states.size(); ++region) {
            if (m_states[region].choice.kind == Kind::Open) {
                setCurrentRegion(region);
                break;
            }
        }
        return true;
    };
    switch (key) {
    case Qt::Key_C:
        return decide(shift ? CommitThenBranch : Commit);
    case Qt::Key_B:
        return decide(shift ? BranchThenCommit : Branch);
    case Qt::Key_U:
        // Undo does not move on, so the region just reopened stays current.
        choose(m_current, Open);
        return true;
    case Qt::Key_E:
        edit(m_current);
        return true;
    default:
        return false;
    }
}

QVariantList ConflictResolver::keyHelp() {
    const auto line = [](const QString& keys, const QString& action) {
        return QVariantMap{{QStringLiteral("keys"), keys}, {QStringLiteral("action"), action}};
    };
    // Each entry is a map with "keys" and "action".
    return {
        line(QStringLiteral("N  P,  Alt+↓  ↑"), QStringLiteral("Next or previous conflict")),
        line(QStringLiteral("C"), QStringLiteral("Take this commit's side")),
        line(QStringLiteral("B"), QStringLiteral("Take the branch's side")),
        line(QStringLiteral("Shift+C"), QStringLiteral("Both: this commit's side first")),
        line(QStringLiteral("Shift+B"), QStringLiteral("Both: the branch's side first")),
        line(QStringLiteral("E"), QStringLiteral("Edit the result in place")),
        line(QStringLiteral("Ctrl+Return,  Esc"), QStringLiteral("Finish editing")),
        line(QStringLiteral("U"), QStringLiteral("Undo the choice")),
        line(QStringLiteral("Ctrl+S"), QStringLiteral("Save the file and mark it resolved")),
        line(QStringLiteral("?"), QStringLiteral("Show these keys")),
    };
}
