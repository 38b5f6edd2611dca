/*
 * Splits git diff text into files and hunks, gives each hunk and each whole-file change a text id,
 * and builds a patch from a chosen set of those ids. parse reads the text once with LineCursor. It
 * skips everything before a "diff --git " line, then takes that file's header lines (feeding
 * PathFinder) up to the first "@@ " line, then each hunk's body up to the next "@@ " or "diff
 * --git ". Headers and bodies are slices of the input, so a "\r" stays where git wrote it.
 * reassemble expects ids in the form Hunk::id and DiffFile::wholeFileID produce.
 */
#include "HunkParser.h"

#include <QHashFunctions>

#include <algorithm>
#include <iterator>

namespace {

// Walks a text line by line without copying it. Lines are cut at "\n" only: a "\r" before it
// stays in the line, so CRLF content reaches a reassembled patch byte for byte and git apply
// finds exactly the bytes git diff wrote. A text ending in "\n" ends with one empty line.
class LineCursor {
public:
    explicit LineCursor(QStringView text)
        : m_text(text) {
        seek(0);
    }

    // Uses ">" rather than ">=" so that a final empty line at position size() is still visited.
    // For "a\n" (size 2) the cursor yields "a", then "", and only then is at its end.
    bool atEnd() const { return m_begin > m_text.size(); }
    QStringView line() const { return m_text.sliced(m_begin, m_end - m_begin); }
    qsizetype begin() const { return m_begin; }
    qsizetype end() const { return m_end; }
    void next() { seek(m_end + 1); }

private:
    void seek(qsizetype from) {
        m_begin = from;
        // Past the end, m_end is left as it was, and atEnd() reports true.
        if (from > m_text.size())
            return;
        m_end = m_text.indexOf(u'\n', from);
        if (m_end < 0)
            m_end = m_text.size();
    }

    QStringView m_text;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
};

bool isAddedLine(QStringView line) {
    // The "+++" check keeps the "+++ b/…" file header line from counting as an added line.
    return line.startsWith(u'+') && !line.startsWith(u"+++");
}
bool isRemovedLine(QStringView line) {
    return line.startsWith(u'-') && !line.startsWith(u"---");
}

template <typename Predicate> int countLines(const QString& body, Predicate counts) {
    int count = 0;
    for (LineCursor cursor(body); !cursor.atEnd(); cursor.next()) {
        if (counts(cursor.line()))
            ++count;
    }
    return count;
}

// Fed header lines in order, so parse can find the path without collecting the lines first.
class PathFinder {
public:
    // Only the first line of each kind counts. The views point into the caller's text, which must
    // outlive path().
    void see(QStringView line) {
        if (!m_hasNew && line.startsWith(u"+++ b/")) {
            m_new = line.sliced(6);
            m_hasNew = true;
        } else if (!m_hasOld && line.startsWith(u"--- a/")) {
            m_old = line.sliced(6);
            m_hasOld = true;
        } else if (!m_hasDiffLine && line.startsWith(u"diff --git ")) {
            m_diffLine = line;
            m_hasDiffLine = true;
        }
    }

