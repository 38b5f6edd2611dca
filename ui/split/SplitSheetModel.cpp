/*
 * Loads a commit's diff on a worker and flattens it into files, hunks and hunk lines. The user
 * then assigns those hunks to buckets, which become an EditPlan for the session. The sheet owns
 * all state; three list models read through it: the hunk rows, the buckets, and the bucket
 * choices, whose first row is Unassigned. Every assignment goes through reassign, which keeps
 * m_assignments and the per-bucket stats in step, and the views are then told through
 * assignmentsChanged and bucketsChanged. The session's splitSheetCommitID picks the plan item;
 * when it changes, all state is reset and the diff is loaded again.
 */
#include "SplitSheetModel.h"

#include "Counted.h"
#include "DiffLineModel.h"
#include "GitFormat.h"
#include "GitRunner.h"
#include "GitText.h"
#include "LatestRequest.h"
#include "RebaseSession.h"
#include "TextTrim.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// git ends a name that holds spaces with a tab in the "+++ " line; it is not part of the name.
QString shownPath(const QString& path) {
    // The name is passed through GitText::forDisplay after the trailing tab is dropped.
    return GitText::forDisplay(path.endsWith(u'\t') ? path.chopped(1) : path);
}

// Longer lines are cut: the sheet is for telling hunks apart, and one text item over a
// minified file's megabyte line would stall the list.
constexpr qsizetype shownLineLength = 400;

// Inside a hunk the first character alone says what a line is, even "---" or "+++".
DiffLineModel::LineKind lineKind(QStringView line) {
    // Only the first character counts, so a "---" line inside a hunk is Removed.
    if (line.startsWith(u'+'))
        return DiffLineModel::Added;
    if (line.startsWith(u'-'))
        return DiffLineModel::Removed;
    return DiffLineModel::Plain;
}

// Tabs expanded to the diff pane's stops, control characters made visible, long lines cut.
QString shownLine(QStringView line) {
    // Only the first shownLineLength characters are processed; the ellipsis marks a line that was
    // longer than that.
    const bool cut = line.size() > shownLineLength;
    QString text;
    // A tab pads to the next multiple of DiffLineModel::tabStop, counted in output characters, so
    // earlier expansions move the later stops.
    for (const QChar c : line.first(std::min(line.size(), shownLineLength))) {
        if (c == u'\t')
            text.append(
                QString(DiffLineModel::tabStop - text.size() % DiffLineModel::tabStop, u' '));
        else
            text.append(c);
    }
    if (cut)
        text.append(u'…');
    return DiffLineModel::shown(GitText::forDisplay(text));
}

// A file without hunks is named by its header alone: the new name of a rename or copy, else
// the "diff --git" line's, whose halves are one name that may hold spaces.
QString nameWithoutHunks(const DiffFile& file) {
    // section from field 2 to the end keeps a name that holds spaces: "rename to dir/a b" gives
    // "dir/a b".
    for (const QString& line : file.wholeFileLines()) {
        if (line.startsWith(u"rename to ") || line.startsWith(u"copy to "))
            return line.section(u' ', 2);
    }
    // The first header line, minus the 11 characters of "diff --git ".
    const QString names = file.header.section(u'\n', 0, 0).mid(11); // after "diff --git "
    const qsizetype half = names.size() / 2;
    // The halves must match as "a/N b/N". For "a/x y b/x y" the length is 11, half is 5 and
    // position 5 is the separating space, so the result is "x y". Any other shape falls back to
    // file.path.
    if (names.size() % 2 == 1 && names[half] == u' ' && names.startsWith(u"a/") &&
        names.mid(half + 1).startsWith(u"b/") && names.mid(2, half - 2) == names.mid(half + 3))
        return names.mid(half + 3);
    return file.path;
}

