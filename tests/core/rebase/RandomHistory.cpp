/*
 * Builds one `git fast-import` stream from a random generator: a base commit that lists every file
 * inline, then four to nine commits, each recording only the paths it added, changed or removed.
 * Builder carries the current tree, the subject and change of each commit above the base (which
 * revert() searches) and the growing stream. commit() is the only step that appends a record and
 * advances the tree and mark counter, so each change is worked out against m_tree before it is
 * called. The same generator state yields the same stream.
 */
#include "RandomHistory.h"

#include "GitRepoFixture.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

namespace {
// Equality over content and mode is how randomCommit() and revert() tell whether a path changed.
struct File {
    QByteArray content;
    bool executable = false;
    bool operator==(const File&) const = default;
};
using Tree = QMap<QByteArray, File>;
// What a commit did to each path it touched: before and after (none: absent).
using Change = QMap<QByteArray, std::pair<std::optional<File>, std::optional<File>>>;

struct Person {
    QString name;
    QByteArray email;
    QByteArray zone;
};
// Each commit's author is drawn from these; the second name holds letters outside ASCII that
// Latin-1 can still encode, so a Latin-1 history can store it.
const Person people[] = {{QStringLiteral("Ada Lovelace"), "ada@example.com", "+0000"},
                         {QStringLiteral("Zoë Ångström"), "zoe@example.org", "+0530"},
                         {QStringLiteral("Kim Park"), "kim@example.net", "-0700"}};

QByteArray lines(const QByteArray& tag, int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += tag + " line " + QByteArray::number(i) + '\n';
    return text;
}

// Needs a size of at least one, since the first byte is overwritten.
QByteArray binary(QRandomGenerator& random, int size) {
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    bytes[0] = '\0'; // git calls it binary for this byte
    return bytes;
}

// fast-import's counted form: "abc" becomes "data 3\nabc\n".
QByteArray data(const QByteArray& bytes) {
    return "data " + QByteArray::number(bytes.size()) + '\n' + bytes + '\n';
}

class Builder {
public:
    Builder(QRandomGenerator& random, bool latin1)
        : m_random(random)
        , m_latin1(latin1) {}

    RandomHistory build() {
        Tree base;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "src/g.txt",
                                 "src/h.txt", "docs/i.txt"})
            base.insert(name, {lines(name, 40)});
        base.insert("run.sh", {"#!/bin/sh\necho run\n"});
        base.insert("logo.bin", {binary(m_random, 64)});
        // An empty change, because commit() writes the whole tree for the first commit.
        commit(QStringLiteral("Base"), {}, base);

        // bounded(6) is 0 to 5, so there are four to nine commits above the base.
        const int count = 4 + m_random.bounded(6);
        for (int k = 1; k <= count; ++k)
            randomCommit(k);
        return {m_stream, count, m_latin1};
    }

