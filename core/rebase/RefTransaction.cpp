#include "RefTransaction.h"

#include "GitText.h"

RefTransaction::RefTransaction(const GitRunner& git, const QString& message)
    : m_git(git.uncancellable().converse({QStringLiteral("update-ref"), QStringLiteral("--stdin"),
                                          QStringLiteral("-m"), message})) {}

RefTransaction::~RefTransaction() {
    if (m_open && m_started)
        m_git.write("abort\n");
    try {
        m_git.waitRaw();
    } catch (const GitLaunchError&) {
        // git never ran: nothing was locked.
    }
}

void RefTransaction::update(const QString& ref, const QString& newValue, const QString& oldValue) {
    m_commands += "update " + GitText::encode(ref) + ' ' + newValue.toLatin1();
    if (!oldValue.isEmpty())
        m_commands += ' ' + oldValue.toLatin1();
    m_commands += '\n';
}

void RefTransaction::verify(const QString& ref, const QString& value) {
    m_commands += "verify " + GitText::encode(ref) + ' ' + value.toLatin1() + '\n';
}

std::optional<QString> RefTransaction::prepare() {
    m_started = true;
    // One write, one wait: git answers "start" and "prepare" in turn.
    m_git.write("start\n" + m_commands + "prepare\n");
    if (const std::optional<QString> refused = answered("start"))
        return refused;
    return answered("prepare");
}

std::optional<QString> RefTransaction::commit() {
    m_git.write("commit\n");
    const std::optional<QString> refused = answered("commit");
    // Once git said so, the refs have moved and their locks are gone: the caller goes on
    // while git ends.
    m_open = false;
    m_git.closeInput();
    return refused;
}

std::optional<QString> RefTransaction::answered(const QByteArray& command) {
    const std::optional<QByteArray> answer = m_git.readLine();
    if (answer && *answer == command + ": ok")
        return std::nullopt;
    // git ends the session on an error, after saying why.
    m_open = false;
    const GitRunner::Result ended = m_git.wait();
    const QString reason = ended.standardError.trimmed();
    return reason.isEmpty()
               ? QStringLiteral("git update-ref stopped at “%1”.").arg(QString::fromLatin1(command))
               : reason;
}
