/*
 * Captures through git what a rebase leaves in a repository and compares two such captures. take()
 * lists the commits above the base, oldest first, and reads them raw in one batch. It then records
 * the refs (backup refs renumbered, journal refs left out), the newest reflog subject of HEAD and
 * each branch, HEAD, ORIG_HEAD and the branch HEAD names, the staged index, and every file outside
 * .git with its executable bit. differencesTo() pairs commits by position and returns one sorted
 * line per difference.
 */
#include "RepositorySnapshot.h"

#include "GitRepoFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
// Any nonzero exit aborts the whole test run; `input` goes to git's standard input.
QByteArray gitBytes(const GitRepoFixture& repo, const QStringList& args,
                    const std::optional<QByteArray>& input = std::nullopt) {
    const GitRunner::RawResult result = repo.runner().runRaw(args, {}, input);
    if (result.exitCode != 0)
        qFatal("git %s failed: %s", qPrintable(args.join(u' ')), result.standardError.data());
    return result.standardOutput;
}

RepositorySnapshot::StoredCommit parsed(const QString& hash, const QByteArray& object) {
    RepositorySnapshot::StoredCommit commit;
    commit.hash = hash;
    const qsizetype end = object.indexOf("\n\n");
    commit.message = object.mid(end + 2);
    // Header lines end at the first blank line; gpgsig continuation lines begin with a space, so
    // their key is empty and matches nothing.
    for (const QByteArray& line : object.left(end).split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        if (key == "tree")
            commit.tree = value;
        else if (key == "parent")
            commit.parents.append(value);
        else if (key == "author")
            commit.author = value;
        else if (key == "committer")
            commit.committer = value.left(value.lastIndexOf('>') + 1);
        else if (key == "encoding")
            commit.encoding = value;
        else if (key == "gpgsig" || key == "gpgsig-sha256")
            commit.isSigned = true;
    }
    return commit;
}

QString shown(const QByteArray& bytes) {
    // Bytes outside ASCII letters, digits, "-._~" and the listed characters become %XX, so
    // encodings show: é stored as UTF-8 reads %C3%A9.
    return QString::fromLatin1(bytes.toPercentEncoding(" <>@+:#\n", {}).replace("%0A", "\\n"));
}

template <typename Value> QString either(const char* what, const Value& mine, const Value& theirs) {
    // Gives, for example, "tree: <mine> ≠ <theirs>".
    return QStringLiteral("%1: %2 ≠ %3").arg(QLatin1String(what), mine, theirs);
}
} // namespace