// What a whole-file change does, in words, from git's header lines.
QString wholeFileText(const DiffFile& file) {
    QStringList parts;
    QString oldMode;
    bool addedOrDeleted = false;
    for (const QString& line : file.wholeFileLines()) {
        // The offsets passed to rest are the lengths of the prefixes, 12 for "rename from " and 10
        // for "copy from ".
        const auto rest = [&](qsizetype from) { return GitText::forDisplay(line.mid(from)); };
        if (line.startsWith(u"rename from ")) {
            parts.append(
                QCoreApplication::translate("SplitSheetModel", "Renamed from %1").arg(rest(12)));
        } else if (line.startsWith(u"copy from ")) {
            parts.append(
                QCoreApplication::translate("SplitSheetModel", "Copied from %1").arg(rest(10)));
        } else if (line.startsWith(u"old mode ")) {
            // The old mode is held until its "new mode" line arrives, which pairs the two as "mode
            // A → B".
            oldMode = line.mid(9);
        } else if (line.startsWith(u"new mode ")) {
            parts.append(QCoreApplication::translate("SplitSheetModel", "mode %1 → %2")
                             .arg(oldMode, line.mid(9)));
        } else if (line.startsWith(u"new file mode ")) {
            addedOrDeleted = true;
            parts.append(
                (file.isBinary
                     ? QCoreApplication::translate("SplitSheetModel", "Binary file added (mode %1)")
                     : QCoreApplication::translate("SplitSheetModel", "Empty file added (mode %1)"))
                    .arg(line.mid(14)));
        } else if (line.startsWith(u"deleted file mode ")) {
            addedOrDeleted = true;
            parts.append(
                file.isBinary
                    ? QCoreApplication::translate("SplitSheetModel", "Binary file deleted")
                    : QCoreApplication::translate("SplitSheetModel", "Empty file deleted"));
        }
    }
    // A binary file that was neither added nor deleted still gets a note that its content changed.
    if (file.isBinary && !addedOrDeleted)
        parts.append(QCoreApplication::translate("SplitSheetModel", "binary content changed"));
    if (parts.isEmpty())
        return QCoreApplication::translate("SplitSheetModel", "Changed as a whole");
    // Parts such as "mode A → B" start lowercase, so the first one is capitalised when it opens
    // the text.
    parts.first()[0] = parts.first()[0].toUpper();
    return parts.join(QStringLiteral(", "));
}
} // namespace

// Lists --------------------------------------------------------------------------------------

QVariant SplitSheetListModel::data(const QModelIndex& index, int role) const {
    // checkIndex rejects child indexes and rows out of range, so dataAt only ever sees valid flat
    // rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return dataAt(index.row(), role);
}

int SplitHunkListModel::count() const {
    return m_sheet.rowCount();
}

QVariant SplitHunkListModel::dataAt(int row, int role) const {
    // Every row answers every role, so a delegate's typed properties always take a value.
    QVariant value = valueAt(row, role);
    if (value.isValid())
        return value;
    switch (role) {
    case HunkHeaderRole:
    case LineTextRole:
        return QString();
    case BucketIndexRole:
        // -1 is the bucket index of an unassigned row.
        return -1;
    case CollapsedRole:
        return false;
    case AddedCountRole:
    case RemovedCountRole:
    case HunkCountRole:
    case LineKindRole:
        return 0;
    default:
        return {};
    }
}

// rowAt resolves the flat row: a negative hunk means a file header, a non-negative line means a
// hunk line, and anything else is a hunk or whole-file header.
QVariant SplitHunkListModel::valueAt(int row, int role) const {
    const SplitSheetModel::RowRef at = m_sheet.rowAt(row);
    const SplitSheetModel::FileEntry& file = m_sheet.file(at.file);
    if (role == FilePathRole)
        return file.path;
    if (role == FileIndexRole)
        return at.file;
    if (role == HunkIndexRole)
        return at.hunk;
    if (at.hunk < 0) {
        switch (role) {
        case RowKindRole:
            return int(SplitSheetModel::RowKind::File);
        case AddedCountRole:
            return file.added;
        case RemovedCountRole:
            return file.removed;
        case BucketIndexRole:
            // -2 when the file's hunks sit in different buckets, -1 when none is assigned.
            return m_sheet.bucketIndexOfFile(at.file);
        case HunkCountRole:
            return file.hunkCount;
        case CollapsedRole:
            return m_sheet.isCollapsed(at.file);
        default:
            return {};
        }
    }
    const SplitSheetModel::HunkEntry& hunk = m_sheet.hunk(at.hunk);
    if (at.line >= 0) {
        const QStringView line = m_sheet.lineOf(at.hunk, at.line);
        switch (role) {
        case RowKindRole:
            return int(SplitSheetModel::RowKind::Line);
        case LineTextRole:
            return shownLine(line);
        case LineKindRole:
            return int(lineKind(line));
        case BucketIndexRole:
            return m_sheet.bucketIndexOfHunk(at.hunk);
        default:
            return {};
        }
    }
    switch (role) {
    case RowKindRole:
        return int(hunk.wholeFile ? SplitSheetModel::RowKind::WholeFile
                                  : SplitSheetModel::RowKind::Hunk);
    case HunkHeaderRole:
        // A whole-file header already went through forDisplay in wholeFileText, so only real hunk
        // headers are converted here.
        return hunk.wholeFile ? hunk.header
                              : DiffLineModel::shown(GitText::forDisplay(hunk.header));
    case AddedCountRole:
        return hunk.added;
    case RemovedCountRole:
        return hunk.removed;
    case BucketIndexRole:
        return m_sheet.bucketIndexOfHunk(at.hunk);
    default:
        return {};
    }
}

