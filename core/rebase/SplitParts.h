#pragma once

#include "CommitEncoding.h"
#include "EditPlan.h"
#include "GitRunner.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// A split rebuilds one commit as a commit per bucket over the commit's parent, then one for
// whatever no bucket took, and must add up to the commit exactly. git's path (at the rebase's
// edit stop) and the in-memory path make the same parts here; they differ only in how a part
// the index holds becomes a commit.
namespace SplitParts {
// Runs git at the working tree's top level (git apply ignores paths outside the folder it runs
// in), with the index the parts are staged in. Empty input is no input.
using Run = std::function<GitRunner::RawResult(const QStringList& args, const QByteArray& input)>;

// What a split keeps of the commit it rebuilds.
struct Source {
    QString commit; // full hash
    QString tree;
    QString authorName;
    QString authorEmail;
    QString authorDate; // "epoch zone"
    QString body;       // without the subject and the final newlines

    // The author as `git commit` takes it from the environment.
    QMap<QString, QString> authorEnvironment() const;
};

// Throws EngineError when git cannot read the commit.
Source read(const Run& run, const QString& commit);

struct Part {
    QString label;         // "Bucket 2 (Subject)", for errors
    QByteArray message;    // exactly the bytes to commit
    bool leftover = false; // the index was read whole from the source's tree
};
// Commits what the index holds as `part`; returns a name `git diff` reads for what it made (a
// commit or a tree). Throws EngineError when it cannot.
using Commit = std::function<QString(const Part& part)>;

// The subjects of the buckets' parts, as they are committed.
QStringList subjects(const EditPlan& plan);

// Makes the parts over `from`, which the index holds on entry, and checks that they add up to
// the source. Messages are written in `encoding`, as git stores the bytes it is handed.
// Returns the log; `madeSubjects` gets the subject of every part made. Throws EngineError when
// a bucket does not apply, a message cannot be written or the parts do not add up.
QString make(const Run& run, const Source& source, const QString& from, const EditPlan& plan,
             const QString& originalSubject, const CommitEncoding& encoding, const Commit& commit,
             QStringList* madeSubjects);
} // namespace SplitParts
