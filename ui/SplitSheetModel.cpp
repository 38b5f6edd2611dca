/*
 * Drives the sheet for splitting one commit of the rebase plan into buckets of hunks. It follows
 * the session's chosen commit, reads that commit's diff on a worker thread and, when the diff
 * arrives, restores the item's saved buckets or starts two fresh ones. Three list models, for hunk
 * rows, buckets and menu choices, read from the sheet, and the sheet alone sends their reset,
 * insert, remove and data-change signals. Assignments map hunk ids to bucket ids. Each change to
 * them recounts per-bucket stats and refreshes the summary behind statusText, and save writes the
 * result back to the session as an EditPlan.
 */
#include "SplitSheetModel.h"

#include "GitFormat.h"
#include "GitText.h"

#include "GitRunner.h"
#include "RebaseSession.h"
#include "TextTrim.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// git ends a name that holds spaces with a tab in the "+++ " line; it is not part of the name.
QString shownPath(const QString& path) {
    // Only one trailing tab is dropped, so "a b.txt\t" shows as "a b.txt".
    return GitText::forDisplay(path.endsWith(u'\t') ? path.chopped(1) : path);
}

constexpr qsizetype shownHeaderLength = 64;

// For example, 1 gives "1 hunk", while 0 or 3 take the plural, as in "3 hunks".
QString countedNoun(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1String(n == 1 ? one : many);
}
} // namespace

// Lists --------------------------------------------------------------------------------------

QVariant SplitSheetListModel::data(const QModelIndex& index, int role) const {
    // Validating here lets each subclass's dataAt index the sheet's lists without bounds checks.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return dataAt(index.row(), role);
}

int SplitHunkListModel::count() const {
    return static_cast<int>(m_sheet.hunkRows().size());
}

QVariant SplitHunkListModel::dataAt(int row, int role) const {
    // Rows interleave binary files (hunk -1) with one row per text hunk, so a row number is not a
    // hunk index.
    const SplitSheetModel::HunkRow& hunkRow = m_sheet.hunkRows()[row];
    if (role == FilePathRole)
        return hunkRow.path;
    if (role == IsBinaryRole)
        return hunkRow.hunk < 0;
    // Binary rows offer only a path and the binary flag.
    if (hunkRow.hunk < 0)
        return {};
    const SplitSheetModel::HunkEntry& hunk = m_sheet.hunk(hunkRow.hunk);
    switch (role) {
    case HunkHeaderRole:
        return hunk.header.left(shownHeaderLength);
    case AddedCountRole:
        return hunk.added;
    case RemovedCountRole:
        return hunk.removed;
    case BucketIndexRole:
        // Gives -1 while the hunk is unassigned.
        return m_sheet.bucketIndexOfHunk(hunkRow.hunk);
    default:
        return {};
    }
}

QHash<int, QByteArray> SplitHunkListModel::roleNames() const {
    return {{FilePathRole, "filePath"},       {HunkHeaderRole, "hunkHeader"},
            {AddedCountRole, "addedCount"},   {RemovedCountRole, "removedCount"},
            {BucketIndexRole, "bucketIndex"}, {IsBinaryRole, "isBinary"}};
}

int SplitBucketListModel::count() const {
    return m_sheet.bucketCount();
}

QVariant SplitBucketListModel::dataAt(int row, int role) const {
    // Counts and subjects are keyed by id, so rows sharing an id show the same values.
    const QUuid& id = m_sheet.buckets()[row].id;
    switch (role) {
    case NumberRole:
        // Numbers are 1-based for display, while the colour index stays the 0-based row.
        return row + 1;
    case ColorIndexRole:
        return row;
    case SubjectRole:
        return m_sheet.subject(id);
    case HunkCountRole:
        return m_sheet.hunkCountOf(id);
    case HunkCountTextRole:
        return countedNoun(m_sheet.hunkCountOf(id), " hunk", " hunks");
    case AddedLinesRole:
        return m_sheet.lineCounts(id).added;
    case RemovedLinesRole:
        return m_sheet.lineCounts(id).removed;
    case CanRemoveRole:
        // Matches the guard in removeBucket, which keeps at least two buckets.
        return m_sheet.bucketCount() >= 3;
    default:
        return {};
    }
}