QHash<int, QByteArray> SplitHunkListModel::roleNames() const {
    return {{RowKindRole, "rowKind"},           {FilePathRole, "filePath"},
            {FileIndexRole, "fileIndex"},       {HunkIndexRole, "hunkIndex"},
            {HunkHeaderRole, "hunkHeader"},     {AddedCountRole, "addedCount"},
            {RemovedCountRole, "removedCount"}, {BucketIndexRole, "bucketIndex"},
            {HunkCountRole, "fileHunkCount"},   {CollapsedRole, "collapsed"},
            {LineTextRole, "lineText"},         {LineKindRole, "lineKind"}};
}

int SplitBucketListModel::count() const {
    return m_sheet.bucketCount();
}

QVariant SplitBucketListModel::dataAt(int row, int role) const {
    const QUuid& id = m_sheet.buckets()[row].id;
    switch (role) {
    case NumberRole:
        // Numbers are 1-based, matching the digit keys in handleKey.
        return row + 1;
    case ColorIndexRole:
        return row;
    case SubjectRole:
        return m_sheet.subject(id);
    case HunkCountRole:
        return m_sheet.hunkCountOf(id);
    case HunkCountTextRole:
        return counted(m_sheet.hunkCountOf(id), tr("%1 hunk"), tr("%1 hunks"));
    case AddedLinesRole:
        return m_sheet.lineCounts(id).added;
    case RemovedLinesRole:
        return m_sheet.lineCounts(id).removed;
    case CanRemoveRole:
        // Mirrors removeBucket's rule that at least two buckets always stay.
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
    // One extra row for Unassigned at 0, so choice row n names bucket n, which is index n - 1.
    return m_sheet.bucketCount() + 1;
}

QVariant SplitChoiceListModel::dataAt(int row, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    return row == 0 ? tr("Unassigned") : tr("Bucket %1").arg(row);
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
    // Dropping the old connections stops an earlier session's signals from reaching this sheet.
    for (const QMetaObject::Connection& connection : std::as_const(m_sessionConnections))
        disconnect(connection);
    m_sessionConnections.clear();
    m_session = session;
    if (session) {
        const PlanListModel* plan = session->planModel();
        const auto update = [this] { updateCurrentItem(); };
        // Any change to the plan refreshes the shown hash and subject, since the item may have
        // moved, changed or gone.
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
    // Called after the swap so the new session's sheet commit takes effect at once.
    followSession();
}

const PlanItem* SplitSheetModel::currentItem() const {
    if (!m_session || m_planItemID.isEmpty())
        return nullptr;
    // The item is looked up by ID on every call because plan rows move; a removed item yields
    // null.
    const int row = m_session->planModel()->indexOf(m_planItemID);
    return row < 0 ? nullptr : &m_session->plan()[row];
}

// The same id may sit on several rows: removeBucket removes each of them, while subject and
// setSubject use only the first.
int SplitSheetModel::firstBucketWith(const QUuid& id) const {
    for (int i = 0; i < bucketCount(); ++i) {
        if (m_buckets[i].id == id)
            return i;
    }
    return -1;
}

int SplitSheetModel::bucketIndexOfHunk(int index) const {
    // Goes from hunk to bucket id to bucket row; -1 when the hunk is unassigned or its id is on no
    // row.
    const auto found = m_assignments.constFind(m_hunks[index].id);
    return found == m_assignments.cend() ? -1 : firstBucketWith(found.value());
}

int SplitSheetModel::hunkCountOf(const QUuid& bucket) const {
    // value() gives zeroed stats for a bucket that holds no hunks.
    return m_bucketStats.value(bucket).hunks;
}

SplitSheetModel::LineCounts SplitSheetModel::lineCounts(const QUuid& bucket) const {
    return m_bucketStats.value(bucket).lines;
}

QString SplitSheetModel::statusText() const {
    // Only one problem is reported, in order of precedence: unassigned hunks, then empty buckets,
    // then missing messages.
    if (m_summary.unassigned > 0)
        return counted(m_summary.unassigned, tr("%1 hunk unassigned"), tr("%1 hunks unassigned"));
    if (m_summary.emptyBuckets > 0)
        return counted(m_summary.emptyBuckets, tr("%1 bucket empty"), tr("%1 buckets empty"));
    if (m_summary.missingSubjects > 0) {
        return counted(m_summary.missingSubjects, tr("%1 bucket needs a message"),
                       tr("%1 buckets need a message"));
    }
    return tr("All hunks assigned");
}

QString SplitSheetModel::subject(const QUuid& bucket) const {
    const int index = firstBucketWith(bucket);
    return index < 0 ? QString() : m_buckets[index].subject;
}

// Following the session -----------------------------------------------------------------------

void SplitSheetModel::followSession() {
    const QString id = m_session ? m_session->splitSheetCommitID() : QString();
    // An unchanged id returns early, so a repeated signal does not throw away the user's edits.
    if (id == m_planItemID)
        return;
    // Everything is cleared before the new id is stored, so no state from the old sheet survives.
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
    if (shortHash == m_shortHash && subject == m_commitSubject)
        return;
    m_shortHash = shortHash;
    m_commitSubject = subject;
    emit currentItemChanged();
}

void SplitSheetModel::resetEditing() {
    if (m_loadWatcher) {
        // Disconnecting ensures a load that finishes later never reaches takeLoadResult for the
        // new sheet.
        m_loadWatcher->disconnect(this); // its result belongs to an earlier sheet
        m_loadWatcher->deleteLater();
        m_loadWatcher = nullptr;
    }
    // These snapshots let announceLoadState and bucketCountChanged fire only if the reset really
    // changed them.
    const LoadState before = loadState();
    const int bucketsBefore = bucketCount();
    // All three resets begin before any member is cleared, and they end in reverse order after the
    // clearing.
    m_hunkModel.beginResetModel();
    m_bucketModel.beginResetModel();
    m_choiceModel.beginResetModel();
    m_loading = false;
    m_loadError.reset();
    m_hasDiff = false;
    // A large commit's diff is tens of thousands of strings: they are freed on a worker, not in
    // the frame that closes the sheet.
    backgroundPool()->start([hunks = std::exchange(m_hunks, {}),
                             lineStarts = std::exchange(m_lineStarts, {}),
                             idLines = std::exchange(m_idLines, {}),
                             assignments = std::exchange(m_assignments, {})]() mutable {
        hunks.clear();
        lineStarts.clear();
        idLines.clear();
        assignments.clear();
    });
    m_files.clear();
    m_collapsed.clear();
    m_fileFirstRows.clear();
    m_focus = {};
    m_buckets.clear();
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
    // Does nothing while a diff is already held or a load is still running.
    if (m_hasDiff || m_loading)
        return;
    const LoadState before = loadState();
    const PlanItem* item = currentItem();
    // A missing item or a session without a repository path becomes a load error instead of a
    // load.
    if (!item || m_session->repoPath().isEmpty()) {
        m_loadError = tr("Couldn't find the commit in the current plan.");
        announceLoadState(before);
        return;
    }
    m_loadError.reset();
    m_loading = true;
    announceLoadState(before);

    const QString repoPath = m_session->repoPath();
    const QString hash = item->commit.fullHash;
    // The item's split as it stood when the load began; it is seeded into the buckets once the
    // diff arrives.
    const std::optional<EditPlan> existing = item->editPlan;
    auto* watcher = new QFutureWatcher<LoadResult>(this);
    m_loadWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, existing] {
        // The watcher is deleted only later because its result is still read just below.
        watcher->deleteLater();
        m_loadWatcher = nullptr;
        takeLoadResult(watcher->result(), existing);
    });
    // Off the UI thread, parsing included, so the sheet shows its loading state and stays live.
    watcher->setFuture(
        QtConcurrent::run(backgroundPool(), &SplitSheetModel::readDiff, repoPath, hash));
}

