#pragma once

#include "RewriteJournal.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One repository's rewrites, newest first, and the restores the user starts from them. Every
// git run happens on a worker; a refresh that a newer one overtook is dropped.
class RewriteJournalModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each session has its journal")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY countChanged)
    // Why the last restore or delete did not happen, or what it did; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The message says something did not happen (shown as a failure).
    Q_PROPERTY(bool messageIsRefusal READ messageIsRefusal NOTIFY messageChanged)
    // The backup the newest rewrite of the checked-out branch can go back to; empty when the
    // branch has moved on since (or there is none).
    Q_PROPERTY(QString undoableBackupRef READ undoableBackupRef NOTIFY undoableChanged)
    Q_PROPERTY(QString undoableSummary READ undoableSummary NOTIFY undoableChanged)

public:
    enum Role {
        BackupRefRole = Qt::UserRole + 1,
        BackupCommitRole,
        WhenRole,
        BranchRole,
        SummaryRole,
        AfterCommitRole,
        UndoableRole,
        MovedBranchesRole,
        ProblemRole,
        // An Apply that never finished (rolled back, cancelled, stopped): its backup stays,
        // but it rewrote nothing.
        UnfinishedRole
    };

    explicit RewriteJournalModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_entries.size()); }
    bool isBusy() const { return m_busy > 0; }
    // A restore or delete is moving refs (a refresh only reads).
    bool isWriting() const { return m_writing > 0; }
    bool isLoaded() const { return m_loaded; }
    const QString& message() const { return m_message; }
    bool messageIsRefusal() const { return m_messageIsRefusal; }
    QString undoableBackupRef() const { return m_undoable ? m_undoable->backupRef : QString(); }
    QString undoableSummary() const { return m_undoable ? m_undoable->summary : QString(); }
    const QList<JournalEntry>& entries() const { return m_entries; }

    // The repository and its checked-out branch ("" when detached); refreshes.
    void setRepository(const QString& path, const QString& branch);
    // Restores are refused while the session rewrites the branch or waits on a conflict.
    void setLocked(bool locked) { m_locked = locked; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void restore(int row);
    Q_INVOKABLE void undoLast();
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void clearMessage();

signals:
    void countChanged();
    void isBusyChanged();
    void messageChanged();
    void undoableChanged();
    // The branch moved; the session reads its history again.
    void branchRestored();
    // Every worker this model started has finished (tests wait for it).
    void settled();

private:
    struct Snapshot {
        QList<JournalEntry> entries;
        std::optional<JournalEntry> undoable;
        QString message;
        bool refused = false;
        bool moved = false;
    };
    // What to do on the worker before the journal is read again; says what happened.
    using Work = std::function<Snapshot(const GitRunner&)>;
    void run(Work work, bool writes);
    void take(const Snapshot& snapshot);
    void restoreEntry(const JournalEntry& entry);
    void setMessage(const QString& message, bool refusal = false);

    QString m_repoPath;
    QString m_branch;
    QList<JournalEntry> m_entries;
    std::optional<JournalEntry> m_undoable;
    QString m_message;
    bool m_messageIsRefusal = false;
    int m_busy = 0;
    int m_writing = 0;
    quint64 m_generation = 0;
    bool m_loaded = false;
    bool m_pruned = false;
    bool m_locked = false;
};