QHash<int, QByteArray> SplitBucketListModel::roleNames() const {
    return {{NumberRole, "number"},
            {ColorIndexRole, "colorIndex"},
            {SubjectRole, "subject"},
            {HunkCountRole, "hunkCount"},
            {HunkCountTextRole, "hunkCountText"},
            {AddedLinesRole, "addedLines"},
            {RemovedLinesRole, "removedLines"},
            {CanRemoveRole, "canRemove"}};
}

int SplitChoiceListModel::count() const {
    // Choice row 0 is "Unassigned" and row r is bucket r - 1, hence one more row than there are
    // buckets.
    return m_sheet.bucketCount() + 1;
}

QVariant SplitChoiceListModel::dataAt(int row, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    return row == 0 ? QStringLiteral("Unassigned") : QStringLiteral("Bucket %1").arg(row);
}

QHash<int, QByteArray> SplitChoiceListModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}};
}

// The sheet -----------------------------------------------------------------------------------

SplitSheetModel::SplitSheetModel(QObject* parent)
    : QObject(parent)
    , m_hunkModel(*this)
    , m_bucketModel(*this)
    , m_choiceModel(*this) {}

void SplitSheetModel::setSession(RebaseSession* session) {
    if (m_session == session)
        return;
    // The old session's signals are cut off first, so they stop reaching this sheet.
    for (const QMetaObject::Connection& connection : std::as_const(m_sessionConnections))
        disconnect(connection);
    m_sessionConnections.clear();
    m_session = session;
    if (session) {
        const PlanListModel* plan = session->planModel();
        const auto update = [this] { updateCurrentItem(); };
        m_sessionConnections = {
            connect(session, &RebaseSession::splitSheetCommitIDChanged, this,
                    &SplitSheetModel::followSession),
            connect(plan, &QAbstractItemModel::dataChanged, this, update),
            connect(plan, &QAbstractItemModel::modelReset, this, update),
            connect(plan, &QAbstractItemModel::rowsInserted, this, update),
            connect(plan, &QAbstractItemModel::rowsRemoved, this, update),
        };
    }
    emit sessionChanged();
    // With a null session the id becomes empty, which clears the sheet.
    followSession();
}

const PlanItem* SplitSheetModel::currentItem() const {
    // The item is looked up by id on each call, because plan rows can move. The pointer is only
    // good until the plan changes.
    if (!m_session || m_planItemID.isEmpty())
        return nullptr;
    const int row = m_session->planModel()->indexOf(m_planItemID);
    return row < 0 ? nullptr : &m_session->plan()[row];
}

int SplitSheetModel::firstBucketWith(const QUuid& id) const {
    for (int i = 0; i < bucketCount(); ++i) {
        if (m_buckets[i].id == id)
            return i;
    }
    return -1;
}

int SplitSheetModel::bucketIndexOfHunk(int index) const {
    const auto found = m_assignments.constFind(m_hunks[index].id);
    return found == m_assignments.cend() ? -1 : firstBucketWith(found.value());
}

int SplitSheetModel::hunkCountOf(const QUuid& bucket) const {
    // A bucket with nothing assigned has no stats entry and reads as 0.
    return m_bucketStats.value(bucket).hunks;
}

SplitSheetModel::LineCounts SplitSheetModel::lineCounts(const QUuid& bucket) const {
    return m_bucketStats.value(bucket).lines;
}

QString SplitSheetModel::statusText() const {
    // Only the first problem is reported, in this order: unassigned hunks, then empty buckets,
    // then missing messages.
    if (m_summary.unassigned > 0)
        return countedNoun(m_summary.unassigned, " hunk unassigned", " hunks unassigned");
    if (m_summary.emptyBuckets > 0)
        return countedNoun(m_summary.emptyBuckets, " bucket empty", " buckets empty");
    if (m_summary.missingSubjects > 0) {
        return countedNoun(m_summary.missingSubjects, " bucket needs a message",
                           " buckets need a message");
    }
    return QStringLiteral("All hunks assigned");
}

QString SplitSheetModel::subject(const QUuid& bucket) const {
    const int index = firstBucketWith(bucket);
    return index < 0 ? QString() : m_buckets[index].subject;
}

// Following the session -----------------------------------------------------------------------

void SplitSheetModel::followSession() {
    const QString id = m_session ? m_session->splitSheetCommitID() : QString();
    if (id == m_planItemID)
        return;
    // Editing is reset before the id switches, which drops any load still running for the previous
    // commit.
    resetEditing();
    m_planItemID = id;
    emit planItemIDChanged();
    updateCurrentItem();
    if (!id.isEmpty())
        loadIfNeeded();
}

