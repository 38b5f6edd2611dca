#pragma once

#include <QStringList>

class QCoreApplication;

// What the command line asks for: `tavrick [PATH…]` opens repositories as tabs, and
// `tavrick --edit-todo FILE` is git's sequence editor.
struct CommandLine {
    enum class Action { OpenWindow, EditTodo, Exit };

    Action action = Action::OpenWindow;
    int exitCode = 0;         // with Exit
    QString todoFile;         // with EditTodo, absolute
    QStringList repositories; // with OpenWindow: the top levels of the paths given

    // Prints help, the version and every path it cannot open to the terminal itself. Runs
    // before any window exists, so none of that needs a display, and a sequence editor that
    // cannot be shown ends here with a message (Exit, 1) rather than in Qt's abort.
    static CommandLine read(const QCoreApplication& app);
    // Whether the main window can be shown; says why not on the terminal. Asked only once no
    // running window took the repositories, since handing them over needs no display.
    static bool windowCanOpen();
};
