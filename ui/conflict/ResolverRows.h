#pragma once

#include "ConflictDocument.h"
#include "ResolverLines.h"

#include <QString>

// The rows of the resolver's list, built from the document and the user's choices. Pure, so
// the first build runs on the worker that reads the file.
namespace ResolverRows {
struct Labels {
    QString commit; // "This commit · abc1234 Subject"
    QString branch;
    QString base; // empty for a file without a common version
};

// What one region shows: its sides while open, the result once chosen, or an editor.
struct RegionState {
    RegionChoice choice;
    bool editing = false;
    RegionEdit edit; // while editing: the text it started from
};

QList<ResolverLines::Row> region(const ConflictChunk& chunk, int index, int count,
                                 const RegionState& state, const Labels& labels, bool latin1);
// Every row of the document with every region open.
QList<ResolverLines::Row> document(const ConflictDocument& document, const Labels& labels,
                                   bool latin1);
// A line for the eye: without its terminator, odd bytes shown as U+FFFD.
QString displayLine(const QByteArray& line, bool latin1);
} // namespace ResolverRows