// Static and run on a worker: it reads only its arguments and returns a value. A non-zero git exit
// yields git's stderr as the error, and a failed launch yields the launch error's description.
SplitSheetModel::LoadResult SplitSheetModel::readDiff(const QString& repoPath,
                                                      const QString& hash) {
    QString patch;
    try {
        // The engine's own reading of the commit, so the hunk ids are the ones the split finds.
        const GitRunner::Result shown =
            GitRunner(repoPath).runImpl(GitFormat::showCommit(hash, false));
        if (shown.exitCode != 0)
            return {shown.standardError, {}, {}, {}, {}};
        patch = shown.standardOutput;
    } catch (const GitLaunchError& error) {
        return {error.description(), {}, {}, {}, {}};
    }

    LoadResult result;
    // FileEntry starts with the number of hunks so far as its first hunk, so each file's hunks
    // form one contiguous range of result.hunks.
    for (const DiffFile& diffFile : HunkParser::parse(patch).files) {
        FileEntry file{shownPath(diffFile.hunks.isEmpty() ? nameWithoutHunks(diffFile)
                                                          : diffFile.hunks.first().file),
                       static_cast<int>(result.hunks.size())};
        // Each entry adds a header row plus its lines to the file. Line counts are summed per id
        // in idLines, so entries sharing an id add together.
        const auto take = [&](HunkEntry entry) {
            file.rows += 1 + entry.lineCount;
            file.added += entry.added;
            file.removed += entry.removed;
            ++file.hunkCount;
            LineCounts& lines = result.idLines[entry.id];
            lines.added += entry.added;
            lines.removed += entry.removed;
            result.hunks.append(entry);
        };
        // A whole-file entry comes before the file's hunks, with no body and no lines, so it takes
        // exactly one row.
        if (const QString whole = diffFile.wholeFileID(); !whole.isEmpty()) {
            take(HunkEntry{whole,
                           wholeFileText(diffFile),
                           true,
                           {},
                           0,
                           0,
                           static_cast<int>(result.files.size()),
                           static_cast<int>(result.lineStarts.size()),
                           0,
                           file.rows});
        }
        for (const Hunk& hunk : diffFile.hunks) {
            // rowInFile is the file's row count before this hunk is added, so it is the offset of
            // the hunk's header row within the file.
            HunkEntry entry{hunk.id(),
                            hunk.header,
                            false,
                            hunk.body,
                            hunk.addedCount(),
                            hunk.removedCount(),
                            static_cast<int>(result.files.size()),
                            static_cast<int>(result.lineStarts.size()),
                            0,
                            file.rows};
            // lineStarts holds each line's offset within its own body, in one list shared by all
            // hunks: a body "+a\n-b" appends 0 and 3.
            if (!hunk.body.isEmpty()) {
                result.lineStarts.append(0);
                for (qsizetype at = hunk.body.indexOf(u'\n'); at >= 0;
                     at = hunk.body.indexOf(u'\n', at + 1))
                    result.lineStarts.append(at + 1);
            }
            // The number of starts this hunk appended; an empty body gives 0 lines.
            entry.lineCount = static_cast<int>(result.lineStarts.size()) - entry.firstLine;
            take(entry);
        }
        result.files.append(file);
    }
    return result;
}

