#include "TodoEditor.h"

#include "GitRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {
// The verbs git can act on by itself, in menu order.
constexpr Verb offeredVerbs[] = {Verb::Pick, Verb::Edit, Verb::Squash, Verb::Fixup, Verb::Drop};

// What starts a comment line for git in `repoFolder`; git's own default when it cannot tell.
QByteArray commentIn(const QString& repoFolder) {
    GitRunner::RawResult result;
    try {
        result = GitRunner(repoFolder)
                     .runRaw({QStringLiteral("config"), QStringLiteral("-z"),
                              QStringLiteral("--get-regexp"),
                              QStringLiteral("^core\\.comment(char|string)$")});
    } catch (const GitLaunchError&) {
        return TodoDocument::commentFromConfig({});
    }
    QList<QByteArray> values;
    for (const QByteArray& entry : result.standardOutput.split('\0')) {
        const qsizetype newline = entry.indexOf('\n'); // "<key>\n<value>"
        if (newline >= 0)
            values.append(entry.mid(newline + 1));
    }
    return TodoDocument::commentFromConfig(values);
}

// git hands its editor rebase-merge/git-rebase-todo, and lists what it has run in "done"
// beside it: with anything done, the rebase is under way (`git rebase --edit-todo`).
bool rebaseUnderWay(const QString& todoPath) {
    const QFileInfo todo(todoPath);
    return todo.dir().dirName() == QLatin1String("rebase-merge") &&
           QFileInfo(todo.dir(), QStringLiteral("done")).size() > 0;
}

bool isHex(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
}
} // namespace

TodoEditor::TodoEditor(QObject* parent)
    : QAbstractListModel(parent) {}

bool TodoEditor::load(const QString& path, const QString& repoFolder) {
    m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setErrorText(tr("Could not read %1: %2").arg(path, file.errorString()));
        return false;
    }
    beginResetModel();
    m_document = TodoDocument::parse(file.readAll(), commentIn(repoFolder));
    m_rows = m_document.commits();
    m_people.clear();
    m_underWay = ::rebaseUnderWay(path);
    endResetModel();
    lookUpAuthors(repoFolder);
    emit planChanged();
    return true;
}

void TodoEditor::lookUpAuthors(const QString& repoFolder) {
    // git answers with full hashes; the rows hold abbreviations of a few lengths. Looking each
    // answer up by those prefixes keeps this linear in the rows.
    QHash<QString, QList<int>> linesByHash;
    QSet<qsizetype> lengths;
    for (const TodoDocument::Commit& row : std::as_const(m_rows)) {
        if (!isHex(row.hash))
            continue; // a name git would read as a revision or an option, not a commit id
        const QString hash = row.hash.toLower();
        linesByHash[hash].append(row.line);
        lengths.insert(hash.size());
    }
    if (linesByHash.isEmpty())
        return;
    QSet<QString> found;
    const auto read = [&](const QStringList& what, const std::optional<QString>& input) {
        QStringList args{QStringLiteral("log"), QStringLiteral("--no-show-signature"),
                         QStringLiteral("--encoding=UTF-8"),
                         QStringLiteral("--date=format:%b %-d, %Y"),
                         QStringLiteral("--format=%H%x00%an%x00%ad")};
        GitRunner::Result result;
        try {
            result = GitRunner(repoFolder).runImpl(args + what, {}, input);
        } catch (const GitLaunchError&) {
            return;
        }
        if (result.exitCode != 0)
            return;
        for (const QString& line : result.standardOutput.split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QChar(0));
            if (fields.size() != 3)
                continue;
            for (const qsizetype length : std::as_const(lengths)) {
                const QString hash = fields[0].left(length);
                const auto lines = linesByHash.constFind(hash);
                if (lines == linesByHash.cend())
                    continue;
                found.insert(hash);
                for (const int todoLine : *lines)
                    m_people.insert(todoLine, Person{fields[1], fields[2]});
            }
        }
    };
    // The rows are mostly the newest commits of HEAD: one walk finds them without git resolving
    // each abbreviation, which searches the object store once per row. The rest by name.
    read({QStringLiteral("-n"), QString::number(linesByHash.size()), QStringLiteral("HEAD")},
         std::nullopt);
    QString missing;
    for (auto it = linesByHash.cbegin(); it != linesByHash.cend(); ++it) {
        if (!found.contains(it.key()))
            missing += it.key() + QLatin1Char('\n');
    }
    if (!missing.isEmpty())
        read({QStringLiteral("--no-walk=unsorted"), QStringLiteral("--ignore-missing"),
              QStringLiteral("--stdin")},
             missing);
    emit dataChanged(index(0), index(count() - 1), {AuthorRole, DateRole});
}

int TodoEditor::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant TodoEditor::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TodoDocument::Commit& row = m_rows[index.row()];
    switch (role) {
    case VerbRole:
        return verbText(row.verb);
    case HashRole:
        return row.hash;
    case Qt::DisplayRole:
    case SubjectRole:
        return row.subject;
    case AuthorRole:
        return m_people.value(row.line).author;
    case DateRole:
        return m_people.value(row.line).date;
    default:
        return {};
    }
}

QHash<int, QByteArray> TodoEditor::roleNames() const {
    return {{VerbRole, "verb"},
            {HashRole, "hash"},
            {SubjectRole, "subject"},
            {AuthorRole, "author"},
            {DateRole, "date"}};
}

QStringList TodoEditor::verbChoices(int row) const {
    QStringList choices;
    for (Verb verb : offeredVerbs)
        choices.append(verbText(verb));
    // A reword git wrote itself stays possible; Tavrick only never offers a new one.
    if (row >= 0 && row < count() && m_rows[row].verb == Verb::Reword)
        choices.insert(1, verbText(Verb::Reword));
    return choices;
}

void TodoEditor::setVerb(int row, const QString& text) {
    const std::optional<Verb> verb = TodoDocument::verb(text.toLatin1());
    if (m_finished || row < 0 || row >= count() || !verb ||
        !verbChoices(row).contains(verbText(*verb)) || m_rows[row].verb == *verb)
        return;
    m_rows[row].verb = *verb;
    emit dataChanged(index(row), index(row), {VerbRole});
    emit planChanged();
}

bool TodoEditor::moveRow(int from, int to) {
    if (m_finished || from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return false;
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_rows.move(from, to);
    endMoveRows();
    emit planChanged();
    return true;
}

QString TodoEditor::problem() const {
    if (m_underWay)
        return {}; // git folds into the commits already made
    for (const TodoDocument::Commit& row : m_rows) {
        if (row.verb == Verb::Drop)
            continue;
        if (verbFoldsIntoAbove(row.verb))
            return tr("“%1” cannot be folded with %2: no commit comes before it.")
                .arg(row.subject.isEmpty() ? row.hash : row.subject, verbText(row.verb));
        break;
    }
    return {};
}

bool TodoEditor::start() {
    if (m_finished || !problem().isEmpty())
        return false;
    const std::optional<QByteArray> text = m_document.serialised(m_rows);
    if (!text)
        return false; // cannot happen: the rows are the document's own, moved
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*text) != text->size() || !file.commit()) {
        setErrorText(tr("Could not write %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    m_started = true;
    m_finished = true;
    emit finished(true);
    return true;
}

void TodoEditor::cancel() {
    if (m_finished)
        return;
    m_finished = true;
    emit finished(false);
}

void TodoEditor::setErrorText(const QString& text) {
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
