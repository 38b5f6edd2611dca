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

// The hunks column: one row per hunk, and one per binary file, in the diff's file order.
class SplitHunkListModel : public SplitSheetListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        FilePathRole = Qt::UserRole + 1,
        HunkHeaderRole, // the "@@ " line, cut short for one line
        AddedCountRole,
        RemovedCountRole,
        BucketIndexRole, // position of the hunk's bucket, -1 while unassigned
        IsBinaryRole,
    };
    Q_ENUM(Role)

    using SplitSheetListModel::SplitSheetListModel;
    QHash<int, QByteArray> roleNames() const override;

private:
    int count() const override;
    QVariant dataAt(int row, int role) const override;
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

    struct LineCounts {
        int added = 0;
        int removed = 0;
        bool operator==(const LineCounts&) const = default;
    };

    // What the sheet keeps of one hunk of the diff; the body is only needed for these.
    struct HunkEntry {
        QString id;
        QString header;
        int added = 0;
        int removed = 0;
        bool operator==(const HunkEntry&) const = default;
    };

    // A row of the hunks column: a hunk (by position in the diff's hunks) or a binary file.
    struct HunkRow {
        int hunk = -1; // -1 for a binary file
        QString path;  // as shown
        bool operator==(const HunkRow&) const = default;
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
    const QList<HunkRow>& hunkRows() const { return m_rows; }
    const HunkEntry& hunk(int index) const { return m_hunks[index]; }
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
    // `hunkRow` is a row of the hunks column; `bucketIndex` -1 unassigns.
    Q_INVOKABLE void assign(int hunkRow, int bucketIndex);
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

private:
    // What the sheet keeps of a loaded diff, or the reason there is none.
    struct LoadResult {
        std::optional<QString> error;
        QList<HunkEntry> hunks;
        QList<HunkRow> rows;
        int distinctHunkIDs = 0; // two hunks with the same id share their assignment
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
    // What every bucket holds, counted once per change: the cards ask for it on every redraw,
    // and a commit can have tens of thousands of hunks.
    void recountBuckets();
    void refreshSummary();

    QPointer<RebaseSession> m_session;
    QList<QMetaObject::Connection> m_sessionConnections;
    QString m_planItemID;
    QString m_shortHash;
    QString m_commitSubject;

    bool m_loading = false;
    std::optional<QString> m_loadError;
    bool m_hasDiff = false;
    QList<HunkEntry> m_hunks;            // the diff's hunks, in order
    QList<HunkRow> m_rows;               // what the hunks column lists
    QList<Bucket> m_buckets;             // their hunkIDs are read only when starting from a plan
    QHash<QString, QUuid> m_assignments; // hunk id → bucket id: the working truth
    int m_distinctHunkIDs = 0;
    QHash<QUuid, BucketStats> m_bucketStats;
    Summary m_summary;
    QFutureWatcher<LoadResult>* m_loadWatcher = nullptr;

    SplitHunkListModel m_hunkModel;
    SplitBucketListModel m_bucketModel;
    SplitChoiceListModel m_choiceModel;
};
