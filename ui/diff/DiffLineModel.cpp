/*
 * Shows diff text as list rows, one per screen row. setText splits the text into lines by offset
 * and measures each line's columns, and layOutRows then picks which lines wrap. Lines within the
 * limit keep one row each. Wider lines get break offsets in m_breaks, and once any line breaks,
 * m_firstRows maps each line to its first row and ends with the total. rowOfLine, lineOfRow and
 * rowText convert between lines and rows, and the rows stay views into the stored text until shown
 * copies them.
 */
#include "DiffLineModel.h"

#include <algorithm>
#include <climits>

namespace {
// East Asian wide characters and emoji take two columns, in a terminal and, near enough, in
// the fallback fonts a monospaced font borrows them from.
bool isWide(char32_t c) {
    // 0x303F is cut out of its surrounding range and counts as one column.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Always moves at least one column: a column already on a stop goes to the next stop, so with a
// stop every 4, columns 4 and 5 both give 8.
qsizetype nextTabStop(qsizetype column) {
    return (column / DiffLineModel::tabStop + 1) * DiffLineModel::tabStop;
}
} // namespace

DiffLineModel::DiffLineModel(QObject* parent)
    : QAbstractListModel(parent) {}

int DiffLineModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // With no wrapped line, rows equal lines; otherwise the last entry of m_firstRows is the total
    // number of rows.
    return m_firstRows.isEmpty() ? lineCount() : m_firstRows.last();
}

QVariant DiffLineModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case LineTextRole:
        return shown(rowText(row));
    case LineNumberRole: {
        const int number = lineOfRow(row);
        // Continuation rows of a wrapped line give 0, so only a line's first row carries its
        // 1-based number.
        return rowOfLine(number) == row ? number + 1 : 0;
    }
    case LineKindRole:
        return kindOf(line(lineOfRow(row)));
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
    // The old values are taken before the reset, so afterwards only the signals whose value really
    // changed are emitted.
    const int oldCount = lineCount();
    const int oldGutter = gutterWidth();
    const QString oldWidest = widestLine();

    beginResetModel();
    m_text = text;
    m_starts.clear();
    m_ends.clear();
    m_columns.clear();
    m_widestLine = -1;
    // Empty text has zero lines, and a trailing "\n" adds a final empty line: "a\nb\n" gives the
    // lines "a", "b" and "".
    if (!m_text.isEmpty()) {
        const QStringView whole(m_text);
        qsizetype widestColumns = -1;
        qsizetype start = 0;
        while (true) {
            const qsizetype next = whole.indexOf(QLatin1Char('\n'), start);
            qsizetype end = next < 0 ? whole.size() : next;
            // A CRLF file keeps its bytes for patches; on screen "\r" is part of the break.
            if (next >= 0 && end > start && whole[end - 1] == u'\r')
                --end;
            const qsizetype columns = columnsOf(whole.sliced(start, end - start));
            // The strict comparison keeps the first of several equally wide lines.
            if (columns > widestColumns) {
                widestColumns = columns;
                m_widestLine = static_cast<int>(m_starts.size());
            }
            m_starts.append(start);
            m_ends.append(end);
            m_columns.append(static_cast<int>(std::min<qsizetype>(columns, INT_MAX)));
            if (next < 0)
                break;
            start = next + 1;
        }
    }
    layOutRows();
    endResetModel();

    emit textChanged();
    if (lineCount() != oldCount)
        emit lineCountChanged();
    if (gutterWidth() != oldGutter)
        emit gutterWidthChanged();
    if (widestLine() != oldWidest)
        emit widestLineChanged();
}

void DiffLineModel::setWrapColumns(int columns) {
    // A negative width is clamped to 0, and 0 means no wrapping.
    columns = std::max(columns, 0);
    if (columns == m_wrapColumns)
        return;
    beginResetModel();
    m_wrapColumns = columns;
    layOutRows();
    endResetModel();
    emit wrapColumnsChanged();
}

void DiffLineModel::layOutRows() {
    m_firstRows.clear();
    m_breaks.clear();
    const bool wrapping = m_wrapColumns > 0;
    // Even with wrapping off, lines longer than longestRow are broken at that width, hard rather
    // than at spaces.
    const int limit = wrapping ? std::min(m_wrapColumns, longestRow) : longestRow;
    // Only lines wider than a row are looked at twice; most diffs have none or few.
    for (int i = 0; i < lineCount(); ++i) {
        if (m_columns[i] > limit)
            m_breaks.insert(i, rowBreaks(line(i), limit, wrapping));
    }
    // When nothing breaks, m_firstRows stays empty and every row is its own line.
    if (m_breaks.isEmpty())
        return;
    m_firstRows.reserve(lineCount() + 1);
    int row = 0;
    for (int i = 0; i < lineCount(); ++i) {
        m_firstRows.append(row);
        const auto found = m_breaks.constFind(i);
        // Lines of 1, 3 and 1 rows give m_firstRows 0, 1, 4, 5.
        row += 1 + (found == m_breaks.cend() ? 0 : static_cast<int>(found->size()));
    }
    m_firstRows.append(row);
}

