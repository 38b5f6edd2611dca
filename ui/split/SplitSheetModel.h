#pragma once

#include "EditPlan.h"
#include "HunkParser.h"

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class RebaseSession;
class SplitSheetModel;
struct PlanItem;

// A list the split sheet shows. The sheet holds the rows and announces their changes; a
// list only reads them.
class SplitSheetListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SplitSheetListModel(const SplitSheetModel& sheet)
        : m_sheet(sheet) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : count();
    }
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    virtual int count() const = 0;
    virtual QVariant dataAt(int row, int role) const = 0;

    const SplitSheetModel& m_sheet;

private:
    friend class SplitSheetModel;
};

// The hunks column, to be read as a diff: per file a header row, then a row for the change to
// the file as a whole (a rename, a mode change, a binary file…) when it has one, then per hunk
// its "@@ " row and one row per line of it. A collapsed file shows its header
// alone. Rows are found from the files' and hunks' offsets, never stored one by one, so a
// commit of tens of thousands of hunks opens at once.
class SplitHunkListModel : public SplitSheetListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        RowKindRole = Qt::UserRole + 1, // a SplitSheetModel::RowKind
        FilePathRole,
        FileIndexRole,
        HunkIndexRole,  // -1 on a file's row
        HunkHeaderRole, // the "@@ " line, or what a whole-file change does
        AddedCountRole, // of the hunk, or of the whole file on its row
        RemovedCountRole,
        // On a hunk's rows (its "@@ " row and its lines) its bucket position, -1 while
        // unassigned; on a file's row the bucket all its hunks share, -1 when none is
        // assigned, -2 when they differ.
        BucketIndexRole,
        HunkCountRole, // of the file
        CollapsedRole,
        LineTextRole,
        LineKindRole, // a DiffLineModel::LineKind
    };
    Q_ENUM(Role)

    using SplitSheetListModel::SplitSheetListModel;
    QHash<int, QByteArray> roleNames() const override;

private:
    int count() const override;
    QVariant dataAt(int row, int role) const override;
    QVariant valueAt(int row, int role) const;
};

// The buckets column: one card per bucket, in commit order.
class SplitBucketListModel : public SplitSheetListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        NumberRole = Qt::UserRole + 1, // from 1
        ColorIndexRole,
        SubjectRole,
        HunkCountRole,
        HunkCountTextRole, // "1 hunk", "3 hunks"
        AddedLinesRole,
        RemovedLinesRole,
        CanRemoveRole,
    };
    Q_ENUM(Role)

    using SplitSheetListModel::SplitSheetListModel;
    QHash<int, QByteArray> roleNames() const override;

private:
    int count() const override;
    QVariant dataAt(int row, int role) const override;
};

// The choices of every hunk's bucket menu: "Unassigned", then "Bucket 1", … A model rather
// than a list of texts, so a menu keeps its choice while buckets come and go at the end.
class SplitChoiceListModel : public SplitSheetListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using SplitSheetListModel::SplitSheetListModel;
    QHash<int, QByteArray> roleNames() const override;

private:
    int count() const override;
    QVariant dataAt(int row, int role) const override;
};

// The editing state of the split sheet and its rules. It follows the session: while the
// session names a row to split it loads that commit's diff and starts from the row's plan;
// when the session stops naming it, every edit is dropped.
class SplitSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(RebaseSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool active READ active NOTIFY planItemIDChanged)
    Q_PROPERTY(QString planItemID READ planItemID NOTIFY planItemIDChanged)
    Q_PROPERTY(QString shortHash READ shortHash NOTIFY currentItemChanged)
    Q_PROPERTY(QString commitSubject READ commitSubject NOTIFY currentItemChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadStateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY loadStateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadStateChanged)
    Q_PROPERTY(int hunkTotal READ hunkTotal NOTIFY loadStateChanged)
    Q_PROPERTY(int focusedRow READ focusedRow NOTIFY focusChanged)
    Q_PROPERTY(SplitHunkListModel* hunks READ hunkModel CONSTANT)
    Q_PROPERTY(SplitBucketListModel* buckets READ bucketModel CONSTANT)
    Q_PROPERTY(int bucketCount READ bucketCount NOTIFY bucketCountChanged)
    Q_PROPERTY(SplitChoiceListModel* bucketChoices READ choiceModel CONSTANT)
    Q_PROPERTY(int unassignedCount READ unassignedCount NOTIFY summaryChanged)
    Q_PROPERTY(int emptyBucketCount READ emptyBucketCount NOTIFY summaryChanged)
    Q_PROPERTY(int missingSubjectCount READ missingSubjectCount NOTIFY summaryChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY summaryChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY summaryChanged)
    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY summaryChanged)

