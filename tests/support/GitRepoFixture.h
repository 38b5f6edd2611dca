#pragma once

#include "GitRunner.h"

#include <QStringList>
#include <QTemporaryDir>

// A throw-away git repository for one test, with deterministic commit dates.
class GitRepoFixture {
public:
    GitRepoFixture();
    ~GitRepoFixture();
    GitRepoFixture(const GitRepoFixture&) = delete;
    GitRepoFixture& operator=(const GitRepoFixture&) = delete;

    const QString& path() const { return m_path; }
    GitRunner runner() const { return GitRunner(m_path); }

    // Runs git; a non-zero exit fails the test (use runner() to look at failures).
    QString git(const QStringList& args, const QMap<QString, QString>& env = {}) const;
    void write(const QString& relativePath, const QByteArray& content) const;
    QByteArray read(const QString& relativePath) const;
    // Stages everything and commits; returns the new commit's full hash.
    QString commit(const QString& message);
    QString commitFile(const QString& relativePath, const QByteArray& content,
                       const QString& message);
    // Makes `count` commits, each adding one line to its own file; returns their hashes.
    QStringList commitSeries(int count, const QString& prefix = QStringLiteral("Commit"));

    // Base, "First change" and "Second change", each rewriting the one line of shared.txt:
    // reordering or dropping one of the two changes makes the other conflict.
    void commitConflictingPair();

    // Every rebase here waits `seconds` in a pre-rebase hook, so a test can act while one runs.
    void slowDownRebases(int seconds) const;

    QString head() const;
    // Subjects of `range` oldest first (default: the whole history of HEAD).
    QStringList subjects(const QString& range = QStringLiteral("HEAD")) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_clock = 0;
};