private:
    void randomCommit(int k) {
        // kind picks the commit's shape: below 10 a revert when one is possible, otherwise an
        // ordinary change; 96 and above an empty commit; the rest one or two changes.
        const int kind = m_random.bounded(100);
        if (kind < 10 && revert(k))
            return;
        Tree next = m_tree;
        QStringList what;
        if (kind >= 96) {
            commit(QStringLiteral("Note %1, no change").arg(k), {}, next);
            return;
        }
        const int operations = 1 + m_random.bounded(2);
        for (int op = 0; op < operations; ++op)
            what += change(next, k);
        Change touched;
        // touched comes from comparing the two trees, not from the operations, so two operations
        // on one path merge into one entry; contains() is checked because value() of a missing
        // path yields a default File.
        for (auto it = next.cbegin(); it != next.cend(); ++it)
            if (m_tree.value(it.key()) != it.value() || !m_tree.contains(it.key()))
                touched.insert(it.key(), {optionalFile(m_tree, it.key()), it.value()});
        for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it)
            if (!next.contains(it.key()))
                touched.insert(it.key(), {it.value(), std::nullopt});
        // The subject lists the operations and the commit number, e.g. "Edit a.txt, Add new3.txt
        // (3)".
        m_changes.append(
            {QStringLiteral("%1 (%2)").arg(what.join(QStringLiteral(", "))).arg(k), touched});
        // If the operations cancel out, such as a mode flipped twice, touched is empty and the
        // commit changes nothing; revert() never picks such an entry.
        commit(m_changes.last().first, touched, next);
    }

    static std::optional<File> optionalFile(const Tree& tree, const QByteArray& path) {
        return tree.contains(path) ? std::optional<File>(tree.value(path)) : std::nullopt;
    }

    QList<QByteArray> textFiles(const Tree& tree) const {
        QList<QByteArray> names;
        for (auto it = tree.cbegin(); it != tree.cend(); ++it)
            if (it.key().endsWith(".txt"))
                names.append(it.key());
        return names;
    }

    QByteArray pick(const QList<QByteArray>& names) {
        // Callers pass a non-empty list, since bounded() needs a positive bound.
        return names[m_random.bounded(static_cast<int>(names.size()))];
    }

    // One change to `tree`, described for the subject.
    QString change(Tree& tree, int k) {
        const QList<QByteArray> texts = textFiles(tree);
        const int kind = m_random.bounded(100);
        if (kind < 50 && !texts.isEmpty()) {
            // A few lines replaced, often near lines other commits replace too.
            const QByteArray name = pick(texts);
            // Content ends with a newline, so split() leaves an empty last element, removed before
            // a row is picked.
            QList<QByteArray> rows = tree[name].content.split('\n');
            rows.removeLast();
            const int at = m_random.bounded(static_cast<int>(rows.size()));
            const int span = 1 + m_random.bounded(3);
            // Rows from `at` up to three on, clipped at the end: with 40 rows, at 39 and span 3,
            // only row 39 changes. Repeated edits stack their prefixes.
            for (int i = at; i < qMin(at + span, static_cast<int>(rows.size())); ++i)
                rows[i] = "edit " + QByteArray::number(k) + " of " + rows[i];
            tree[name].content = rows.join('\n') + '\n';
            return QStringLiteral("Edit %1").arg(QString::fromUtf8(name));
        }
        if (kind < 62) {
            // Two operations of one commit may choose the same name; the second insert then
            // replaces the first.
            const QByteArray name =
                (m_random.bounded(2) ? "src/new" : "new") + QByteArray::number(k) + ".txt";
            tree.insert(name, {lines(name, 5 + m_random.bounded(10))});
            return QStringLiteral("Add %1").arg(QString::fromUtf8(name));
        }
        // With four or fewer text files, kinds 62 to 69 fall through to a rename instead.
        if (kind < 70 && texts.size() > 4) {
            const QByteArray name = pick(texts);
            tree.remove(name);
            return QStringLiteral("Delete %1").arg(QString::fromUtf8(name));
        }
        if (kind < 80 && !texts.isEmpty()) {
            // Renamed, sometimes with one line changed: git still finds the rename.
            const QByteArray name = pick(texts);
            File file = tree.take(name);
            if (m_random.bounded(2))
                file.content.replace(" line 7\n", " line 7 after the move\n");
            // Only the base name is kept, under moved/ with the commit number: src/g.txt renamed
            // in commit 5 becomes moved/5-g.txt.
            const QByteArray to =
                "moved/" + QByteArray::number(k) + '-' + name.mid(name.lastIndexOf('/') + 1);
            tree.insert(to, file);
            return QStringLiteral("Rename %1").arg(QString::fromUtf8(name));
        }
        if (kind < 90) {
            const QByteArray name =
                m_random.bounded(3) ? "logo.bin" : "data" + QByteArray::number(k) + ".bin";
            tree[name].content = binary(m_random, 32 + m_random.bounded(64));
            return QStringLiteral("Binary %1").arg(QString::fromUtf8(name));
        }
        const QList<QByteArray> all = tree.keys();
        // run.sh is never deleted or renamed, so it always exists; otherwise any path may be
        // chosen, binary ones included.
        const QByteArray name = m_random.bounded(2) ? QByteArray("run.sh") : pick(all);
        tree[name].executable = !tree[name].executable;
        return QStringLiteral("Mode of %1").arg(QString::fromUtf8(name));
    }

    // Undoes an earlier commit whose files nothing changed since; false when there is none.
    bool revert(int k) {
        // A commit is a candidate while every path it touched still holds its after state, so
        // undoing it cannot clash with later commits; reverts are recorded too and can be reverted
        // in turn.
        QList<int> candidates;
        for (int j = 0; j < m_changes.size(); ++j) {
            // Starts false for an empty change, so commits that changed nothing are never
            // candidates.
            bool untouched = !m_changes[j].second.isEmpty();
            for (auto it = m_changes[j].second.cbegin(); it != m_changes[j].second.cend(); ++it)
                untouched = untouched && optionalFile(m_tree, it.key()) == it.value().second;
            if (untouched)
                candidates.append(j);
        }
        if (candidates.isEmpty())
            return false;
        const auto& [subject, change] =
            m_changes[candidates[m_random.bounded(static_cast<int>(candidates.size()))]];
        Tree next = m_tree;
        Change touched;
        // Puts back each before state, removing paths that had none, and records the swapped pair
        // as this commit's change.
        for (auto it = change.cbegin(); it != change.cend(); ++it) {
            if (it.value().first)
                next.insert(it.key(), *it.value().first);
            else
                next.remove(it.key());
            touched.insert(it.key(), {it.value().second, it.value().first});
        }
        // Built before the append below, because `subject` refers into m_changes, which the append
        // may reallocate.
        const QString message = QStringLiteral("Revert \"%1\"").arg(subject);
        // Stored as "Revert <k>", so a later revert of this commit quotes that short subject.
        m_changes.append({QStringLiteral("Revert %1").arg(k), touched});
        commit(message + QStringLiteral("\n\nThis reverts an earlier change."), touched, next);
        return true;
    }

    // The message and author bytes as this history stores them.
    QByteArray text(const QString& value) const {
        return m_latin1 ? value.toLatin1() : value.toUtf8();
    }

    QString decorated(QString message) {
        // The prefix holds é, which Latin-1 and UTF-8 store as different bytes.
        if (m_latin1 && m_random.bounded(2))
            message.replace(0, 0, QStringLiteral("Café: "));
        // One in six gets a body, one in six a line starting with # plus trailing blanks that
        // commit cleanup settings treat differently; the rest get only a final newline.
        switch (m_random.bounded(6)) {
        case 0:
            message += QStringLiteral("\n\nWhy: the détails matter.\n");
            break;
        case 1:
            message += QStringLiteral("\n\n# a line git may take for a comment\nMore text.  \n\n");
            break;
        default:
            message += u'\n';
        }
        return message;
    }

    void commit(const QString& message, const Change& touched, const Tree& next) {
        const Person& author = people[m_random.bounded(3)];
        // Times start from a fixed value and step one hour per commit, so repeated builds give
        // identical objects.
        const QByteArray time = QByteArray::number(1767225600 + 3600 * m_count);
        // Mark n+1 names the commit written n-th; `from :n` below links each later commit to the
        // one before it, and the base has no parent.
        QByteArray record = "commit refs/heads/main\nmark :" + QByteArray::number(m_count + 1) +
                            "\nauthor " + text(author.name) + " <" + author.email + "> " + time +
                            ' ' + author.zone + "\ncommitter Ada Lovelace <ada@example.com> " +
                            time + " +0100\n";
        if (m_latin1)
            record += "encoding ISO-8859-1\n";
        record += data(text(m_count == 0 ? message + u'\n' : decorated(message)));
        if (m_count > 0)
            record += "from :" + QByteArray::number(m_count) + '\n';
        // The base writes its whole tree; later commits write only the paths they touched.
        const Tree& files = m_count == 0 ? next : Tree();
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            record += modify(it.key(), it.value());
        for (auto it = touched.cbegin(); it != touched.cend(); ++it) {
            if (it.value().second)
                record += modify(it.key(), *it.value().second);
            else
                record += "D " + it.key() + '\n';
        }
        m_stream += record + '\n';
        m_tree = next;
        ++m_count;
    }

    // 100755 for executable files, 100644 otherwise, with the content inline.
    static QByteArray modify(const QByteArray& path, const File& file) {
        return (file.executable ? "M 100755 inline " : "M 100644 inline ") + path + '\n' +
               data(file.content);
    }

    QRandomGenerator& m_random;
    bool m_latin1;
    Tree m_tree;
    QList<std::pair<QString, Change>> m_changes; // subject and change of each commit above base
    QByteArray m_stream;
    // Commits written so far, the base included; it is also the mark of the last commit written.
    int m_count = 0;
};
} // namespace

RandomHistory RandomHistory::make(QRandomGenerator& random, bool latin1) {
    return Builder(random, latin1).build();
}

void RandomHistory::importInto(const GitRepoFixture& repo) const {
    // The stream goes to standard input; fast-import moves refs/heads/main but not the index or
    // working tree, hence the hard reset.
    const GitRunner::RawResult imported = repo.runner().runRaw(
        {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, {}, stream);
    if (imported.exitCode != 0)
        qFatal("fast-import failed: %s", imported.standardError.constData());
    repo.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard")});
}

void pickFirstKeptRow(QList<PlanItem>& plan) {
    // Only the first row that is not dropped is looked at; if every row is dropped, the plan is
    // left as it is.
    for (PlanItem& row : plan) {
        if (row.verb == Verb::Drop)
            continue;
        if (verbFoldsIntoAbove(row.verb))
            row.verb = Verb::Pick;
        return;
    }
}
