#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A commit object exactly as git's own commit machinery writes it for a rebase, built here so
// the in-memory Apply can write it with `hash-object` instead of a process per commit.
struct CommitObject {
    QString tree;
    QStringList parents;
    QByteArray author;    // "Name <email> epoch zone", as it stands in the object
    QByteArray committer; // the same, for whoever rewrites
    QByteArray encoding;  // i18n.commitEncoding as configured; "" for UTF-8
    QByteArray message;   // in that encoding

    // The object's bytes. With a UTF-8 encoding, bytes that are not UTF-8 are read as Latin-1,
    // as git does (it warns "commit message did not conform to UTF-8").
    QByteArray bytes() const;
    // The message as bytes() writes it.
    QByteArray storedMessage() const;

    // An author as `git commit` takes it from GIT_AUTHOR_NAME/EMAIL/DATE: name and email lose
    // git's "crud" (spaces, dots, commas, quotes ... at either end; '<', '>' and newlines
    // anywhere). A rebase commits this way for rewords and edited squash messages.
    static QByteArray normalisedAuthor(const QByteArray& author);
    // git's name for UTF-8, in any spelling.
    static bool isUtf8(const QByteArray& encoding);
};