void SplitSheetModel::takeLoadResult(const LoadResult& result,
                                     const std::optional<EditPlan>& existing) {
    const LoadState before = loadState();
    m_loading = false;
    // On error nothing is replaced and the sheet stays without a diff.
    if (result.error) {
        m_loadError = result.error;
        announceLoadState(before);
        return;
    }
    m_hunkModel.beginResetModel();
    m_hasDiff = true;
    m_hunks = result.hunks;
    m_files = result.files;
    m_lineStarts = result.lineStarts;
    // Every file starts expanded. m_collapsed must be sized before layOutRows reads it.
    m_collapsed = QList<bool>(m_files.size(), false);
    layOutRows();
    m_idLines = result.idLines;
    // Runs after m_idLines is set, because it keeps only hunk ids that this diff contains.
    bootstrapBuckets(existing);
    m_hunkModel.endResetModel();
    announceLoadState(before);
    // The first hunk, so a digit assigns it straight away.
    if (!m_hunks.isEmpty())
        setFocus({m_hunks.first().file, 0});
}

// An existing plan's buckets keep their ids and subjects, while hunk ids no longer in the diff are
// dropped. Without a plan the sheet starts with two empty buckets.
void SplitSheetModel::bootstrapBuckets(const std::optional<EditPlan>& existing) {
    m_bucketModel.beginResetModel();
    m_choiceModel.beginResetModel();
    const int bucketsBefore = bucketCount();
    m_assignments.clear();
    m_bucketStats.clear();
    if (existing) {
        m_buckets = existing->buckets;
        for (const Bucket& bucket : std::as_const(m_buckets)) {
            for (const QString& hunkID : bucket.hunkIDs) {
                if (m_idLines.contains(hunkID))
                    reassign(hunkID, bucket.id);
            }
        }
    } else {
        m_buckets = {Bucket{}, Bucket{}};
    }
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
    // The choice row is row + 1 because Unassigned sits at 0. canRemove may change on every row,
    // so all rows are refreshed.
    const int row = bucketCount();
    m_bucketModel.beginInsertRows({}, row, row);
    m_choiceModel.beginInsertRows({}, row + 1, row + 1);
    m_buckets.append(Bucket{});
    m_choiceModel.endInsertRows();
    m_bucketModel.endInsertRows();
    emit bucketCountChanged();
    bucketsChanged({SplitBucketListModel::CanRemoveRole});
    refreshSummary();
}

