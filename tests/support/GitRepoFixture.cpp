/*
 * Creates a throw-away git repository in a temporary folder and offers helpers that run git, write
 * and read files, and make commits. git() treats a non-zero exit as fatal, while runner() is there
 * for looking at failures. The commit helpers build on one another down to commit(), which stages
 * everything and advances the m_clock counter, so commit timestamps follow the order of calls. The
 * destructor aborts any rebase left in progress before the folder is deleted.
 */
#include "GitRepoFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// The template's XXXXXX becomes a unique suffix. The canonical path keeps a single spelling of the
// folder even when the temporary folder is reached through a symlink.
GitRepoFixture::GitRepoFixture()
    : m_dir(QDir::tempPath() + QStringLiteral("/repo-XXXXXX")) {
    m_path = QDir(m_dir.path()).canonicalPath();
    git({QStringLiteral("init"), QStringLiteral("-q")});
}

// The body runs before m_dir's destructor deletes the folder. It uses runner() rather than git()
// so that a failing git here cannot abort the run.
GitRepoFixture::~GitRepoFixture() {
    // Never leave a rebase behind, whatever the test did.
    const GitRunner git = runner();
    const QString gitDir =
        git.runImpl({QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")})
            .standardOutput.trimmed();
    if (QFileInfo::exists(gitDir + QStringLiteral("/rebase-merge")) ||
        QFileInfo::exists(gitDir + QStringLiteral("/rebase-apply")))
        git.runImpl({QStringLiteral("rebase"), QStringLiteral("--abort")});
}

QString GitRepoFixture::git(const QStringList& args, const QMap<QString, QString>& env) const {
    // An empty input gives git a closed pipe, so it reads end of input at once instead of this
    // process's standard input.
    const GitRunner::Result result = runner().runImpl(args, env, QString());
    if (result.exitCode != 0)
        qFatal("git %s failed (%d): %s", qPrintable(args.join(u' ')), result.exitCode,
               qPrintable(result.standardError));
    return result.standardOutput;
}

void GitRepoFixture::write(const QString& relativePath, const QByteArray& content) const {
    const QString filePath = m_path + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(filePath).path());
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(filePath));
}

QByteArray GitRepoFixture::read(const QString& relativePath) const {
    QFile file(m_path + QLatin1Char('/') + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString GitRepoFixture::commit(const QString& message) {
    git({QStringLiteral("add"), QStringLiteral("-A")});
    // One minute apart from 2026-01-01 00:00 UTC, so order and dates are reproducible.
    const QString date = QStringLiteral("@%1 +0000").arg(1767225600 + 60 * m_clock++);
    // The timestamp is the base plus 60 seconds per earlier commit of this fixture: m_clock 0
    // gives the base itself, and the third commit gets the base plus 120 seconds. --allow-empty
    // lets a commit succeed when nothing was staged, for example when the same content is written
    // again.
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
         QStringLiteral("-m"), message},
        {{QStringLiteral("GIT_AUTHOR_DATE"), date}, {QStringLiteral("GIT_COMMITTER_DATE"), date}});
    return head();
}

QString GitRepoFixture::commitFile(const QString& relativePath, const QByteArray& content,
                                   const QString& message) {
    write(relativePath, content);
    return commit(message);
}

QStringList GitRepoFixture::commitSeries(int count, const QString& prefix) {
    QStringList hashes;
    // Counting starts at 1, so count 2 makes file1.txt holding "Commit 1" and then file2.txt
    // holding "Commit 2". A count below 1 makes no commits and returns an empty list.
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1 %2").arg(prefix).arg(i);
        hashes.append(commitFile(QStringLiteral("file%1.txt").arg(i), name.toUtf8() + '\n', name));
    }
    return hashes;
}

void GitRepoFixture::commitConflictingPair() {
    commitFile(QStringLiteral("shared.txt"), "base\n", QStringLiteral("Base"));
    commitFile(QStringLiteral("shared.txt"), "first\n", QStringLiteral("First change"));
    commitFile(QStringLiteral("shared.txt"), "second\n", QStringLiteral("Second change"));
}

QString GitRepoFixture::head() const {
    return git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
}

QStringList GitRepoFixture::subjects(const QString& range) const {
    const QString out = git(
        {QStringLiteral("log"), QStringLiteral("--reverse"), QStringLiteral("--format=%s"), range});
    // SkipEmptyParts drops the empty piece after the final newline, along with any empty subject.
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void GitRepoFixture::slowDownRebases(int seconds) const {
    const QString hook = QStringLiteral(".git/hooks/pre-rebase");
    write(hook, QByteArrayLiteral("#!/bin/sh\nsleep ") + QByteArray::number(seconds) + '\n');
    QFile::setPermissions(m_path + QLatin1Char('/') + hook,
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}
