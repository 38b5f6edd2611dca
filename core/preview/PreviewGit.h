#pragma once

#include "GitRunner.h"
#include "TavrickError.h"

#include <QByteArray>
#include <QMap>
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
// object store (unreachable until its refs move). Throwaway commits, merges and commits go to
// long-lived git processes, so a row costs no process start.
class PreviewGit {
public:
    enum class Writes { Private, Repository };
    // `cancelled` is polled while waiting for git; when it says true, PreviewCancelled is thrown.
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
    // Any other read, in the same environment (the private objects are visible).
    GitRunner::Result run(const QStringList& args, const QString& input = {}) const;
    // The same with bytes in and out, and an index file of its own in the private folder, for
    // building trees from entries.
    GitRunner::RawResult runWithIndex(const QStringList& args, const QByteArray& input = {}) const;
    // Writes a commit object exactly as given into the store merges write to; its hash.
    QString writeCommit(const QByteArray& object);

    // Returns once the private folders of finished previews are deleted (they go in the
    // background, after the forecast).
    static void waitForCleanup();
    // The git in use can run previews at all; otherwise why not, in one line.
    static std::optional<QString> unsupportedReason();
    // Merges stream through one process (true), or take one process each (false).
    bool streamsMerges() const { return m_mergeStream != nullptr; }

private:
    class Stream;

    QString commitOneShot(const QString& path, const QMap<QString, QString>& env) const;
    QString hashFile(std::unique_ptr<Stream>& stream, const QString& path,
                     const QMap<QString, QString>& env);
    Merge mergeOneShot(const QString& ours, const QString& theirs);

    QString m_topLevel;
    std::function<bool()> m_cancelled;
    QTemporaryDir m_dir;
    QMap<QString, QString> m_env;        // merges, reads and written commits
    QMap<QString, QString> m_privateEnv; // throwaway commits
    QString m_commitFile;
    std::unique_ptr<Stream> m_hashStream;
    std::unique_ptr<Stream> m_writeStream; // hash-object -w into m_env's store
    std::unique_ptr<Stream> m_mergeStream;
};
