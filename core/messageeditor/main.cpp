// tavrick-message-editor MESSAGES-FOLDER MESSAGE-FILE
// tavrick-message-editor --todo TODO MARK TODO-FILE
//
// git runs this as its editor (GIT_EDITOR) in a rebase Tavrick drives, so no person and no
// shell script stand between git and Tavrick. The row git is working on is the last line of the
// rebase's done file: when Tavrick prepared a message for that row (a reword, the end of a
// squash), its bytes replace git's message. Otherwise git's message stays, less git's comment
// lines: the rebase runs with commit.cleanup=verbatim, so nothing else would strip them.
// With --todo it is git's sequence editor: it leaves Tavrick's mark beside git's todo file,
// then puts the todo Tavrick wrote in its place.

#include "RebaseMark.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {
struct Failure {
    QString reason;
};

QByteArray git(const QStringList& args, const QString& inputFile = {}) {
    QProcess process;
    process.setProgram(QStringLiteral("git")); // git puts its own folder first on our PATH
    process.setArguments(args);
    if (inputFile.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    else
        process.setStandardInputFile(inputFile);
    process.start();
    if (!process.waitForFinished(-1))
        throw Failure{QStringLiteral("cannot run git: ") + process.errorString()};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Failure{QStringLiteral("git %1 failed: %2")
                          .arg(args.first(),
                               QString::fromLocal8Bit(process.readAllStandardError()).trimmed())};
    return process.readAllStandardOutput();
}

QString gitDir() {
    // Honours GIT_DIR when git set it for us, and finds a linked worktree's own folder.
    QByteArray dir = git({QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")});
    if (dir.endsWith('\n'))
        dir.chop(1);
    return QFile::decodeName(dir);
}

bool isObjectName(const QByteArray& word) {
    return (word.size() == 40 || word.size() == 64) &&
           std::all_of(word.cbegin(), word.cend(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The commit of the last row git carried out; "" when there is none. Only a full object name
// counts, so nothing in the file can point outside the messages folder.
QString currentRow(const QString& gitDir) {
    QFile done(gitDir + QStringLiteral("/rebase-merge/done"));
    if (!done.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = done.readAll().split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QList<QByteArray> words = line->simplified().split(' ');
        if (words.first().isEmpty() || words.first().startsWith('#'))
            continue;
        // "fixup -C <commit>": options come before the commit.
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (!words[i].startsWith('-'))
                return isObjectName(words[i]) ? QString::fromLatin1(words[i]) : QString();
        }
        return {};
    }
    return {};
}

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size() || !file.flush())
        throw Failure{QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
}

QByteArray read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    return file.readAll();
}

// The mark goes first: a todo in place always has its mark beside it.
void placeTodo(const QString& todo, const QString& mark, const QString& todoFile) {
    const QString markFile =
        todoFile.left(todoFile.lastIndexOf(QLatin1Char('/')) + 1) + RebaseMark::fileName();
    write(markFile, read(mark));
    write(todoFile, read(todo));
}

void answer(const QString& messagesFolder, const QString& messageFile) {
    const QString row = currentRow(gitDir());
    QFile prepared(messagesFolder + QLatin1Char('/') + row);
    if (!row.isEmpty() && prepared.exists()) {
        if (!prepared.open(QIODevice::ReadOnly))
            throw Failure{QStringLiteral("cannot read %1: %2")
                              .arg(prepared.fileName(), prepared.errorString())};
        write(messageFile, prepared.readAll());
        return;
    }
    // git's own clean-up, so core.commentChar means what it means to git.
    write(messageFile,
          git({QStringLiteral("stripspace"), QStringLiteral("--strip-comments")}, messageFile));
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool todo = args.size() == 5 && args[1] == QLatin1String("--todo");
    if (!todo && args.size() != 3) {
        std::fputs("usage: tavrick-message-editor MESSAGES-FOLDER MESSAGE-FILE\n"
                   "       tavrick-message-editor --todo TODO MARK TODO-FILE\n",
                   stderr);
        return 2;
    }
    try {
        if (todo)
            placeTodo(args[2], args[3], args[4]);
        else
            answer(args[1], args[2]);
    } catch (const Failure& failure) {
        // git stops the rebase on an editor that fails, and the reason reaches Tavrick's log.
        std::fprintf(stderr, "tavrick-message-editor: %s\n", qPrintable(failure.reason));
        return 1;
    }
    return 0;
}
