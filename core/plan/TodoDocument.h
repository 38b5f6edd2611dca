#pragma once

#include "Verb.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// git's rebase todo list as a whole file. The commit lines (pick, reword, edit, squash,
// fixup, drop, abbreviated or not) can be reordered and given new verbs; every other line
// (exec, break, label, reset, merge, update-ref, comments, blank lines) stays where it is,
// byte for byte. Works on bytes because a subject git copied from a commit need not be UTF-8.
class TodoDocument {
public:
    // One commit line. `line` (its index in the file) is its identity: the same commit may be
    // named twice.
    struct Commit {
        int line = -1;
        Verb verb = Verb::Pick;
        QString hash;    // as written, usually abbreviated
        QString subject; // the rest of the line, decoded leniently for display

        bool operator==(const Commit&) const = default;
    };

    static TodoDocument parse(const QByteArray& text);
    // The commit a line names, or none for every other line. `fixup -C`/`-c` count as fixup.
    static std::optional<Commit> parseLine(const QByteArray& line);
    // A verb as git's todo writes it: the word or its one-letter abbreviation.
    static std::optional<Verb> verb(const QByteArray& word);

    const QList<Commit>& commits() const { return m_commits; }
    // git's "Rebase a..b onto c" comment without the "# ", or empty.
    QString summary() const;

    // The file with its commit lines refilled, slot by slot, with `order`: every commit of this
    // document once, rearranged, with any verbs. A commit whose verb did not change keeps its
    // line exactly as git wrote it; a changed one is written "<verb> <hash> <rest of line>".
    // None when `order` leaves out, repeats or invents a commit: writing it would lose one.
    std::optional<QByteArray> serialised(const QList<Commit>& order) const;

private:
    QList<QByteArray> m_lines;
    QList<Commit> m_commits;
    bool m_finalNewline = true;
};
