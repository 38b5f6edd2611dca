#pragma once

#include "GitRunner.h"
#include "TavrickError.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

// The preview cannot run here (old git, no private folder, a git that stopped answering).
class PreviewUnavailable : public TavrickError {
public:
    using TavrickError::TavrickError;
};

// Thrown out of a waiting preview when a newer plan made its answer useless.
class PreviewCancelled : public TavrickError {
public:
    PreviewCancelled()
        : TavrickError(QStringLiteral("cancelled")) {}
};

// git for one replay of a plan: a preview, or the in-memory Apply. Throwaway commits go to a
// private object folder that the repository reads through as an alternate, and that is
// deleted with this object. A preview's merges go there too, so nothing of the repository is
// written and no lock of it is taken; an Apply's merges and commits go to the repository's own
// object store (unreachable until its refs move). Merges and commits go to long-lived git
// processes, so a row costs no process start; throwaway commits are written here, and commits
// are hashed here, so neither waits for git.
class PreviewGit {
public:
    enum class Writes { Private, Repository };
    // `cancelled` is polled while waiting for git; when it says true, PreviewCancelled is thrown.
    // A preview finds the repository's object folders with one git run; an Apply runs in
    // `repoPath` (any folder of the working tree) and starts its processes at once.
    PreviewGit(const QString& repoPath, std::function<bool()> cancelled,
               Writes writes = Writes::Private);
    ~PreviewGit();
    PreviewGit(const PreviewGit&) = delete;
    PreviewGit& operator=(const PreviewGit&) = delete;

    struct Merge {
        bool clean = true;
        QString tree;
        QStringList conflicts; // repository-relative paths, each once
    };

    // A commit with `tree` and `parent` and nothing else of note: fixed identity, dates and
    // message, so the same pair always gives the same commit.
    QString commitOnTree(const QString& tree, const QString& parent);
    // git's own merge of two commits over their merge base, as a rebase's pick does it.
    Merge merge(const QString& ours, const QString& theirs);
    // Has the merge process merge `commit` with itself and drop the answer, so that its start
    // (reading the repository's objects for the first time) runs beside other work.
    void warmUp(const QString& commit);
    // Any other read, in the same environment (the private objects are visible).
    GitRunner::Result run(const QStringList& args, const QString& input = {}) const;
    // The same with bytes in and out, and an index file of its own in the private folder, for
    // building trees from entries.
    GitRunner::RawResult runWithIndex(const QStringList& args, const QByteArray& input = {}) const;
    // Writes a commit object exactly as given into the store merges write to; its hash, known
    // before git has written it: finish() waits for git.
    QString writeCommit(const QByteArray& object);
    // Ends the merges and the writes: returns once git has stored every commit writeCommit()
    // handed it under the hash it gave; throws PreviewUnavailable when one is missing or
    // differs. Nothing is merged or written after it.
    void finish();

    // Returns once the private folders of finished previews are deleted (they go in the
    // background, after the forecast).
    static void waitForCleanup();
    // The git in use can run previews at all; otherwise why not, in one line.
    static std::optional<QString> unsupportedReason();
    // Merges stream through one process (true), or take one process each (false).
    bool streamsMerges() const { return m_mergeStream != nullptr; }

private:
    class Stream;

    Merge mergeOneShot(const QString& ours, const QString& theirs);
    void startWriter();

    QString m_topLevel;
    std::function<bool()> m_cancelled;
    QTemporaryDir m_dir;
    QString m_objects;                     // the private object folder
    QMap<QString, QString> m_env;          // merges, reads and written commits
    QSet<QString> m_throwaway;             // throwaway commits written so far
    std::unique_ptr<Stream> m_writeStream; // hash-object -w into m_env's store
    QStringList m_unconfirmed;             // hashes handed to it, in order
    std::unique_ptr<Stream> m_mergeStream;
};
