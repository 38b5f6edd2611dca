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

    // `comment` starts git's comment lines (core.commentChar); they may begin with a verb
    // letter, so they are set apart before any line is read as a command.
    static TodoDocument parse(const QByteArray& text, const QByteArray& comment = "#");
    // The commit a line names, or none for every other line. `fixup -C`/`-c` count as fixup.
    static std::optional<Commit> parseLine(const QByteArray& line, const QByteArray& comment = "#");
    // A verb as git's todo writes it: the word or its one-letter abbreviation.
    static std::optional<Verb> verb(const QByteArray& word);
    // What git reads as the start of a todo comment, from the values of core.commentChar (and
    // the later core.commentString) in the order git reads its configuration: the last
    // value wins, and "auto" keeps what came before, as git's todo parser does.
    static QByteArray commentFromConfig(const QList<QByteArray>& values);

    const QList<Commit>& commits() const { return m_commits; }
    // git's "Rebase a..b onto c" comment without its comment mark, or empty.
    QString summary() const;

    // The file with its commit lines refilled, slot by slot, with `order`: every commit of this
    // document once, rearranged, with any verbs. A commit whose verb did not change keeps its
    // line exactly as git wrote it; a changed one is written "<verb> <hash> <rest of line>".
    // None when `order` leaves out, repeats or invents a commit: writing it would lose one.
    std::optional<QByteArray> serialised(const QList<Commit>& order) const;

private:
    QList<QByteArray> m_lines;
    QList<Commit> m_commits;
    QList<qsizetype> m_hashStarts; // of each commit line, where "<hash> <rest>" begins
    QByteArray m_comment = "#";
    bool m_finalNewline = true;
};
