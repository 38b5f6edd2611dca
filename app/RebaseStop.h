#pragma once

#include "ConflictWriter.h"
#include "LatestRequest.h"
#include "PlanListModel.h"
#include "RewriteWork.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// What reading the conflicted files again found.
struct ConflictRefresh {
    QList<ConflictedFile> conflicts;
    QString refused; // why files the user marked stay unmerged
    QString stale;   // the stop is no longer ours: what the repository holds instead
    QString error;   // git could not be run
};

// A rebase of the session's that git stopped on a conflict: the conflicted files and the user's
// decisions on them, the commit git stopped on, the rows still to run, and the ways on
// (continue, skip, abort). Reads run on a worker; everything here changes on the UI thread.
class RebaseStop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each session has one")

    Q_PROPERTY(bool isStopped READ isStopped NOTIFY isStoppedChanged)
    Q_PROPERTY(QStringList conflictedFiles READ conflictedFiles NOTIFY conflictedFilesChanged)
    // The conflicted files for the sheet: {path, displayPath, deletion, note} per file.
    Q_PROPERTY(QVariantList conflicts READ conflicts NOTIFY conflictedFilesChanged)
    Q_PROPERTY(
        bool isRefreshingConflicts READ isRefreshingConflicts NOTIFY isRefreshingConflictsChanged)
    Q_PROPERTY(PlanListModel* remainingTodo READ remainingTodoModel CONSTANT)
    // "abc1234 Subject" of the commit git stopped on; empty when git did not say.
    Q_PROPERTY(QString stoppedCommit READ stoppedCommitText NOTIFY stoppedCommitChanged)
    Q_PROPERTY(QString stoppedDiff READ stoppedDiff NOTIFY stoppedDiffChanged)
    Q_PROPERTY(bool isLoadingDiff READ isLoadingDiff NOTIFY isLoadingDiffChanged)
    // Why the last "mark resolved" was refused; empty after one that worked.
    Q_PROPERTY(QString resolveError READ resolveError NOTIFY resolveErrorChanged)

public:
    // What the stop needs of the session that owns it. Continue, skip and abort rewrite the
    // branch: they run where Apply runs, one rewrite at a time.
    class Host {
    public:
        virtual const QString& repoPath() const = 0;
        virtual bool isApplying() const = 0;
        virtual void runRewrite(RewriteWork work, const QString& errorPrefix) = 0;
        // The status line says what the stop waits for.
        virtual void showStopMessage(const QString& message) = 0;
        // The stop ended outside Tavrick: the history is read again, and `message` shown.
        virtual void rereadAfterStop(const QString& message) = 0;

    protected:
        ~Host() = default;
    };

    explicit RebaseStop(Host& host, QObject* parent = nullptr);
    ~RebaseStop() override;

    bool isStopped() const { return m_active != nullptr; }
    const std::shared_ptr<ActiveRebase>& activeRebase() const { return m_active; }
    const QStringList& conflictedFiles() const { return m_conflictedFiles; }
    QVariantList conflicts() const;
    const QList<ConflictedFile>& conflictDetails() const { return m_conflicts; }
    bool isRefreshingConflicts() const { return m_isRefreshingConflicts; }
    PlanListModel* remainingTodoModel() { return &m_remainingTodo; }
    const QList<PlanItem>& remainingTodo() const { return m_remainingTodo.items(); }
    QString stoppedCommitText() const;
    const QString& stoppedDiff() const { return m_stoppedDiff; }
    bool isLoadingDiff() const { return m_isLoadingDiff; }
    const std::optional<Commit>& stoppedCommit() const { return m_stoppedCommit; }
    const QString& resolveError() const { return m_resolveError; }

    // Rewriting the branch through the session; its `operationFinished` follows each.
    Q_INVOKABLE void continueAfterConflict();
    Q_INVOKABLE void skipConflictedCommit();
    Q_INVOKABLE void abortConflictedRebase();
    // On a worker; `conflictedFilesRefreshed` follows. Re-reads the list; marks nothing.
    Q_INVOKABLE void refreshConflictedFiles();
    // The user's decision for one conflicted file: "edited" (the file as it is now, refused
    // while conflict markers are left), or for a deletion conflict "keep" or "delete".
    // On a worker, like a refresh; `resolveError` says why when it is refused.
    Q_INVOKABLE void markResolved(const QString& path, const QString& how);
    // Marks every content conflict without markers; deletion conflicts wait for a choice.
    Q_INVOKABLE void markAllResolved();
    // The resolver's decision: the file's new content, or one side's version whole (a side
    // without the file deletes it). On a worker, like a mark.
    void resolveWithContent(const QString& path, const QByteArray& content);
    void resolveWithSide(const QString& path, ConflictWriter::Side side);
    // On a worker; once asked for, the diff follows the stop to its next commit.
    Q_INVOKABLE void loadStoppedDiff();

    // A rewrite stopped on a conflict: the sheet shows where.
    void take(const StopDetails& stop);
    // A load found a stop of Tavrick's in the repository (`gitDir`); it is taken whole if a
    // closed tab of this run parked it. False when there is none to take.
    bool resume(const StopDetails& found, const QString& gitDir);
    // Hands the stop over to the next session that opens `gitDir` in this run; the rebase
    // stays stopped in the repository.
    void park(const QString& gitDir);
    void clear();
    // A rewrite starts: reads of the stop as it was are of no more use.
    void dropReads();
    // The status line follows the sheet: it counts what is still unresolved.
    void refreshMessage();

signals:
    void isStoppedChanged();
    void conflictedFilesChanged();
    void isRefreshingConflictsChanged();
    void stoppedCommitChanged();
    void stoppedDiffChanged();
    void isLoadingDiffChanged();
    void resolveErrorChanged();
    void conflictedFilesRefreshed();

private:
    void continueOrSkip(bool skip);
    bool canAct() const;
    // Runs `mark` (none for a plain refresh) and reads the conflicted files again, on a worker.
    void readConflicts(const std::function<QStringList(const RebaseEngine&)>& mark);
    void takeDetails(const StopDetails& stop, bool resumed);
    void setActive(const std::shared_ptr<ActiveRebase>& active);
    void setConflicts(const QList<ConflictedFile>& conflicts);
    void setIsRefreshingConflicts(bool refreshing);
    void setResolveError(const QString& error);
    void setStoppedDiff(const QString& diff);
    void setIsLoadingDiff(bool loading);

    Host& m_host;
    std::shared_ptr<ActiveRebase> m_active;
    QList<ConflictedFile> m_conflicts;
    QStringList m_conflictedFiles;
    bool m_isRefreshingConflicts = false;
    PlanListModel m_remainingTodo;
    std::optional<Commit> m_stoppedCommit;
    QString m_stoppedDiff;
    bool m_isLoadingDiff = false;
    bool m_diffWanted = false;
    QString m_resolveError;
    // The stop came back from the repository rather than from this session's own run.
    bool m_resumed = false;
    LatestRequest<ConflictRefresh> m_conflictRequest{this};
    LatestRequest<QString> m_diffRequest{this};
};