void SplitSheetModel::removeBucket(int index) {
    // With fewer than three buckets nothing is removed, so at least two always remain.
    if (index < 0 || index >= bucketCount() || bucketCount() < 3)
        return;
    const QUuid id = m_buckets[index].id;
    // Walks backwards so removeAt does not shift rows not yet visited. The choice model always
    // loses its last row, since choice rows are plain numbers.
    for (int row = bucketCount() - 1; row >= 0; --row) {
        if (m_buckets[row].id != id)
            continue;
        // The menus lose their last choice: the buckets after this one move up a number.
        m_bucketModel.beginRemoveRows({}, row, row);
        m_choiceModel.beginRemoveRows({}, bucketCount(), bucketCount());
        m_buckets.removeAt(row);
        m_choiceModel.endRemoveRows();
        m_bucketModel.endRemoveRows();
    }
    // Hunks that were in the removed bucket become unassigned.
    m_assignments.removeIf([&id](const auto& entry) { return entry.value() == id; });
    m_bucketStats.remove(id);
    emit bucketCountChanged();
    bucketsChanged({SplitBucketListModel::NumberRole, SplitBucketListModel::ColorIndexRole,
                    SplitBucketListModel::CanRemoveRole});
    assignmentsChanged();
}

void SplitSheetModel::assign(int hunk, int bucketIndex) {
    if (hunk < 0 || hunk >= m_hunks.size() || bucketIndex >= bucketCount())
        return;
    // A negative bucketIndex unassigns the hunk, which reassign reads as a null QUuid.
    if (reassign(m_hunks[hunk].id, bucketIndex < 0 ? QUuid() : m_buckets[bucketIndex].id))
        assignmentsChanged();
}

void SplitSheetModel::assignFile(int file, int bucketIndex) {
    if (file < 0 || file >= m_files.size() || bucketIndex >= bucketCount())
        return;
    const FileEntry& entry = m_files[file];
    const QUuid bucket = bucketIndex < 0 ? QUuid() : m_buckets[bucketIndex].id;
    bool changed = false;
    for (int hunk = entry.firstHunk; hunk < entry.firstHunk + entry.hunkCount; ++hunk)
        changed = reassign(m_hunks[hunk].id, bucket) || changed;
    if (changed)
        assignmentsChanged();
}

void SplitSheetModel::setSubject(int bucketIndex, const QString& subject) {
    if (bucketIndex < 0 || bucketIndex >= bucketCount())
        return;
    // The subject is written to the first row with this id, the same row that subject() reads.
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
        // Each bucket gets the ids assigned to its own id; unassigned hunks appear in no bucket.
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
    m_session->setEditPlan(m_planItemID, buildPlan());
    m_session->closeSplitSheet();
}

