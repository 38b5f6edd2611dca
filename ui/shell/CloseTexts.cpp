#include "CloseTexts.h"

#include "Workspace.h"

namespace {
QString quoted(const QString& name) {
    return QStringLiteral("\u201c") + name + QStringLiteral("\u201d");
}

const QString stopStays = QStringLiteral(
    "The rebase stays stopped in the repository; open the repo again to continue, skip or "
    "abort it.");
} // namespace

QString CloseTexts::closeMessage(RebaseSession* session) {
    if (!session)
        return {};
    const QString name = quoted(session->repoName());
    if (session->isApplying())
        return name +
               QStringLiteral(" is being rewritten right now. Git is left to finish, and "
                              "the tab closes when it is done. If git stops on a "
                              "conflict, ") +
               stopStays.at(0).toLower() + stopStays.mid(1);
    if (session->stop()->isStopped())
        return name +
               QStringLiteral(" is in the middle of a rebase Tavrick started, stopped on "
                              "a conflict. ") +
               stopStays;
    return name + QStringLiteral(" has pending plan edits — verb changes, reordering, configured "
                                 "splits, or reword messages. Closing will discard them. The "
                                 "repo's history won't be touched.");
}

QString CloseTexts::closeButton(RebaseSession* session) {
    if (session && session->isApplying())
        return QStringLiteral("Close when done");
    if (session && session->stop()->isStopped())
        return QStringLiteral("Close tab");
    return QStringLiteral("Discard changes");
}

QString CloseTexts::quitMessage(Workspace* workspace) {
    if (!workspace)
        return {};
    QStringList running;
    QStringList stopped;
    for (const RebaseSession* session : workspace->sessions()) {
        if (session->isApplying())
            running.append(quoted(session->repoName()));
        else if (session->stop()->isStopped())
            stopped.append(quoted(session->repoName()));
    }
    QStringList parts;
    if (!running.isEmpty())
        parts.append(running.join(QStringLiteral(", ")) +
                     QStringLiteral(" is being rewritten right now. Tavrick quits when git is "
                                    "done."));
    if (!stopped.isEmpty())
        parts.append(stopped.join(QStringLiteral(", ")) +
                     QStringLiteral(" is stopped on a conflict. ") + stopStays);
    return parts.join(QLatin1Char(' '));
}

QString CloseTexts::quitButton(Workspace* workspace) {
    return workspace && workspace->isApplying() ? QStringLiteral("Quit when done")
                                                : QStringLiteral("Quit");
}
