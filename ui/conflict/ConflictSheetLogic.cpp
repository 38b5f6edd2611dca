#include "ConflictSheetLogic.h"

#include "Counted.h"
#include "GitText.h"
#include "NativeFile.h"

#include "DesktopServices.h"
#include "Preferences.h"
#include "RebaseSession.h"

ConflictSheetLogic::ConflictSheetLogic(QObject* parent)
    : QObject(parent)
    , m_state(stateFor({}, false, 0)) {}

void ConflictSheetLogic::setSession(RebaseSession* session) {
    if (m_session == session)
        return;
    if (m_session) {
        disconnect(m_session, nullptr, this, nullptr);
        disconnect(m_session->stop(), nullptr, this, nullptr);
        disconnect(m_session->stop()->remainingTodoModel(), nullptr, this, nullptr);
    }
    m_session = session;
    if (session) {
        connect(session->stop(), &RebaseStop::conflictedFilesChanged, this,
                &ConflictSheetLogic::refresh);
        // A line about a file of the list before would be stale.
        connect(session->stop(), &RebaseStop::conflictedFilesChanged, this,
                [this] { setMessages({}, {}); });
        connect(session, &RebaseSession::isApplyingChanged, this, &ConflictSheetLogic::refresh);
        connect(session->stop()->remainingTodoModel(), &PlanListModel::countChanged, this,
                &ConflictSheetLogic::refresh);
    }
    emit sessionChanged();
    // Called directly, because no signal fires for the values the new session already holds.
    refresh();
}

// Depends only on its arguments. Applying outranks the file count: 2 files while applying gives
// Working, and 0 files while not applying gives Ready. The headers show both counts whatever the
// status.
ConflictSheetLogic::State ConflictSheetLogic::stateFor(const QStringList& conflictedFiles,
                                                       bool applying, int remainingCount) {
    const qsizetype files = conflictedFiles.size();
    State state;
    state.filesHeader = QStringLiteral("Conflicted files (%1)").arg(files);
    state.remainingHeader = QStringLiteral("Remaining commits (%1)").arg(remainingCount);
    state.canAct = !applying;
    // Continuing needs both no conflicted files and no running step, while canAct needs only the
    // second.
    state.canContinue = files == 0 && !applying;
    state.continueHelp = files == 0 ? QStringLiteral("Resume the rebase from this commit")
                                    : QStringLiteral("Resolve all listed files first");
    if (applying) {
        state.status = Working;
        state.statusText = QStringLiteral("Working…");
    } else if (files > 0) {
        state.status = Unresolved;
        state.statusText =
            counted(files, QStringLiteral("file")) + QStringLiteral(" still unresolved");
    } else {
        state.status = Ready;
        state.statusText = QStringLiteral("Ready to continue");
    }
    return state;
}

void ConflictSheetLogic::openFile(const QString& path) {
    const QString absolute = absolutePath(path);
    if (absolute.isEmpty())
        return;
    const QString shown = GitText::forDisplay(path);
    // An empty failure string means the editor was opened, so the notice is set and the error
    // cleared; otherwise only the error is set.
    const QString failure = Preferences::shared().openFileForEditing(absolute);
    if (failure.isEmpty())
        setMessages({}, QStringLiteral("Opened %1 in your editor.").arg(shown));
    else
        setMessages(QStringLiteral("Could not open %1: %2").arg(shown, failure), {});
}

void ConflictSheetLogic::revealFile(const QString& path) {
    const QString absolute = absolutePath(path);
    if (absolute.isEmpty())
        return;
    // Revealing has no failure result here, so it only ever sets a notice.
    DesktopServices::current()->revealInFileManager(absolute);
    const QString shown = GitText::forDisplay(path);
    // The file manager opens the folder when the file is not there to select.
    setMessages({}, NativeFile::type(absolute) == NativeFile::Type::Missing
                        ? QStringLiteral("%1 is not in the working tree; the file manager shows "
                                         "its folder.")
                              .arg(shown)
                        : QStringLiteral("The file manager shows %1.").arg(shown));
}

// Both strings are set together under one signal, and an unchanged pair emits nothing.
void ConflictSheetLogic::setMessages(const QString& error, const QString& notice) {
    if (error == m_openError && notice == m_notice)
        return;
    m_openError = error;
    m_notice = notice;
    emit openErrorChanged();
}

QString ConflictSheetLogic::absolutePath(const QString& path) const {
    // git names files from the top level, which the folder opened may be below.
    if (!m_session || m_session->repoPath().isEmpty())
        return {};
    // topLevel is preferred and repoPath is the fallback when it is empty; root "/r" with path
    // "src/a.c" gives "/r/src/a.c".
    const QString root =
        m_session->topLevel().isEmpty() ? m_session->repoPath() : m_session->topLevel();
    return root + QLatin1Char('/') + path;
}

void ConflictSheetLogic::refresh() {
    const State state =
        m_session ? stateFor(m_session->stop()->conflictedFiles(), m_session->isApplying(),
                             m_session->stop()->remainingTodoModel()->count())
                  : stateFor({}, false, 0);
    // The whole State is compared with the defaulted operator==, so signals that change nothing
    // visible emit no stateChanged.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}