void SplitSheetModel::cancel() {
    if (m_session)
        m_session->closeSplitSheet();
}

// Telling the views ---------------------------------------------------------------------------

void SplitSheetModel::bucketsChanged(QList<int> roles) {
    // Every bucket row is refreshed for the given roles; with no buckets nothing is emitted.
    if (bucketCount() > 0) {
        emit m_bucketModel.dataChanged(m_bucketModel.index(0),
                                       m_bucketModel.index(bucketCount() - 1), roles);
    }
}

void SplitSheetModel::assignmentsChanged() {
    rowsChanged({SplitHunkListModel::BucketIndexRole});
    bucketsChanged({SplitBucketListModel::HunkCountRole, SplitBucketListModel::HunkCountTextRole,
                    SplitBucketListModel::AddedLinesRole, SplitBucketListModel::RemovedLinesRole});
    refreshSummary();
}

void SplitSheetModel::rowsChanged(const QList<int>& roles) {
    if (rowCount() > 0)
        emit m_hunkModel.dataChanged(m_hunkModel.index(0), m_hunkModel.index(rowCount() - 1),
                                     roles);
}

SplitSheetModel::Summary SplitSheetModel::computeSummary() const {
    Summary summary;
    // Every key of the assignments is the id of a hunk of the diff.
    summary.unassigned = static_cast<int>(m_idLines.size() - m_assignments.size());
    for (const Bucket& bucket : m_buckets) {
        if (hunkCountOf(bucket.id) == 0)
            ++summary.emptyBuckets;
        if (trimmedSpacesAndTabs(bucket.subject).isEmpty())
            ++summary.missingSubjects;
    }
    return summary;
}

// A null bucket means unassigned. The hunk's line counts move from the old bucket's stats to the
// new one's. Returns false when nothing changed, so callers can skip notifying the views.
bool SplitSheetModel::reassign(const QString& hunkID, const QUuid& bucket) {
    const auto found = m_assignments.constFind(hunkID);
    const QUuid before = found == m_assignments.cend() ? QUuid() : found.value();
    if (before == bucket)
        return false;
    const LineCounts lines = m_idLines.value(hunkID);
    if (!before.isNull()) {
        BucketStats& stats = m_bucketStats[before];
        --stats.hunks;
        stats.lines.added -= lines.added;
        stats.lines.removed -= lines.removed;
        m_assignments.remove(hunkID);
    }
    if (!bucket.isNull()) {
        BucketStats& stats = m_bucketStats[bucket];
        ++stats.hunks;
        stats.lines.added += lines.added;
        stats.lines.removed += lines.removed;
        m_assignments.insert(hunkID, bucket);
    }
    return true;
}

void SplitSheetModel::refreshSummary() {
    const Summary summary = computeSummary();
    if (summary == m_summary)
        return;
    m_summary = summary;
    emit summaryChanged();
}

// The hunks column's rows --------------------------------------------------------------------

void SplitSheetModel::layOutRows() {
    // One extra trailing entry holds the total row count. Files with 5 and 3 rows, the second one
    // collapsed, give [0, 5, 6].
    m_fileFirstRows.resize(m_files.size() + 1);
    int row = 0;
    for (qsizetype file = 0; file < m_files.size(); ++file) {
        m_fileFirstRows[file] = row;
        row += m_collapsed[file] ? 1 : m_files[file].rows;
    }
    m_fileFirstRows.last() = row;
}

SplitSheetModel::RowRef SplitSheetModel::rowAt(int row) const {
    // The search leaves out the trailing total. With [0, 5, 6], row 5 finds file 1 at offset 0,
    // its header, and row 3 finds file 0 at offset 3.
    const auto after = std::upper_bound(m_fileFirstRows.cbegin(), m_fileFirstRows.cend() - 1, row);
    const int file = static_cast<int>(after - m_fileFirstRows.cbegin()) - 1;
    const int offset = row - m_fileFirstRows[file];
    if (offset == 0)
        return {file};
    const FileEntry& entry = m_files[file];
    const auto first = m_hunks.cbegin() + entry.firstHunk;
    const auto hunk =
        std::upper_bound(first, first + entry.hunkCount, offset,
                         [](int value, const HunkEntry& h) { return value < h.rowInFile; }) -
        1;
    return {file, static_cast<int>(hunk - m_hunks.cbegin()), offset - hunk->rowInFile - 1};
}

