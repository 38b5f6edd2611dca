/*
 * Builds the confirmation texts shown before closing a tab or quitting. For a session it checks a
 * running rewrite first, then a rebase stopped on a conflict, then falls back to pending plan
 * edits. The message and button functions test the same states in the same order, so a dialog's
 * text and its button always describe the same case.
 */
#include "CloseTexts.h"

#include "Workspace.h"

namespace {
QString quoted(const QString& name) {
    return QStringLiteral("\u201c") + name + QStringLiteral("\u201d");
}

} // namespace

QString CloseTexts::stopStays() {
    return tr("The rebase stays stopped in the repository; open the repo again to continue, "
              "skip or abort it.");
}

QString CloseTexts::closeMessage(RebaseSession* session) {
    if (!session)
        return {};
    // The repository name is wrapped in curly quotes.
    const QString name = quoted(session->repoName());
    // A running rewrite wins over a stopped state. The stop sentence is spliced in mid-sentence,
    // with its first letter lowercased.
    if (session->isApplying())
        return tr("%1 is being rewritten right now. Git is left to finish, and the tab closes "
                  "when it is done. If git stops on a conflict, %2")
            .arg(name, stopStays().at(0).toLower() + stopStays().mid(1));
    if (session->stop()->isStopped())
        return tr("%1 is in the middle of a rebase Tavrick started, stopped on a conflict. %2")
            .arg(name, stopStays());
    // Reached for any session that is neither applying nor stopped.
    return tr("%1 has pending plan edits — verb changes, reordering, configured splits, or "
              "reword messages. Closing will discard them. The repo's history won't be touched.")
        .arg(name);
}

QString CloseTexts::closeButton(RebaseSession* session) {
    if (session && session->isApplying())
        return tr("Close when done");
    if (session && session->stop()->isStopped())
        return tr("Close tab");
    return tr("Discard changes");
}

QString CloseTexts::quitMessage(Workspace* workspace) {
    if (!workspace)
        return {};
    QStringList running;
    QStringList stopped;
    // Sessions that are neither applying nor stopped add nothing. Two running repos a and b give
    // "“a”, “b” is being rewritten right now…".
    for (const RebaseSession* session : workspace->sessions()) {
        if (session->isApplying())
            running.append(quoted(session->repoName()));
        else if (session->stop()->isStopped())
            stopped.append(quoted(session->repoName()));
    }
    QStringList parts;
    if (!running.isEmpty())
        parts.append(tr("%1 is being rewritten right now. Tavrick quits when git is done.")
                         .arg(running.join(QStringLiteral(", "))));
    if (!stopped.isEmpty())
        parts.append(tr("%1 is stopped on a conflict. %2")
                         .arg(stopped.join(QStringLiteral(", ")), stopStays()));
    // Empty when no session is running or stopped, which is what the header promises.
    return parts.join(QLatin1Char(' '));
}

QString CloseTexts::quitButton(Workspace* workspace) {
    return workspace && workspace->isApplying() ? tr("Quit when done") : tr("Quit");
}
