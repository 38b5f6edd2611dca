#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The lines of one diff for a virtualised list. A diff can run to hundreds of thousands of
// lines, so the text is kept whole and split into line offsets once; a row's text is cut
// out only when the view asks for it.
class DiffLineModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY lineCountChanged)
    // Pixels for the line numbers: room for every digit of the last number, at least two.
    Q_PROPERTY(int gutterWidth READ gutterWidth NOTIFY gutterWidthChanged)
    // The line that takes the most columns, tabs expanded, for sizing unwrapped rows.
    Q_PROPERTY(QString widestLine READ widestLine NOTIFY widestLineChanged)
    Q_PROPERTY(int tabColumns READ tabColumns CONSTANT)

public:
    enum LineKind { Plain, Header, Added, Removed, Hunk };
    Q_ENUM(LineKind)

    enum Role { LineTextRole = Qt::UserRole + 1, LineNumberRole, LineKindRole };
    Q_ENUM(Role)

    static constexpr int tabStop = 8;

    explicit DiffLineModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    int lineCount() const { return static_cast<int>(m_starts.size()); }
    int gutterWidth() const { return gutterWidthFor(lineCount()); }
    QString widestLine() const;
    int tabColumns() const { return tabStop; }

    QStringView line(int row) const;
    static LineKind kindOf(QStringView line);
    static int gutterWidthFor(int lineCount);
    // How many columns `line` takes: tabs stop every `tabStop` columns, wide characters take two.
    static qsizetype columnsOf(QStringView line);

signals:
    void textChanged();
    void lineCountChanged();
    void gutterWidthChanged();
    void widestLineChanged();

private:
    QString m_text;
    QList<qsizetype> m_starts; // where each line begins in m_text
    int m_widestRow = -1;
};
