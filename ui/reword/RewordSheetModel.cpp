/*
 * Backs the reword sheet for one plan item of a RebaseSession. load fills the item's hash and
 * subject, the original message, the editable text and the loaded flag; save and cancel pass the
 * outcome to the session. Each setter emits only on a real change. A change to the text, the
 * original message or the loaded flag runs refreshDerived, which recomputes status, hasRealChange
 * and canSave and emits only those that moved.
 */
#include "RewordSheetModel.h"

#include "GitRunner.h"
#include "RebaseSession.h"

RewordSheetModel::RewordSheetModel(QObject* parent)
    : QObject(parent) {}

void RewordSheetModel::setSession(RebaseSession* session) {
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void RewordSheetModel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    refreshDerived();
}

RewordSheetModel::Status RewordSheetModel::statusFor(const QString& text,
                                                     const QString& originalMessage) {
    // Both texts are trimmed, so edits only to surrounding whitespace read as Unchanged: "Fix
    // bug\n" against "Fix bug" is Unchanged, and "  " is Empty.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Empty;
    return trimmed == originalMessage.trimmed() ? Unchanged : Changed;
}

QString RewordSheetModel::statusText(Status status) {
    switch (status) {
    case Empty:
        return tr("Empty — saving will leave the original intact");
    case Changed:
        return tr("Will rewrite this commit's message");
    case Unchanged:
        return tr("Unchanged — saving will leave it as-is");
    }
    // Reached only with a value outside the enum, which gives empty text.
    return {};
}

void RewordSheetModel::load(const QString& id) {
    // -1 when there is no session or the id is not in the plan, which leads to the empty state
    // below.
    const int row = m_session ? m_session->planModel()->indexOf(id) : -1;
    // Marked not loaded before the item and texts switch, so views see loaded go false during the
    // change.
    setLoaded(false);
    const std::optional<PlanItem> item =
        row >= 0 ? std::optional(m_session->plan()[row]) : std::nullopt;
    setItem(id, item ? item->commit.shortHash : QString(), item ? item->commit.subject : QString(),
            item.has_value());
    // For an unknown id, the item is cleared with hasItem false, both texts are emptied, and
    // loaded stays false.
    if (!item) {
        setOriginalMessage({});
        setText({});
        return;
    }

    // Falls back to the plan's subject when there is no repository path, when git gives an empty
    // message, or when git fails to launch.
    QString original = item->commit.subject;
    if (!m_session->repoPath().isEmpty()) {
        try {
            const QString message =
                RebaseEngine(GitRunner(m_session->repoPath())).message(item->commit.fullHash);
            if (!message.isEmpty())
                original = message.trimmed();
        } catch (const GitLaunchError&) {
        }
    }
    setOriginalMessage(original);
    // A reword already stored in the plan is reopened for editing. Otherwise the text starts as
    // the original message.
    setText(item->newMessage.value_or(original));
    setLoaded(true);
}

void RewordSheetModel::save() {
    // Saves only when canSave() allows it and a session exists; the original message is passed
    // along with the new text.
    if (canSave() && m_session)
        m_session->saveReword(m_planItemID, m_text, m_originalMessage);
}

void RewordSheetModel::cancel() {
    // Without a session, cancelling does nothing.
    if (m_session)
        m_session->cancelReword();
}

void RewordSheetModel::setItem(const QString& id, const QString& shortHash, const QString& subject,
                               bool exists) {
    // One itemChanged covers all four fields, and none fires when all of them match.
    if (m_planItemID == id && m_shortHash == shortHash && m_subject == subject &&
        m_hasItem == exists)
        return;
    m_planItemID = id;
    m_shortHash = shortHash;
    m_subject = subject;
    m_hasItem = exists;
    emit itemChanged();
}

void RewordSheetModel::setOriginalMessage(const QString& message) {
    if (m_originalMessage == message)
        return;
    m_originalMessage = message;
    emit originalMessageChanged();
    refreshDerived();
}

void RewordSheetModel::setLoaded(bool loaded) {
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    emit loadedChanged();
    refreshDerived();
}

void RewordSheetModel::refreshDerived() {
    const Status status = statusFor(m_text, m_originalMessage);
    if (m_status != status) {
        m_status = status;
        emit statusChanged();
    }
    // Only Changed counts as a real change; Empty and Unchanged both leave the commit's message as
    // it is.
    const bool realChange = status == Changed;
    if (m_hasRealChange != realChange) {
        m_hasRealChange = realChange;
        emit hasRealChangeChanged();
    }
    if (m_canSave != canSave()) {
        m_canSave = canSave();
        emit canSaveChanged();
    }
}