int DiffLineModel::rowOfLine(int line) const {
    if (line < 0 || line >= lineCount())
        return -1;
    return m_firstRows.isEmpty() ? line : m_firstRows[line];
}

int DiffLineModel::lineOfRow(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    if (m_firstRows.isEmpty())
        return row;
    return static_cast<int>(std::upper_bound(m_firstRows.cbegin(), m_firstRows.cend(), row) -
                            m_firstRows.cbegin()) -
           1;
}

QStringView DiffLineModel::rowText(int row) const {
    const int number = lineOfRow(row);
    const QStringView whole = line(number);
    const auto found = m_breaks.constFind(number);
    if (found == m_breaks.cend())
        return whole;
    // Piece k runs from break k-1 (or 0) to break k (or the end), so with breaks {10, 20}, piece 1
    // is [10, 20) and piece 2 is [20, end).
    const qsizetype piece = row - rowOfLine(number);
    const qsizetype start = piece == 0 ? 0 : found->at(piece - 1);
    const qsizetype end = piece < found->size() ? found->at(piece) : whole.size();
    return whole.sliced(start, end - start);
}

QString DiffLineModel::widestLine() const {
    if (m_widestLine < 0)
        return {};
    QStringView widest = line(m_widestLine);
    if (m_columns[m_widestLine] > longestRow) {
        // The first row ends within these code units: a character takes at least a column
        // and at most two of them.
        const QStringView head =
            widest.first(std::min<qsizetype>(widest.size(), 2 * longestRow + 2));
        widest = widest.first(rowBreaks(head, longestRow, false).first());
    }
    // Tabs become spaces up to their stops, so the text returned spans the same columns as the
    // line's first row.
    const QList<QStringView> pieces = widest.split(u'\t');
    QString expanded = pieces.first().toString();
    qsizetype column = columnsOf(pieces.first());
    for (const QStringView piece : pieces.sliced(1)) {
        const qsizetype stop = nextTabStop(column);
        expanded.append(QString(stop - column, QLatin1Char(' '))).append(piece);
        column = stop + columnsOf(piece);
    }
    return shown(expanded);
}

QStringView DiffLineModel::line(int line) const {
    if (line < 0 || line >= lineCount())
        return {};
    return QStringView(m_text).sliced(m_starts[line], m_ends[line] - m_starts[line]);
}

// "+++" and "---" are tested before a single '+' or '-', so file headers are not taken as added or
// removed lines.
DiffLineModel::LineKind DiffLineModel::kindOf(QStringView line) {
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

// 1234 lines have 4 digits, giving 4 * 8 + 4 = 36; counts below 100 still use 2 digits, giving 20.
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
        // Nothing below U+1100 is wide, so everything there except a tab costs one column without
        // the range checks.
        if (code < 0x1100 && code != u'\t') {
            ++columns;
        } else if (code == u'\t') {
            columns = nextTabStop(columns);
        } else {
            // A lone surrogate is measured as one column by itself.
            if (QChar::isHighSurrogate(code) && p != end && QChar::isLowSurrogate(*p))
                code = QChar::surrogateToUcs4(char16_t(code), *p++);
            columns += isWide(code) ? 2 : 1;
        }
    }
    return columns;
}

QList<qsizetype> DiffLineModel::rowBreaks(QStringView line, qsizetype columns, bool atSpaces) {
    QList<qsizetype> breaks;
    // Rows are at least one column wide, so every row holds at least one character.
    columns = std::max<qsizetype>(columns, 1);
    qsizetype rowStart = 0;
    qsizetype column = 0;
    qsizetype afterSpace = -1; // where a row may begin after the last space of this one
    for (qsizetype i = 0; i < line.size();) {
        char32_t code = line[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(char16_t(code), line[i + 1].unicode());
            length = 2;
        }
        const qsizetype width =
            code == u'\t' ? nextTabStop(column) - column : (code >= 0x1100 && isWide(code) ? 2 : 1);
        // A character that would overflow starts a new row unless it is the row's first character,
        // so a character wider than the limit takes a row of its own.
        if (column + width > columns && i > rowStart) {
            // When wrapping at spaces, the break goes after the row's last space. With limit 5,
            // "ab cdef" overflows at 'e', breaks at 3 and gives the rows "ab " and "cdef".
            rowStart = atSpaces && afterSpace > rowStart ? afterSpace : i;
            breaks.append(rowStart);
            column = columnsOf(line.sliced(rowStart, i - rowStart));
            afterSpace = -1;
            continue; // the same character, measured on the new row
        }
        column += width;
        i += length;
        if (code == u' ' || code == u'\t')
            afterSpace = i;
    }
    return breaks;
}

// Control characters other than tab become their Control Pictures symbols (U+2400 plus the code,
// and DEL as U+2421), and the line and paragraph separators and NEL show as U+2424, so none of
// them breaks or hides inside a one-line row.
QString DiffLineModel::shown(QStringView row) {
    QString text = row.toString();
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        if ((code < 0x20 && code != u'\t') || code == 0x7F)
            c = QChar(code == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + code));
        else if (code == 0x2028 || code == 0x2029 || code == 0x85)
            c = QChar(char16_t(0x2424));
    }
    return text;
}