public:
    enum class StatusKind { Valid, Warning };
    Q_ENUM(StatusKind)
    // What a row of the hunks column shows.
    enum class RowKind { File, WholeFile, Hunk, Line };
    Q_ENUM(RowKind)

    struct LineCounts {
        int added = 0;
        int removed = 0;
        bool operator==(const LineCounts&) const = default;
    };

    // What the sheet keeps of one hunk of the diff, or of a change to a file as a whole: that
    // is assigned like a hunk, and has no lines.
    struct HunkEntry {
        QString id;
        QString header; // or, for a whole-file change, what it does
        bool wholeFile = false;
        QString body;
        int added = 0;
        int removed = 0;
        int file = 0;
        int firstLine = 0; // in lineStarts
        int lineCount = 0;
        int rowInFile = 0; // of its "@@ " row, below the file's row
        bool operator==(const HunkEntry&) const = default;
    };

    // A file of the diff and its hunks, the whole-file change first.
    struct FileEntry {
        QString path; // as shown
        int firstHunk = 0;
        int hunkCount = 0;
        int rows = 1; // its own row and, expanded, its hunks' rows
        int added = 0;
        int removed = 0;
        bool operator==(const FileEntry&) const = default;
    };

    // What a row of the hunks column shows: a file, one of its hunks, or a line of that hunk.
    struct RowRef {
        int file = -1;
        int hunk = -1; // -1: the file's row
        int line = -1; // -1: the hunk's "@@ " row
    };

    explicit SplitSheetModel(QObject* parent = nullptr);

    RebaseSession* session() const { return m_session; }
    void setSession(RebaseSession* session);
    bool active() const { return !m_planItemID.isEmpty(); }
    const QString& planItemID() const { return m_planItemID; }
    const QString& shortHash() const { return m_shortHash; }
    const QString& commitSubject() const { return m_commitSubject; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_loadError.has_value(); }
    QString loadError() const { return m_loadError.value_or(QString()); }
    int hunkTotal() const { return static_cast<int>(m_hunks.size()); }
    SplitHunkListModel* hunkModel() { return &m_hunkModel; }
    SplitBucketListModel* bucketModel() { return &m_bucketModel; }
    SplitChoiceListModel* choiceModel() { return &m_choiceModel; }
    int bucketCount() const { return static_cast<int>(m_buckets.size()); }

    const QList<Bucket>& buckets() const { return m_buckets; }
    const HunkEntry& hunk(int index) const { return m_hunks[index]; }
    const FileEntry& file(int index) const { return m_files[index]; }
    bool isCollapsed(int file) const { return m_collapsed.value(file); }
    int rowCount() const { return m_fileFirstRows.isEmpty() ? 0 : m_fileFirstRows.last(); }
    RowRef rowAt(int row) const;
    // The row of a file (hunk -1) or of a hunk's "@@ " line; -1 inside a collapsed file.
    Q_INVOKABLE int rowOf(int file, int hunk) const;
    QStringView lineOf(int hunk, int line) const;
    // The bucket every hunk of the file is in, -1 when none is assigned, -2 when they differ.
    int bucketIndexOfFile(int file) const;
    // Where the hunk at `index` of the diff goes: a bucket position, or -1.
    int bucketIndexOfHunk(int index) const;
    int hunkCountOf(const QUuid& bucket) const;
    LineCounts lineCounts(const QUuid& bucket) const;

    // Hunk ids no bucket takes, buckets no hunk goes to, buckets without a message.
    int unassignedCount() const { return m_summary.unassigned; }
    int emptyBucketCount() const { return m_summary.emptyBuckets; }
    int missingSubjectCount() const { return m_summary.missingSubjects; }
    bool isValid() const { return m_summary == Summary{}; }
    // Reports the first rule that fails, or that all are met.
    QString statusText() const;
    StatusKind statusKind() const { return isValid() ? StatusKind::Valid : StatusKind::Warning; }

    void loadIfNeeded();
    Q_INVOKABLE void addBucket();
    // Removes every bucket with the id of the one at `index`; refused below three buckets.
    Q_INVOKABLE void removeBucket(int index);
    // `hunk` counts the diff's hunks from 0; `bucketIndex` -1 unassigns.
    Q_INVOKABLE void assign(int hunk, int bucketIndex);
    // Every hunk of the file at once.
    Q_INVOKABLE void assignFile(int file, int bucketIndex);
    Q_INVOKABLE void setCollapsed(int file, bool collapsed);

    // The keyboard's place in the hunks column: a file's row or a hunk's. Up and Down step
    // through the rows of both (not into a collapsed file), a digit assigns what is focused,
    // Left collapses its file and Right expands it.
    int focusedRow() const { return rowOf(m_focus.file, m_focus.hunk); }
    Q_INVOKABLE void focusRow(int row);
    Q_INVOKABLE void moveFocus(int delta);
    Q_INVOKABLE void assignFocused(int bucketIndex);
    Q_INVOKABLE void expandFocused(bool expanded);
    // Up, Down, Left, Right and the digits, 0 for unassigned; whether the key was used.
    Q_INVOKABLE bool handleKey(int key, const QString& text, int modifiers);
    // Subjects go to and come from the first bucket with the id, exactly as typed.
    QString subject(const QUuid& bucket) const;
    Q_INVOKABLE void setSubject(int bucketIndex, const QString& subject);
    EditPlan buildPlan() const;

    // Save hands the plan to the session; both close the sheet through the session.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void sessionChanged();
    void planItemIDChanged();
    void currentItemChanged();
    void loadStateChanged();
    void bucketCountChanged();
    void summaryChanged();
    void focusChanged();

