#include "CommandLine.h"

#include "RepositoryLocation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
void complain(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("tavrick: %1\n").arg(text)), stderr);
}

// Without a display Qt would abort while making the application; saying so is kinder. A
// platform named in QT_QPA_PLATFORM (offscreen, say) is the user's choice and needs none.
bool hasDisplay() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // On non-Darwin Unix the display is judged only from environment variables; on every other
    // platform it is taken as present.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

constexpr char noDisplay[] =
    "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
} // namespace

CommandLine CommandLine::read(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Rewrite the recent history of a git branch, safely.\n\n"
                       "Opens each repository given as a tab (a folder inside a repository "
                       "opens the repository; . is the current folder).\n"
                       "As git's sequence editor it edits one rebase -i at a time:\n"
                       "  git -c sequence.editor='tavrick --edit-todo' rebase -i HEAD~5"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption editTodo(
        QStringLiteral("edit-todo"),
        QStringLiteral("Edit git's rebase todo FILE in a window of its own; exits with 0 when "
                       "the rebase should start, 1 when it was cancelled."));
    parser.addOption(editTodo);
    parser.addPositionalArgument(QStringLiteral("paths"), QStringLiteral("Repositories to open."),
                                 QStringLiteral("[PATH…]"));
    // QCommandLineParser::process prints and ends the process itself for help, version and parse
    // errors, so nothing below runs for them.
    parser.process(app); // --help, --version and unknown options end here

    CommandLine command;
    const QStringList paths = parser.positionalArguments();
    if (parser.isSet(editTodo)) {
        // A wrong count exits with 2, distinct from the 1 that git reads as a cancelled edit.
        if (paths.size() != 1) {
            complain(QStringLiteral("--edit-todo takes one file, the todo list git names"));
            return {Action::Exit, 2, {}, {}};
        }
        if (!hasDisplay()) {
            // git reads the failure as "leave the list as it was".
            complain(QLatin1String(noDisplay) +
                     QStringLiteral("; git's todo list was left as it was"));
            return {Action::Exit, 1, {}, {}};
        }
        command.action = Action::EditTodo;
        command.todoFile = QDir::current().absoluteFilePath(paths.first());
        return command;
    }

    for (const QString& path : paths) {
        // Each path is made absolute and cleaned before the lookup, so "." becomes the current
        // folder.
        const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        const RepositoryLocation::TopLevel top = RepositoryLocation::topLevel(absolute);
        // An empty top level means the lookup failed. The path is reported with the lookup's error
        // and skipped, while the other paths still open.
        if (top.path.isEmpty())
            complain(QStringLiteral("%1: %2").arg(path, top.error));
        else
            command.repositories.append(top.path);
    }
    // Exits 1 only when paths were given and none resolved. Giving no paths at all still opens the
    // window.
    if (!paths.isEmpty() && command.repositories.isEmpty())
        return {Action::Exit, 1, {}, {}};
    return command;
}

bool CommandLine::windowCanOpen() {
    if (hasDisplay())
        return true;
    complain(QLatin1String(noDisplay));
    return false;
}
