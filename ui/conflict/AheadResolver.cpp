/*
 * Holds one row's forecast conflict and the per-file decisions made for it, and turns them into
 * the row's stored resolution. Setting the session or the commit id reloads. The conflict, row and
 * label are copied from the session's forecast only when the session can resolve ahead for that
 * commit. Decisions come from decide() or takeSide(), one per path, and save() needs one for every
 * conflicting path.
 */
#include "AheadResolver.h"

#include "Counted.h"
#include "GitText.h"
#include "RebaseSession.h"

AheadResolver::AheadResolver(QObject* parent)
    : QObject(parent) {}

void AheadResolver::setSession(RebaseSession* session) {
    if (m_session == session)
        return;
    m_session = session;
    reload();
}

void AheadResolver::setCommitId(const QString& id) {
    if (m_commitId == id)
        return;
    m_commitId = id;
    reload();
}

void AheadResolver::reload() {
    // Everything is cleared first, so a commit that cannot be resolved ahead leaves an empty
    // conflict and rowNumber 0.
    m_conflict = {};
    m_decisions.clear();
    m_commitText.clear();
    m_row = -1;
    if (m_session && m_session->canResolveAhead(m_commitId)) {
        const std::optional<PlanForecast>& forecast = m_session->preview()->forecast();
        m_row = forecast->problemRow;
        m_conflict = forecast->conflict;
        const PlanItem& item = m_session->plan()[m_row];
        m_commitText = item.commit.shortHash + QLatin1Char(' ') + item.displaySubject();
    }
    emit changed();
    emit decisionsChanged();
}

QStringList AheadResolver::paths() const {
    QStringList paths;
    for (const ConflictStages& stages : m_conflict.stages)
        paths.append(stages.path);
    return paths;
}

const ConflictStages* AheadResolver::stagesOf(const QString& path) const {
    for (const ConflictStages& stages : m_conflict.stages) {
        if (stages.path == path)
            return &stages;
    }
    return nullptr;
}

bool AheadResolver::canSave() const {
    return !m_conflict.isEmpty() && m_decisions.size() == m_conflict.stages.size();
}

QString AheadResolver::progressText() const {
    // Counts the conflict's paths that have no decision yet.
    const qsizetype open = m_conflict.stages.size() - m_decisions.size();
    if (m_conflict.isEmpty())
        return {};
    if (open == 0)
        return tr("Every file is resolved — save to apply this row without stopping.");
    return counted(open, tr("%1 file still to resolve"), tr("%1 files still to resolve"));
}

void AheadResolver::decide(const PathResolution& decision) {
    // Paths outside the conflict are ignored, so the map holds only conflict paths, one per path,
    // and its size reaches the number of stages only when each has a decision.
    if (!stagesOf(decision.path))
        return;
    m_decisions.insert(decision.path, decision);
    emit decisionsChanged();
    emit decided(decision.path);
}

void AheadResolver::takeSide(const QString& path, bool commitSide) {
    const ConflictStages* stages = stagesOf(path);
    if (!stages)
        return;
    const std::optional<StageEntry>& side = commitSide ? stages->commit : stages->branch;
    PathResolution decision{path, !side, {}, {}};
    if (side) {
        decision.mode = side->mode;
        // Mode 160000 is git's submodule entry, whose content is the commit id it points at rather
        // than a blob.
        if (side->mode.startsWith(QLatin1String("160"))) {
            decision.content = side->object.toLatin1();
        } else if (const std::optional<QByteArray> blob = m_conflict.blob(*side)) {
            decision.content = *blob;
        } else {
            // Without the blob's bytes no decision is made, and the file stays open.
            return;
        }
    }
    decide(decision);
}

QString AheadResolver::displayPath(const QString& path) const {
    return GitText::forDisplay(path);
}

QString AheadResolver::nextOpen(const QString& path) const {
    const QStringList all = paths();
    const qsizetype at = all.indexOf(path);
    for (qsizetype step = 1; step <= all.size(); ++step) {
        // Wraps around from the path onward. Example: paths [a, b, c] from b try c, then a, then b
        // itself. A path not in the list gives index -1, so the search starts at a.
        const QString& candidate = all[(at + step + all.size()) % all.size()];
        if (!m_decisions.contains(candidate))
            return candidate;
    }
    return {};
}

void AheadResolver::save() {
    if (!canSave() || !m_session)
        return;
    AheadResolution resolution{m_conflict.stages, {}};
    // One resolution per stage, in the conflict's order of stages.
    for (const ConflictStages& stages : m_conflict.stages)
        resolution.paths.append(m_decisions.value(stages.path));
    m_session->setResolution(m_commitId, resolution);
    // The resolution is stored before the sheet is closed.
    m_session->closeResolveAhead();
}

void AheadResolver::cancel() {
    if (m_session)
        m_session->closeResolveAhead();
}