int SplitSheetModel::rowOf(int file, int hunk) const {
    if (file < 0 || file >= m_files.size())
        return -1;
    if (hunk < 0)
        return m_fileFirstRows[file];
    // Hunks inside a collapsed file have no row, so -1 is returned.
    return m_collapsed[file] ? -1 : m_fileFirstRows[file] + m_hunks[hunk].rowInFile;
}

QStringView SplitSheetModel::lineOf(int hunk, int line) const {
    const HunkEntry& entry = m_hunks[hunk];
    const qsizetype start = m_lineStarts[entry.firstLine + line];
    // A line ends just before the newline that precedes the next start; the last line runs to the
    // end of the body.
    const qsizetype end = line + 1 < entry.lineCount ? m_lineStarts[entry.firstLine + line + 1] - 1
                                                     : entry.body.size();
    return QStringView(entry.body).sliced(start, end - start);
}

int SplitSheetModel::bucketIndexOfFile(int file) const {
    const FileEntry& entry = m_files[file];
    int shared = -1;
    // Buckets 0, 0, 1 give -2. A file with no hunk entries gives -1.
    for (int hunk = entry.firstHunk; hunk < entry.firstHunk + entry.hunkCount; ++hunk) {
        const int bucket = bucketIndexOfHunk(hunk);
        if (hunk > entry.firstHunk && bucket != shared)
            return -2;
        shared = bucket;
    }
    return shared;
}

void SplitSheetModel::setCollapsed(int file, bool collapsed) {
    // A file with fewer than two rows has nothing under its header to hide.
    if (file < 0 || file >= m_files.size() || m_collapsed[file] == collapsed ||
        m_files[file].rows < 2)
        return;
    // The rows after the header are removed or inserted, and layOutRows runs between begin and end
    // so the view sees the new layout.
    const int first = m_fileFirstRows[file] + 1;
    const int last = m_fileFirstRows[file] + m_files[file].rows - 1;
    if (collapsed)
        m_hunkModel.beginRemoveRows({}, first, last);
    else
        m_hunkModel.beginInsertRows({}, first, last);
    m_collapsed[file] = collapsed;
    layOutRows();
    if (collapsed)
        m_hunkModel.endRemoveRows();
    else
        m_hunkModel.endInsertRows();
    const QModelIndex header = m_hunkModel.index(first - 1);
    emit m_hunkModel.dataChanged(header, header, {SplitHunkListModel::CollapsedRole});
    // A hunk hidden with its file hands the focus to the file.
    if (collapsed && m_focus.file == file)
        setFocus({file});
    else
        emit focusChanged();
}

// The keyboard ---------------------------------------------------------------------------------

void SplitSheetModel::setFocus(const RowRef& focus) {
    // The line part is dropped, so focus only ever rests on file or hunk header rows.
    m_focus = {focus.file, focus.hunk};
    emit focusChanged();
}

void SplitSheetModel::focusRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    setFocus(rowAt(row));
}

void SplitSheetModel::moveFocus(int delta) {
    int row = focusedRow();
    // The lines of hunks are stepped over.
    for (row += delta; row >= 0 && row < rowCount(); row += delta) {
        const RowRef at = rowAt(row);
        if (at.line < 0) {
            setFocus(at);
            return;
        }
    }
}

void SplitSheetModel::assignFocused(int bucketIndex) {
    if (m_focus.hunk >= 0)
        assign(m_focus.hunk, bucketIndex);
    else
        assignFile(m_focus.file, bucketIndex);
}

void SplitSheetModel::expandFocused(bool expanded) {
    setCollapsed(m_focus.file, !expanded);
}

bool SplitSheetModel::handleKey(int key, const QString& text, int modifiers) {
    // Keys held with modifiers are passed on, and an empty list handles nothing.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || rowCount() == 0)
        return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        moveFocus(key == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        expandFocused(key == Qt::Key_Right);
        return true;
    default:
        break;
    }
    if (text.size() != 1 || !text[0].isDigit())
        return false;
    // 1 is the first bucket, and the number after the last one makes that bucket; a bucket
    // further out would leave one between empty, so that number does nothing.
    const int bucket = text[0].digitValue() - 1;
    if (bucket == bucketCount())
        addBucket();
    assignFocused(bucket);
    return true;
}
