#pragma once

#include "GitRunner.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One `git update-ref --stdin` transaction, held open between prepare and commit: once
// prepared, every ref in it is locked at its expected old value, so a commit cannot fail over
// a ref someone moved. Dropped before its commit, it is aborted and nothing moves; git aborts
// it too when this process dies and its input closes.
class RefTransaction {
public:
    // `message` goes to the reflog of every ref the transaction moves. git starts at once,
    // so it is ready by the time the transaction is prepared.
    RefTransaction(const GitRunner& git, const QString& message);
    ~RefTransaction();
    RefTransaction(const RefTransaction&) = delete;
    RefTransaction& operator=(const RefTransaction&) = delete;

    // `oldValue` "" takes the ref wherever it is.
    void update(const QString& ref, const QString& newValue, const QString& oldValue = {});
    void verify(const QString& ref, const QString& value);

    // git's reason when it refused; none once every ref is locked (prepare) or moved (commit).
    // git ends after the commit; dropping the transaction waits for that.
    std::optional<QString> prepare();
    std::optional<QString> commit();

private:
    // Reads git's answer to `command`; its reason when it refused, having ended.
    std::optional<QString> answered(const QByteArray& command);

    GitRunner::Pending m_git;
    QByteArray m_commands;
    bool m_started = false;
    bool m_open = true;
};
