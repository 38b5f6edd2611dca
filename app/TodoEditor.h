#pragma once

#include "TodoDocument.h"

#include <QAbstractListModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>

// git's todo list while Tavrick is git's sequence editor: the commit lines as rows the user
// reorders and gives new verbs, written back in place when the rebase starts. git drives the
// rebase itself, so the verbs are git's own stops and folds: no reword (git would open its
// editor anyway) and no split.
class TodoEditor : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for the file git names")
    Q_PROPERTY(QString todoPath READ todoPath CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    // Why the rebase cannot start as planned; empty when it can.
    Q_PROPERTY(QString problem READ problem NOTIFY planChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY planChanged)
    // True once the file is written and the rebase may start.
    Q_PROPERTY(bool started READ started NOTIFY finished)
    // A file that could not be read or written.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    enum Role { VerbRole = Qt::UserRole + 1, HashRole, SubjectRole, AuthorRole, DateRole };
    Q_ENUM(Role)

    explicit TodoEditor(QObject* parent = nullptr);

    // Reads git's todo file as git reads it in `repoFolder` (where git started its editor):
    // with the repository's comment character, and authors and dates for the commits git
    // knows. False (and errorText) when the file cannot be read.
    bool load(const QString& path, const QString& repoFolder);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The verbs a row may take, in menu order.
    Q_INVOKABLE QStringList verbChoices(int row) const;
    // `verb` as a word or git's one-letter abbreviation (p, e, s, f, d).
    Q_INVOKABLE void setVerb(int row, const QString& verb);
    // Moves one row so that it ends up at `to`.
    Q_INVOKABLE bool moveRow(int from, int to);
    // Writes the todo (atomically) and ends the editing; false with errorText when it could
    // not be written or `problem` is set.
    Q_INVOKABLE bool start();
    // Ends the editing with git's file untouched: git stops without rewriting anything.
    Q_INVOKABLE void cancel();

    const QString& todoPath() const { return m_path; }
    QString summary() const { return m_document.summary(); }
    int count() const { return static_cast<int>(m_rows.size()); }
    QString problem() const;
    bool hasChanges() const { return m_rows != m_document.commits(); }
    const QString& errorText() const { return m_errorText; }
    bool started() const { return m_started; }
    // True for `git rebase --edit-todo` on a stopped rebase: commits are already made, so a
    // fold may come first.
    bool rebaseUnderWay() const { return m_underWay; }

signals:
    void planChanged();
    void errorTextChanged();
    // The user is done: started or cancelled.
    void finished(bool started);

private:
    struct Person {
        QString author;
        QString date;
    };

    void lookUpAuthors(const QString& repoFolder);
    void setErrorText(const QString& text);

    QString m_path;
    TodoDocument m_document;
    QList<TodoDocument::Commit> m_rows;
    QHash<int, Person> m_people; // by a row's line
    QString m_errorText;
    bool m_underWay = false;
    bool m_started = false;
    bool m_finished = false;
};
