#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rows of one diff for a virtualised list. A diff can run to hundreds of thousands of
// lines, so the text is kept whole and split into line offsets once; a row's text is cut
// out only when the view asks for it.
//
// Every row is one display line of the same height, so a view can place any row without
// laying out the ones before it. Wrapping is done here, by columns of the monospaced font: a
// line longer than `wrapColumns` continues on further rows (unnumbered). Unwrapped, a line
// longer than `longestRow` columns continues the same way, so that a minified file of a
// megabyte on one line never becomes one enormous text item.
class DiffLineModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY lineCountChanged)
    // Display columns per row; 0 leaves lines unwrapped.
    Q_PROPERTY(int wrapColumns READ wrapColumns WRITE setWrapColumns NOTIFY wrapColumnsChanged)
    // Pixels for the line numbers: room for every digit of the last number, at least two.
    Q_PROPERTY(int gutterWidth READ gutterWidth NOTIFY gutterWidthChanged)
    // The unwrapped row that takes the most columns, tabs expanded, for sizing those rows.
    Q_PROPERTY(QString widestLine READ widestLine NOTIFY widestLineChanged)
    Q_PROPERTY(int tabColumns READ tabColumns CONSTANT)

public:
    enum LineKind { Plain, Header, Added, Removed, Hunk };
    Q_ENUM(LineKind)

    // The line number is 0 on the rows that continue a wrapped line.
    enum Role { LineTextRole = Qt::UserRole + 1, LineNumberRole, LineKindRole };
    Q_ENUM(Role)

    static constexpr int tabStop = 8;
    static constexpr int longestRow = 2048;

    explicit DiffLineModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    int lineCount() const { return static_cast<int>(m_starts.size()); }
    int wrapColumns() const { return m_wrapColumns; }
    void setWrapColumns(int columns);
    int gutterWidth() const { return gutterWidthFor(lineCount()); }
    QString widestLine() const;
    int tabColumns() const { return tabStop; }

    // Rows and lines count from 0.
    Q_INVOKABLE int rowOfLine(int line) const;
    Q_INVOKABLE int lineOfRow(int row) const;

    // A line of the text, without the carriage return of a CRLF line ending.
    QStringView line(int line) const;
    static LineKind kindOf(QStringView line);
    static int gutterWidthFor(int lineCount);
    // How many columns `line` takes: tabs stop every `tabStop` columns, wide characters take two.
    static qsizetype columnsOf(QStringView line);
    // Where the rows after the first begin when `line` is cut into rows of at most `columns`
    // columns: after the last space that fits when `atSpaces`, else (or when none fits) at
    // the character that overflows. Each row counts its tab stops from its own start.
    static QList<qsizetype> rowBreaks(QStringView line, qsizetype columns, bool atSpaces);
    // What a row shows: control characters, which a text item would take for line breaks or
    // draw as nothing, become their visible symbols.
    static QString shown(QStringView row);

signals:
    void textChanged();
    void lineCountChanged();
    void wrapColumnsChanged();
    void gutterWidthChanged();
    void widestLineChanged();

private:
    void layOutRows();
    QStringView rowText(int row) const;

    QString m_text;
    QList<qsizetype> m_starts; // where each line begins in m_text
    QList<qsizetype> m_ends;   // where each line ends, before "\r\n" or "\n"
    QList<int> m_columns;      // each line's columns
    int m_widestLine = -1;
    int m_wrapColumns = 0;
    // Only when some line takes more than one row: the first row of each line, and one past
    // the last row at the end; and where the further rows of those lines begin.
    QList<int> m_firstRows;
    QHash<int, QList<qsizetype>> m_breaks;
};