RepositorySnapshot RepositorySnapshot::take(const GitRepoFixture& repo, const QString& base) {
    RepositorySnapshot snapshot;
    // Commits reachable from HEAD but not from base, oldest first.
    const QByteArray list = gitBytes(repo, {QStringLiteral("rev-list"), QStringLiteral("--reverse"),
                                            base + QStringLiteral("..HEAD")});
    const QByteArray batch =
        gitBytes(repo, {QStringLiteral("cat-file"), QStringLiteral("--batch")}, list);
    // "<hash> commit <size>\n<object>\n", one after the other.
    for (qsizetype at = 0; at < batch.size();) {
        const qsizetype lineEnd = batch.indexOf('\n', at);
        const QList<QByteArray> header = batch.mid(at, lineEnd - at).split(' ');
        // The header is "<hash> commit <size>"; the size says where this object ends.
        const qsizetype size = header.value(2).toLongLong();
        snapshot.commits.append(
            parsed(QString::fromLatin1(header.value(0)), batch.mid(lineEnd + 1, size)));
        // Skips the object and its trailing newline: a header ending at 40 with size 200 puts the
        // next header at 242.
        at = lineEnd + 1 + size + 1;
    }

    const QByteArray refs = gitBytes(repo, {QStringLiteral("for-each-ref"),
                                            QStringLiteral("--format=%(refname) %(objectname)")});
    // Backup refs are renamed "backup 1", "backup 2" in for-each-ref's order, so only the commits
    // they hold are compared.
    int backups = 0;
    // The output ends with a newline, so its last piece is empty and is skipped below.
    for (const QByteArray& line : refs.split('\n')) {
        const QString ref = QString::fromUtf8(line.left(line.indexOf(' ')));
        const QString object = QString::fromLatin1(line.mid(line.indexOf(' ') + 1));
        // Backups and their journal are named by the time of the run: only what a backup
        // holds can compare.
        if (line.isEmpty() || ref.startsWith(QLatin1String("refs/tavrick-journal/")))
            continue;
        if (ref.startsWith(QLatin1String("refs/tavrick-backup/")))
            snapshot.refs.insert(QStringLiteral("backup %1").arg(++backups), object);
        else
            snapshot.refs.insert(ref, object);
    }
    // The newest reflog entry of HEAD and of every branch: git's words for the rewrite.
    QStringList logged{QStringLiteral("HEAD")};
    // HEAD plus every local branch found above.
    for (auto it = snapshot.refs.cbegin(); it != snapshot.refs.cend(); ++it)
        if (it.key().startsWith(QLatin1String("refs/heads/")))
            logged.append(it.key());
    // %gs is the reflog subject of each ref's newest entry.
    for (const QString& ref : logged)
        snapshot.refs.insert(
            QStringLiteral("reflog of ") + ref,
            repo.runner()
                .runImpl({QStringLiteral("log"), QStringLiteral("-g"), QStringLiteral("-1"),
                          QStringLiteral("--format=%gs"), ref})
                .standardOutput.trimmed());
    // -q --verify prints nothing for a name that does not resolve, so a missing ORIG_HEAD is
    // stored as empty text.
    for (const QString& name : {QStringLiteral("HEAD"), QStringLiteral("ORIG_HEAD")})
        snapshot.refs.insert(name, repo.runner()
                                       .runImpl({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                                 QStringLiteral("--verify"), name})
                                       .standardOutput.trimmed());
    // Empty when HEAD is detached, since -q suppresses the error.
    snapshot.refs.insert(
        QStringLiteral("HEAD is"),
        repo.runner()
            .runImpl({QStringLiteral("symbolic-ref"), QStringLiteral("-q"), QStringLiteral("HEAD")})
            .standardOutput.trimmed());

    // The whole staged listing, NUL-separated, is kept as one value and compared as a block.
    snapshot.index = gitBytes(
        repo, {QStringLiteral("ls-files"), QStringLiteral("--stage"), QStringLiteral("-z")});
    const QDir top(repo.path());
    // Hidden files count and directories do not, so an empty directory leaves no trace.
    QDirIterator files(repo.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = top.relativeFilePath(files.next());
        if (path.startsWith(QLatin1String(".git/")))
            continue;
        QFile file(files.filePath());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        const bool executable = QFileInfo(file).isExecutable();
        // For example, an executable run.sh is stored as "x " followed by its bytes.
        snapshot.files.insert(path, (executable ? "x " : "- ") + file.readAll());
    }
    return snapshot;
}

QStringList RepositorySnapshot::differencesTo(const RepositorySnapshot& other, bool hashes) const {
    QStringList found;
    // A count mismatch is reported, and the shared prefix of commits is still compared pair by
    // pair.
    if (commits.size() != other.commits.size())
        found.append(either("commits", QString::number(commits.size()),
                            QString::number(other.commits.size())));
    for (qsizetype i = 0; i < qMin(commits.size(), other.commits.size()); ++i) {
        const StoredCommit& mine = commits[i];
        const StoredCommit& theirs = other.commits[i];
        // Records lines such as "commit 2 author: … ≠ …", with commits numbered from 1.
        const auto field = [&](const char* what, const QByteArray& a, const QByteArray& b) {
            if (a != b)
                found.append(QStringLiteral("commit %1 ").arg(i + 1) +
                             either(what, shown(a), shown(b)));
        };
        field("tree", mine.tree, theirs.tree);
        field("parents", mine.parents.join(' '), theirs.parents.join(' '));
        field("author", mine.author, theirs.author);
        field("committer", mine.committer, theirs.committer);
        field("encoding", mine.encoding, theirs.encoding);
        field("message", mine.message, theirs.message);
        // Only whether a signature exists is compared, not its bytes.
        field("signed", mine.isSigned ? "yes" : "no", theirs.isSigned ? "yes" : "no");
        if (hashes)
            field("hash", mine.hash.toLatin1(), theirs.hash.toLatin1());
    }
    // The union of names from both sides, deduplicated through a set; a ref missing on one side
    // reads as empty text.
    const QStringList refNames = QStringList(refs.keys()) + other.refs.keys();
    for (const QString& ref : QSet<QString>(refNames.cbegin(), refNames.cend()))
        if (refs.value(ref) != other.refs.value(ref))
            found.append(either(qPrintable(ref), refs.value(ref), other.refs.value(ref)));
    if (index != other.index)
        found.append(either("index", shown(index), shown(other.index)));
    const QStringList paths = QStringList(files.keys()) + other.files.keys();
    for (const QString& path : QSet<QString>(paths.cbegin(), paths.cend()))
        if (files.value(path) != other.files.value(path))
            found.append(QStringLiteral("working tree ") +
                         either(qPrintable(path), shown(files.value(path).left(80)),
                                shown(other.files.value(path).left(80))));
    // Sorting gives a stable order, since a set's iteration order can vary.
    found.sort();
    return found;
}
