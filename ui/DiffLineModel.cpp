/*
 * Holds a diff as one string plus the start offset of each line, and hands rows to a list view by
 * slicing that string on demand. setText rebuilds the offsets in one pass, measuring each line's
 * display columns (tab stops and double-width characters) to remember the widest row. data, line
 * and widestLine all read the offsets, and the count, gutter and widest-line properties are
 * compared before and after each reset so each change is signalled only when its value moves.
 */
#include "DiffLineModel.h"

#include <algorithm>

namespace {
// East Asian wide characters and emoji take two columns, in a terminal and, near enough, in
// the fallback fonts a monospaced font borrows them from.
bool isWide(char32_t c) {
    // Code points below 0x1100 never match, which columnsOf relies on for its fast path.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Always moves forward by at least one column: column 5 goes to 8, and a tab already at column 8
// goes to 16.
qsizetype nextTabStop(qsizetype column) {
    return (column / DiffLineModel::tabStop + 1) * DiffLineModel::tabStop;
}
} // namespace

DiffLineModel::DiffLineModel(QObject* parent)
    : QAbstractListModel(parent) {}

int DiffLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lineCount();
}

QVariant DiffLineModel::data(const QModelIndex& index, int role) const {
    // Anything out of range, or any child index, yields an empty variant rather than a slice.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case LineTextRole:
        return line(index.row()).toString();
    case LineNumberRole:
        return index.row() + 1;
    case LineKindRole:
        return kindOf(line(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> DiffLineModel::roleNames() const {
    return {{LineTextRole, "lineText"}, {LineNumberRole, "lineNumber"}, {LineKindRole, "lineKind"}};
}

void DiffLineModel::setText(const QString& text) {
    if (text == m_text)
        return;
    // These are read before the reset so the signals below fire only for values that actually
    // changed.
    const int oldCount = lineCount();
    const int oldGutter = gutterWidth();
    const QString oldWidest = widestLine();

    beginResetModel();
    m_text = text;
    m_starts.clear();
    m_widestRow = -1;
    // Empty text leaves no lines and m_widestRow at -1. Otherwise a trailing newline yields a
    // final empty line: "a\nb\n" gives starts 0, 2 and 4, which is three rows.
    if (!m_text.isEmpty()) {
        const QStringView whole(m_text);
        qsizetype widestColumns = -1;
        qsizetype start = 0;
        while (true) {
            const qsizetype end = whole.indexOf(QLatin1Char('\n'), start);
            const QStringView current = whole.sliced(start, (end < 0 ? whole.size() : end) - start);
            const qsizetype columns = columnsOf(current);
            // A strict comparison, so on a tie the earliest row stays the widest.
            if (columns > widestColumns) {
                widestColumns = columns;
                m_widestRow = static_cast<int>(m_starts.size());
            }
            m_starts.append(start);
            if (end < 0)
                break;
            start = end + 1;
        }
    }
    endResetModel();

    // This fires unconditionally, because the early return above already ruled out equal text.
    emit textChanged();
    if (lineCount() != oldCount)
        emit lineCountChanged();
    if (gutterWidth() != oldGutter)
        emit gutterWidthChanged();
    if (widestLine() != oldWidest)
        emit widestLineChanged();
}

// Replaces each tab with spaces up to the next stop. For example, "ab\tc" becomes "ab", then 6
// spaces (column 2 up to stop 8), then "c".
QString DiffLineModel::widestLine() const {
    if (m_widestRow < 0)
        return {};
    const QList<QStringView> pieces = line(m_widestRow).split(u'\t');
    QString expanded = pieces.first().toString();
    qsizetype column = columnsOf(pieces.first());
    for (const QStringView piece : pieces.sliced(1)) {
        const qsizetype stop = nextTabStop(column);
        expanded.append(QString(stop - column, QLatin1Char(' '))).append(piece);
        column = stop + columnsOf(piece);
    }
    return expanded;
}

QStringView DiffLineModel::line(int row) const {
    if (row < 0 || row >= lineCount())
        return {};
    const qsizetype start = m_starts[row];
    // A row ends one character before the next row's start, dropping its '\n'. The last row runs
    // to the end of the text.
    const qsizetype end = row + 1 < lineCount() ? m_starts[row + 1] - 1 : m_text.size();
    return QStringView(m_text).sliced(start, end - start);
}

DiffLineModel::LineKind DiffLineModel::kindOf(QStringView line) {
    // The three-character prefixes are tested first, so "+++" and "---" file headers are not
    // classed as added or removed lines.
    if (line.startsWith(u"+++") || line.startsWith(u"---"))
        return Header;
    if (line.startsWith(u'+'))
        return Added;
    if (line.startsWith(u'-'))
        return Removed;
    if (line.startsWith(u'@'))
        return Hunk;
    return Plain;
}

// Example: 12345 lines give 5 digits, so 5*8+4 = 44. Any count under 100 uses the 2-digit minimum,
// 2*8+4 = 20.
int DiffLineModel::gutterWidthFor(int lineCount) {
    int digits = 1;
    for (int n = lineCount; n >= 10; n /= 10)
        ++digits;
    return std::max(digits, 2) * 8 + 4;
}

qsizetype DiffLineModel::columnsOf(QStringView line) {
    // Every line of the diff goes through here: keep the common character cheap.
    qsizetype columns = 0;
    const char16_t* end = line.utf16() + line.size();
    for (const char16_t* p = line.utf16(); p != end;) {
        char32_t code = *p++;
        // Most characters fall here and count one column without any range lookup.
        if (code < 0x1100 && code != u'\t') {
            ++columns;
        } else if (code == u'\t') {
            columns = nextTabStop(columns);
        } else {
            // A valid surrogate pair is combined into one code point. A lone surrogate is measured
            // by itself and counts one column.
            if (QChar::isHighSurrogate(code) && p != end && QChar::isLowSurrogate(*p))
                code = QChar::surrogateToUcs4(char16_t(code), *p++);
            columns += isWide(code) ? 2 : 1;
        }
    }
    return columns;
}