void SplitSheetModel::updateCurrentItem() {
    const PlanItem* item = currentItem();
    const QString shortHash = item ? item->commit.shortHash : QString();
    const QString subject = item ? item->commit.subject : QString();
    // Plan edits that leave this item's hash and subject as they were emit nothing.
    if (shortHash == m_shortHash && subject == m_commitSubject)
        return;
    m_shortHash = shortHash;
    m_commitSubject = subject;
    emit currentItemChanged();
}

void SplitSheetModel::resetEditing() {
    if (m_loadWatcher) {
        m_loadWatcher->disconnect(this); // its result belongs to an earlier sheet
        m_loadWatcher->deleteLater();
        m_loadWatcher = nullptr;
    }
    const LoadState before = loadState();
    const int bucketsBefore = bucketCount();
    // All three views are held in a reset while the state is cleared, then released in reverse
    // order.
    m_hunkModel.beginResetModel();
    m_bucketModel.beginResetModel();
    m_choiceModel.beginResetModel();
    m_loading = false;
    m_loadError.reset();
    m_hasDiff = false;
    m_hunks.clear();
    m_rows.clear();
    m_buckets.clear();
    m_assignments.clear();
    m_distinctHunkIDs = 0;
    m_bucketStats.clear();
    m_choiceModel.endResetModel();
    m_bucketModel.endResetModel();
    m_hunkModel.endResetModel();
    announceLoadState(before);
    if (bucketCount() != bucketsBefore)
        emit bucketCountChanged();
    refreshSummary();
}

// Loading -------------------------------------------------------------------------------------

void SplitSheetModel::loadIfNeeded() {
    // Guards against a second load while one is running, and against reloading a diff already
    // shown.
    if (m_hasDiff || m_loading)
        return;
    const LoadState before = loadState();
    const PlanItem* item = currentItem();
    if (!item || m_session->repoPath().isEmpty()) {
        m_loadError = QStringLiteral("Couldn't find the commit in the current plan.");
        announceLoadState(before);
        return;
    }
    m_loadError.reset();
    m_loading = true;
    announceLoadState(before);

    const QString repoPath = m_session->repoPath();
    const QString hash = item->commit.fullHash;
    // The saved split is captured now, so buckets are restored from the item as it was when
    // loading began.
    const std::optional<EditPlan> existing = item->editPlan;
    auto* watcher = new QFutureWatcher<LoadResult>(this);
    m_loadWatcher = watcher;
    // resetEditing disconnects the watcher, so this only runs for the sheet that started the load.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, existing] {
        watcher->deleteLater();
        m_loadWatcher = nullptr;
        takeLoadResult(watcher->result(), existing);
    });
    // Off the UI thread, parsing included, so the sheet shows its loading state and stays live.
    watcher->setFuture(QtConcurrent::run(&SplitSheetModel::readDiff, repoPath, hash));
}

// Static and member-free, since it runs on a worker thread. Git failures come back as error text
// instead of a diff.
SplitSheetModel::LoadResult SplitSheetModel::readDiff(const QString& repoPath,
                                                      const QString& hash) {
    QString patch;
    try {
        // The engine's own reading of the commit, so the hunk ids are the ones the split finds.
        const GitRunner::Result shown =
            GitRunner(repoPath).runImpl(GitFormat::showCommit(hash, false));
        if (shown.exitCode != 0)
            return {shown.standardError, {}, {}};
        patch = shown.standardOutput;
    } catch (const GitLaunchError& error) {
        return {error.description(), {}, {}};
    }

    LoadResult result;
    QSet<QString> ids;
    for (const DiffFile& file : HunkParser::parse(patch).files) {
        if (file.isBinary)
            result.rows.append({-1, shownPath(file.path)});
        for (const Hunk& hunk : file.hunks) {
            result.rows.append({static_cast<int>(result.hunks.size()), shownPath(hunk.file)});
            result.hunks.append({hunk.id(), hunk.header, hunk.addedCount(), hunk.removedCount()});
            ids.insert(result.hunks.last().id);
        }
    }
    // Hunks may share an id and assignments are keyed by id, so the summary counts distinct ids.
    // For example, 5 hunks with 4 ids, 3 of them assigned, leaves 1 unassigned.
    result.distinctHunkIDs = static_cast<int>(ids.size());
    return result;
}

