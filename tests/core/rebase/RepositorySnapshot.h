#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class GitRepoFixture;

// What applying a plan leaves behind, for comparing two repositories that started alike: the
// commits above the base as stored, the refs, the index and the working tree's files.
struct RepositorySnapshot {
    struct StoredCommit {
        QString hash;
        QByteArray tree;
        QByteArrayList parents;
        QByteArray author;    // name, email, date and zone
        QByteArray committer; // name and email: the date is the moment of the run
        QByteArray encoding;  // "" without the header
        bool isSigned = false;
        QByteArray message;

        bool operator==(const StoredCommit&) const = default;
    };

    QList<StoredCommit> commits; // oldest first
    // Every ref but Tavrick's backups, HEAD and ORIG_HEAD; the newest reflog entries.
    QMap<QString, QString> refs;
    QByteArray index;                // `ls-files --stage`
    QMap<QString, QByteArray> files; // by path: "x " or "- " for the mode, then the bytes

    static RepositorySnapshot take(const GitRepoFixture& repo, const QString& base);

    // Where `other` differs, in words; with `hashes` the commits' names count too (only when
    // both were made with the same committer date and neither is signed).
    QStringList differencesTo(const RepositorySnapshot& other, bool hashes) const;
};