    // The new path wins, then the old one, then the diff line. For a deleted file "+++ /dev/null"
    // does not match "+++ b/", so the "--- a/" path is used.
    QString path() const {
        if (m_hasNew)
            return m_new.toString();
        if (m_hasOld)
            return m_old.toString();
        if (m_hasDiffLine) {
            // "diff --git <a> <b>": <b> is everything after the first space following "--git ".
            const QStringView names = m_diffLine.sliced(11);
            const qsizetype space = names.indexOf(u' ');
            if (space >= 0) {
                const QStringView b = names.sliced(space + 1);
                // "diff --git a/x b/y" gives names "a/x b/y", a space at index 3, b "b/y", and so
                // "y".
                return (b.startsWith(u"b/") ? b.sliced(2) : b).toString();
            }
        }
        return QStringLiteral("(unknown)");
    }

private:
    QStringView m_new, m_old, m_diffLine;
    bool m_hasNew = false, m_hasOld = false, m_hasDiffLine = false;
};

// "a/name" or "\"a/name\"" (and a tab after a name with spaces) with the other side's prefix.
QString otherSide(QStringView name, QChar from, QChar to) {
    QString swapped = name.toString();
    const qsizetype at = swapped.startsWith(u'"') ? 1 : 0;
    // Only a matching "a/" or "b/" prefix is swapped, so "/dev/null" passes through unchanged.
    if (swapped.mid(at, 2) == QString(from) + u'/')
        swapped[at] = to;
    return swapped;
}

// A header that changes the file's lines on one of its paths and nothing else: no rename, no
// mode, so git apply keeps what the index has there. Names are git's own text from the
// "--- " and "+++ " lines, quoting included.
QString linesOnlyHeader(const DiffFile& file, bool onNewPath) {
    QString oldName;
    QString newName;
    for (LineCursor cursor(file.header); !cursor.atEnd(); cursor.next()) {
        if (cursor.line().startsWith(u"--- "))
            oldName = cursor.line().sliced(4).toString();
        else if (cursor.line().startsWith(u"+++ "))
            newName = cursor.line().sliced(4).toString();
    }
    // On the new path both sides name the new file, so hunks of a renamed file apply where it now
    // lives. Otherwise both sides name the old file.
    const QString a = onNewPath ? otherSide(newName, u'b', u'a') : oldName;
    const QString b = onNewPath ? newName : otherSide(oldName, u'a', u'b');
    // git ends a name containing spaces with a tab. The tab is dropped for the "diff --git" line
    // but kept on the "---" and "+++" lines.
    const auto bare = [](const QString& name) {
        return name.endsWith(u'\t') ? name.chopped(1) : name;
    };
    return QStringLiteral("diff --git %1 %2\n--- %3\n+++ %4").arg(bare(a), bare(b), a, b);
}

} // namespace

// Only the "+" and "-" lines go into the id, after the path and "::", so context and line numbers
// can change freely. Two hunks of one file with the same changed lines get the same id.
QString Hunk::id() const {
    QString result;
    // The body's length is an upper bound, since context lines are left out.
    result.reserve(file.size() + 2 + body.size());
    result += file;
    result += u"::";
    bool first = true;
    for (LineCursor cursor(body); !cursor.atEnd(); cursor.next()) {
        const QStringView line = cursor.line();
        if (!isAddedLine(line) && !isRemovedLine(line))
            continue;
        if (!first)
            result += u'\n';
        result += line;
        first = false;
    }
    return result;
}

int Hunk::addedCount() const {
    return countLines(body, isAddedLine);
}

int Hunk::removedCount() const {
    return countLines(body, isRemovedLine);
}

QStringList DiffFile::wholeFileLines() const {
    // These are prefixes, checked with startsWith, and matching lines are kept in header order.
    static const QStringView kinds[] = {u"old mode ",      u"new mode ",    u"deleted file mode ",
                                        u"new file mode ", u"rename from ", u"rename to ",
                                        u"copy from ",     u"copy to ",     u"Binary files "};
    QStringList lines;
    for (LineCursor cursor(header); !cursor.atEnd(); cursor.next()) {
        const QStringView line = cursor.line();
        if (std::any_of(std::begin(kinds), std::end(kinds),
                        [&](QStringView kind) { return line.startsWith(kind); }))
            lines.append(line.toString());
    }
    return lines;
}

QString DiffFile::wholeFileID() const {
    const QStringList lines = wholeFileLines();
    const auto has = [&](QStringView start) {
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const QString& line) { return line.startsWith(start); });
    };
    // A rename or mode change with edits still counts as its own change. A copy with edits does
    // not, because its hunks need the copy. A file with no hunks (pure rename, empty add or
    // delete, unedited copy) always counts.
    const bool ownChange = isBinary || hunks.isEmpty() ||
                           ((has(u"rename from ") || has(u"old mode ")) && !has(u"copy from "));
    // An empty result means the hunks carry the whole change, so changeIDs and reassemble skip it.
    return ownChange ? path + QStringLiteral("::") + lines.join(u'\n') : QString();
}

QSet<QString> ParsedDiff::changeIDs() const {
    QSet<QString> ids;
    for (const DiffFile& file : files) {
        for (const Hunk& hunk : file.hunks)
            ids.insert(hunk.id());
        if (const QString whole = file.wholeFileID(); !whole.isEmpty())
            ids.insert(whole);
    }
    return ids;
}