void SplitSheetModel::takeLoadResult(const LoadResult& result,
                                     const std::optional<EditPlan>& existing) {
    const LoadState before = loadState();
    m_loading = false;
    // m_hasDiff stays false, so a later loadIfNeeded starts over.
    if (result.error) {
        m_loadError = result.error;
        announceLoadState(before);
        return;
    }
    m_hunkModel.beginResetModel();
    m_hasDiff = true;
    m_hunks = result.hunks;
    m_rows = result.rows;
    m_distinctHunkIDs = result.distinctHunkIDs;
    // Buckets are rebuilt inside the hunk reset, so the rebuilt hunk rows already see their bucket
    // indexes.
    bootstrapBuckets(existing);
    m_hunkModel.endResetModel();
    announceLoadState(before);
}

void SplitSheetModel::bootstrapBuckets(const std::optional<EditPlan>& existing) {
    m_bucketModel.beginResetModel();
    m_choiceModel.beginResetModel();
    const int bucketsBefore = bucketCount();
    m_assignments.clear();
    if (existing) {
        m_buckets = existing->buckets;
        QSet<QString> known;
        for (const HunkEntry& hunk : std::as_const(m_hunks))
            known.insert(hunk.id);
        for (const Bucket& bucket : std::as_const(m_buckets)) {
            // Saved ids that are missing from the current diff are dropped. An id saved in two
            // buckets ends up in the later one.
            for (const QString& hunkID : bucket.hunkIDs) {
                if (known.contains(hunkID))
                    m_assignments.insert(hunkID, bucket.id);
            }
        }
    } else {
        // With no saved split the sheet starts with two default buckets.
        m_buckets = {Bucket{}, Bucket{}};
    }
    recountBuckets();
    m_choiceModel.endResetModel();
    m_bucketModel.endResetModel();
    if (bucketCount() != bucketsBefore)
        emit bucketCountChanged();
    refreshSummary();
}

void SplitSheetModel::announceLoadState(const LoadState& before) {
    if (loadState() != before)
        emit loadStateChanged();
}

// Editing -------------------------------------------------------------------------------------

void SplitSheetModel::addBucket() {
    const int row = bucketCount();
    // The choice row sits one below the bucket row because choice row 0 is "Unassigned".
    m_bucketModel.beginInsertRows({}, row, row);
    m_choiceModel.beginInsertRows({}, row + 1, row + 1);
    m_buckets.append(Bucket{});
    m_choiceModel.endInsertRows();
    m_bucketModel.endInsertRows();
    emit bucketCountChanged();
    // Every row's removable flag is refreshed, because going from 2 to 3 buckets enables removal
    // everywhere.
    bucketsChanged({SplitBucketListModel::CanRemoveRole});
    refreshSummary();
}

void SplitSheetModel::removeBucket(int index) {
    // Refuses below three buckets, so at least two always remain.
    if (index < 0 || index >= bucketCount() || bucketCount() < 3)
        return;
    const QUuid id = m_buckets[index].id;
    // Walks from the end so removing a row doesn't shift rows still to be checked, and removes
    // every row carrying the id.
    for (int row = bucketCount() - 1; row >= 0; --row) {
        if (m_buckets[row].id != id)
            continue;
        // The menus lose their last choice: the buckets after this one move up a number.
        m_bucketModel.beginRemoveRows({}, row, row);
        // The last choice is removed, because choices are labelled by number and the later buckets
        // renumber.
        m_choiceModel.beginRemoveRows({}, bucketCount(), bucketCount());
        m_buckets.removeAt(row);
        m_choiceModel.endRemoveRows();
        m_bucketModel.endRemoveRows();
    }
    // Hunks that were in the removed bucket become unassigned.
    m_assignments.removeIf([&id](const auto& entry) { return entry.value() == id; });
    emit bucketCountChanged();
    bucketsChanged({SplitBucketListModel::NumberRole, SplitBucketListModel::ColorIndexRole,
                    SplitBucketListModel::CanRemoveRole});
    assignmentsChanged();
}

void SplitSheetModel::assign(int hunkRow, int bucketIndex) {
    // Binary rows and out-of-range buckets are ignored. A negative bucket index unassigns the
    // hunk.
    if (hunkRow < 0 || hunkRow >= m_rows.size() || m_rows[hunkRow].hunk < 0 ||
        bucketIndex >= bucketCount())
        return;
    const QString& hunkID = m_hunks[m_rows[hunkRow].hunk].id;
    if (bucketIndex < 0) {
        // Unassigning a hunk that was never assigned changes nothing and emits nothing.
        if (!m_assignments.remove(hunkID))
            return;
    } else {
        const QUuid& bucket = m_buckets[bucketIndex].id;
        const auto found = m_assignments.constFind(hunkID);
        if (found != m_assignments.cend() && found.value() == bucket)
            return;
        m_assignments.insert(hunkID, bucket);
    }
    assignmentsChanged();
}

