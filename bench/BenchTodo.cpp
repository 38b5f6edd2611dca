#include "BenchSupport.h"
#include "BenchWindow.h"
#include "Measures.h"
#include "TodoEditor.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace Bench {

namespace {
// The help git appends to every todo it hands its editor.
const QByteArray help = "\n"
                        "# Rebase 0000000..1111111 onto 0000000\n"
                        "#\n"
                        "# Commands:\n"
                        "# p, pick <commit> = use commit\n"
                        "# r, reword <commit> = use commit, but edit the commit message\n"
                        "# e, edit <commit> = use commit, but stop for amending\n"
                        "# s, squash <commit> = use commit, but meld into previous commit\n"
                        "# f, fixup [-C | -c] <commit> = like \"squash\" but keep only the "
                        "previous\n"
                        "# d, drop <commit> = remove commit\n"
                        "#\n"
                        "# These lines can be re-ordered; they are executed from top to bottom.\n";

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write fails just as a file that can't be opened does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The todo git writes for the last `count` commits of `repo`, with an exec line after every
// tenth, as `--exec` would leave them.
QByteArray todoOf(const QString& repo, int count) {
    const QByteArray log =
        git(repo, {QStringLiteral("log"), QStringLiteral("--reverse"),
                   QStringLiteral("-%1").arg(count), QStringLiteral("--format=pick %h %s")});
    QByteArray todo;
    int line = 0;
    for (const QByteArray& pick : log.split('\n')) {
        if (pick.isEmpty())
            continue;
        todo += pick + '\n';
        // Counts pick lines, so 20,000 picks get 2,000 exec lines.
        if (++line % 10 == 0)
            todo += "exec make check\n";
    }
    return todo + help;
}

// The file git hands its editor, 100,000 rows of it, with made-up hashes: writing it back
// asks nothing of git.
QByteArray syntheticTodo(int count) {
    QByteArray todo;
    // About 40 bytes a row, reserved once so the 100,000 appends don't keep reallocating.
    todo.reserve(count * 40);
    for (int i = 0; i < count; ++i)
        todo += "pick " + QByteArray::number(0x1000000 + i, 16) + " Change number " +
                QByteArray::number(i) + '\n';
    return todo + help;
}
} // namespace

void measureTodoEditor(const Options& options) {
    constexpr int openRows = 20000;
    constexpr int writeRows = 100000;
    const QString repo = options.workDir + QStringLiteral("/todo");
    writeLongHistory(repo, openRows + 1);
    const QString openTodo = options.workDir + QStringLiteral("/open-todo");
    writeFile(openTodo, todoOf(repo, openRows));
    const QString writeTodo = options.workDir + QStringLiteral("/write-todo");
    const QByteArray writeText = syntheticTodo(writeRows);

    int shownRows = 0;
    const auto open = [&] {
        // A fresh editor and engine every call, so every timed open starts cold.
        TodoEditor editor;
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow* window = nullptr;
        const double ms = elapsedMs([&] {
            // As TodoEditorApp::start: read, look up, show; done at the first frame.
            if (!editor.load(openTodo, repo))
                qFatal("cannot read the todo: %s", qPrintable(editor.errorText()));
            engine.setInitialProperties({{QStringLiteral("editor"), QVariant::fromValue(&editor)}});
            engine.load(
                QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/todoeditor/TodoEditorWindow.qml")));
            if (engine.rootObjects().isEmpty())
                qFatal("TodoEditorWindow.qml did not load");
            window = windowOf(engine.rootObjects().first());
            if (!waitForSignal(window, &QQuickWindow::frameSwapped, 60000))
                qFatal("the sequence editor never drew");
        });
        // Read after the timed part and checked against openRows once all rounds are done.
        shownRows = editor.count();
        // The last row's author must already be filled in, meaning the lookups finished by the
        // first frame.
        if (editor.data(editor.index(openRows - 1), TodoEditor::AuthorRole).toString().isEmpty())
            qFatal("the authors were not looked up");
        saveShot(window, options, QStringLiteral("bench-sequence-editor.png"));
        return ms;
    };
    const auto write = [&] {
        writeFile(writeTodo, writeText);
        TodoEditor editor;
        if (!editor.load(writeTodo, options.workDir))
            qFatal("cannot read the todo: %s", qPrintable(editor.errorText()));
        // The last row first, and every fifth row folded into the one above.
        editor.moveRow(writeRows - 1, 0);
        for (int row = 5; row < writeRows; row += 5)
            editor.setVerb(row, QStringLiteral("fixup"));
        const double ms = elapsedMs([&] {
            if (!editor.start())
                qFatal("the todo was not written: %s", qPrintable(editor.errorText()));
        });
        // The written file must be larger than the text it started from; a file no larger means
        // rows were dropped.
        if (QFileInfo(writeTodo).size() <= writeText.size())
            qFatal("the written todo lost lines");
        return ms;
    };
    // stats[0] belongs to open and stats[1] to write, in the order of the list.
    const QList<Stats> stats = timeInterleaved(options.runsOr(7), {open, write});
    if (shownRows != openRows)
        qFatal("the editor shows %d rows, not %d", shownRows, openRows);

    emitRow(limitRow(QStringLiteral("10"),
                     QStringLiteral("Sequence editor, a %1-row todo (an exec line every ten): "
                                    "TodoEditor::load (comment character, authors) → first frame "
                                    "of TodoEditorWindow")
                         .arg(QLocale(QLocale::English).toString(openRows)),
                     stats[0], QStringLiteral("ms"), 500));
    emitRow(limitRow(QStringLiteral("10a"),
                     QStringLiteral("… writing back a %1-row todo (the last row moved first, "
                                    "every fifth a fixup): TodoEditor::start")
                         .arg(QLocale(QLocale::English).toString(writeRows)),
                     stats[1], QStringLiteral("ms"), 500));
}

} // namespace Bench