QList<Hunk> ParsedDiff::allHunks() const {
    // Counts first so that the result list is allocated only once.
    qsizetype total = 0;
    for (const DiffFile& file : files)
        total += file.hunks.size();
    QList<Hunk> result;
    result.reserve(total);
    for (const DiffFile& file : files)
        result += file.hunks;
    return result;
}

namespace HunkParser {

ParsedDiff parse(const QString& text) {
    ParsedDiff result;
    LineCursor cursor(text);
    while (!cursor.atEnd()) {
        if (!cursor.line().startsWith(u"diff --git ")) {
            cursor.next(); // commit header, message or stat
            continue;
        }

        DiffFile file;
        PathFinder pathFinder;
        const qsizetype headerBegin = cursor.begin();
        qsizetype headerEnd = headerBegin;
        // The line that started this file must not end its own header.
        bool first = true;
        while (!cursor.atEnd()) {
            const QStringView line = cursor.line();
            if (line.startsWith(u"@@ ") || (!first && line.startsWith(u"diff --git ")))
                break;
            first = false;
            pathFinder.see(line);
            // The header ends at the end of its last line, without that line's newline.
            headerEnd = cursor.end();
            cursor.next();
            // The "Binary files" line is already consumed and kept in the header; no hunks follow
            // it.
            if (line.startsWith(u"Binary files ")) {
                file.isBinary = true;
                break;
            }
        }
        file.header = text.sliced(headerBegin, headerEnd - headerBegin);
        file.path = pathFinder.path();

        while (!cursor.atEnd() && cursor.line().startsWith(u"@@ ")) {
            Hunk hunk;
            hunk.file = file.path;
            hunk.header = cursor.line().toString();
            cursor.next();
            const qsizetype bodyBegin = cursor.begin();
            // Stays -1 when a "@@ " line is followed directly by another header or by the end of
            // the text, leaving the body empty.
            qsizetype bodyEnd = -1;
            while (!cursor.atEnd()) {
                const QStringView line = cursor.line();
                // The last hunk of the text takes the empty line after the final "\n", so its body
                // ends with "\n". reassemble chops that.
                if (line.startsWith(u"@@ ") || line.startsWith(u"diff --git "))
                    break;
                bodyEnd = cursor.end();
                cursor.next();
            }
            if (bodyEnd >= 0)
                hunk.body = text.sliced(bodyBegin, bodyEnd - bodyBegin);
            file.hunks.append(std::move(hunk));
        }
        result.files.append(std::move(file));
    }
    return result;
}

QString extractPath(const QStringList& headerLines) {
    PathFinder pathFinder;
    for (const QString& line : headerLines)
        pathFinder.see(line);
    return pathFinder.path();
}

QString reassemble(const ParsedDiff& diff, const QSet<QString>& includingHunks) {
    QString result;
    bool first = true;
    // Puts "\n" between pieces, since headers and bodies are stored without their last newline.
    const auto append = [&](const QString& piece) {
        if (!first)
            result += u'\n';
        result += piece;
        first = false;
    };
    for (const DiffFile& file : diff.files) {
        bool headerWritten = false;
        const QString whole = file.wholeFileID();
        for (const Hunk& hunk : file.hunks) {
            // A file with no chosen hunk writes nothing, even if its whole-file id is chosen.
            if (!includingHunks.contains(hunk.id()))
                continue;
            if (!headerWritten) {
                // When a whole-file change exists, the header is rewritten to touch lines only. It
                // uses the new path if that change is also chosen, else the old path.
                append(whole.isEmpty() ? file.header
                                       : linesOnlyHeader(file, includingHunks.contains(whole)));
                headerWritten = true;
            }
            append(hunk.header);
            // The last hunk of a diff keeps the text's final newline as an empty last line;
            // git apply --recount would read it as one more line of context and fail.
            append(hunk.body.endsWith(u'\n') ? hunk.body.chopped(1) : hunk.body);
        }
    }
    // With nothing chosen, the result is just "\n".
    result += u'\n';
    return result;
}

} // namespace HunkParser

size_t qHash(const Hunk& hunk, size_t seed) {
    return qHashMulti(seed, hunk.file, hunk.header, hunk.body);
}

size_t qHash(const DiffFile& file, size_t seed) {
    return qHashMulti(seed, file.path, file.header, file.hunks, file.isBinary);
}