void SplitSheetModel::setSubject(int bucketIndex, const QString& subject) {
    if (bucketIndex < 0 || bucketIndex >= bucketCount())
        return;
    // The subject is written to the first row with this id, since subject() reads from there.
    const int target = firstBucketWith(m_buckets[bucketIndex].id);
    if (m_buckets[target].subject == subject)
        return;
    m_buckets[target].subject = subject;
    bucketsChanged({SplitBucketListModel::SubjectRole});
    refreshSummary();
}

EditPlan SplitSheetModel::buildPlan() const {
    EditPlan plan;
    for (const Bucket& bucket : m_buckets) {
        Bucket copy{bucket.id, bucket.subject, {}};
        // Each bucket scans every assignment, so the cost is buckets times assignments.
        for (auto it = m_assignments.cbegin(); it != m_assignments.cend(); ++it) {
            if (it.value() == bucket.id)
                copy.hunkIDs.insert(it.key());
        }
        plan.buckets.append(copy);
    }
    return plan;
}

void SplitSheetModel::save() {
    // Saving before the diff arrives would replace a row's split with an empty one.
    if (!m_session || !active() || !isValid() || m_loading)
        return;
    // The saved plan lists each bucket's hunk ids, rebuilt from the assignments.
    m_session->setEditPlan(m_planItemID, buildPlan());
    m_session->closeSplitSheet();
}

void SplitSheetModel::cancel() {
    if (m_session)
        m_session->closeSplitSheet();
}

// Telling the views ---------------------------------------------------------------------------

void SplitSheetModel::bucketsChanged(QList<int> roles) {
    // A single dataChanged covers every row, limited to the given roles. It is skipped when there
    // are no buckets, because that range would be invalid.
    if (bucketCount() > 0) {
        emit m_bucketModel.dataChanged(m_bucketModel.index(0),
                                       m_bucketModel.index(bucketCount() - 1), roles);
    }
}

void SplitSheetModel::assignmentsChanged() {
    // Stats are recounted before any view is told, so views reading on dataChanged see the new
    // counts.
    recountBuckets();
    if (!m_rows.isEmpty()) {
        emit m_hunkModel.dataChanged(m_hunkModel.index(0),
                                     m_hunkModel.index(static_cast<int>(m_rows.size()) - 1),
                                     {SplitHunkListModel::BucketIndexRole});
    }
    bucketsChanged({SplitBucketListModel::HunkCountRole, SplitBucketListModel::HunkCountTextRole,
                    SplitBucketListModel::AddedLinesRole, SplitBucketListModel::RemovedLinesRole});
    refreshSummary();
}

SplitSheetModel::Summary SplitSheetModel::computeSummary() const {
    Summary summary;
    // Every key of the assignments is the id of a hunk of the diff.
    summary.unassigned = m_distinctHunkIDs - static_cast<int>(m_assignments.size());
    for (const Bucket& bucket : m_buckets) {
        if (hunkCountOf(bucket.id) == 0)
            ++summary.emptyBuckets;
        if (trimmedSpacesAndTabs(bucket.subject).isEmpty())
            ++summary.missingSubjects;
    }
    return summary;
}

void SplitSheetModel::recountBuckets() {
    m_bucketStats.clear();
    // Hunk counts come from the assignments, one per id, while line counts add up every hunk whose
    // id is assigned.
    for (const QUuid& bucket : std::as_const(m_assignments))
        ++m_bucketStats[bucket].hunks;
    for (const HunkEntry& hunk : std::as_const(m_hunks)) {
        const auto found = m_assignments.constFind(hunk.id);
        if (found == m_assignments.cend())
            continue;
        LineCounts& lines = m_bucketStats[found.value()].lines;
        lines.added += hunk.added;
        lines.removed += hunk.removed;
    }
}

void SplitSheetModel::refreshSummary() {
    const Summary summary = computeSummary();
    // summaryChanged fires only when one of the counts actually moves.
    if (summary == m_summary)
        return;
    m_summary = summary;
    emit summaryChanged();
}