private:
    // What the sheet keeps of a loaded diff, or the reason there is none.
    struct LoadResult {
        std::optional<QString> error;
        QList<HunkEntry> hunks;
        QList<FileEntry> files;
        QList<qsizetype> lineStarts;
        // Per hunk id, the lines of every hunk with it: two hunks with one id share their
        // assignment.
        QHash<QString, LineCounts> idLines;
    };
    struct BucketStats {
        int hunks = 0;
        LineCounts lines;
    };
    struct LoadState {
        bool loading = false;
        std::optional<QString> error;
        qsizetype hunks = 0;
        bool operator==(const LoadState&) const = default;
    };
    struct Summary {
        int unassigned = 0;
        int emptyBuckets = 0;
        int missingSubjects = 0;
        bool operator==(const Summary&) const = default;
    };

    const PlanItem* currentItem() const;
    int firstBucketWith(const QUuid& id) const;
    void followSession();
    void updateCurrentItem();
    void resetEditing();
    static LoadResult readDiff(const QString& repoPath, const QString& hash);
    void takeLoadResult(const LoadResult& result, const std::optional<EditPlan>& existing);
    void bootstrapBuckets(const std::optional<EditPlan>& existing);
    LoadState loadState() const { return {m_loading, m_loadError, m_hunks.size()}; }
    void announceLoadState(const LoadState& before);
    void bucketsChanged(QList<int> roles);
    void assignmentsChanged();
    Summary computeSummary() const;
    // Puts a hunk id in a bucket (or none) and keeps what every bucket holds up to date by the
    // difference: the cards ask for it on every redraw, and a commit can have tens of
    // thousands of hunks, too many to count on every key. False when nothing changed.
    bool reassign(const QString& hunkID, const QUuid& bucket);
    void refreshSummary();
    void layOutRows();
    void setFocus(const RowRef& focus);
    void rowsChanged(const QList<int>& roles);

    QPointer<RebaseSession> m_session;
    QList<QMetaObject::Connection> m_sessionConnections;
    QString m_planItemID;
    QString m_shortHash;
    QString m_commitSubject;

    bool m_loading = false;
    std::optional<QString> m_loadError;
    bool m_hasDiff = false;
    QList<HunkEntry> m_hunks; // the diff's hunks, in order
    QList<FileEntry> m_files;
    QList<qsizetype> m_lineStarts; // where each hunk line starts in its hunk's body
    QList<bool> m_collapsed;       // per file
    QList<int> m_fileFirstRows;    // the row of each file, and the row count at the end
    RowRef m_focus;
    QList<Bucket> m_buckets;             // their hunkIDs are read only when starting from a plan
    QHash<QString, QUuid> m_assignments; // hunk id → bucket id: the working truth
    QHash<QString, LineCounts> m_idLines;
    QHash<QUuid, BucketStats> m_bucketStats;
    Summary m_summary;
    QFutureWatcher<LoadResult>* m_loadWatcher = nullptr;

    SplitHunkListModel m_hunkModel;
    SplitBucketListModel m_bucketModel;
    SplitChoiceListModel m_choiceModel;
};
