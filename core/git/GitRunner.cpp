#include "GitRunner.h"

#include "GitPath.h"
#include "GitText.h"

#include <QProcess>
#include <QProcessEnvironment>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif

namespace {
// What every run gets unless the caller says otherwise: nothing may prompt, page or open an
// editor, and reads never take the index lock the user's own git may want.
const QMap<QString, QString>& quietDefaults() {
    static const QMap<QString, QString> defaults{
        {QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0")},
        {QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0")},
        {QStringLiteral("GIT_PAGER"), QStringLiteral("cat")},
        {QStringLiteral("PAGER"), QStringLiteral("cat")},
        {QStringLiteral("GIT_EDITOR"), QStringLiteral(":")},
        {QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral(":")},
    };
    return defaults;
}

bool cancelled(const CancelFlag& flag) {
    return flag && flag->load();
}

void stop(QProcess& process) {
#ifdef Q_OS_UNIX
    // git runs hooks and helpers of its own: stop the whole group, politely first so git
    // removes its lock files.
    const pid_t group = static_cast<pid_t>(process.processId());
    if (group > 0) {
        ::kill(-group, SIGTERM);
        if (!process.waitForFinished(3000))
            ::kill(-group, SIGKILL);
    }
#endif
    process.kill();
    process.waitForFinished(-1);
}
} // namespace

GitRunner::Pending GitRunner::start(const QStringList& args, const QMap<QString, QString>& env,
                                    const std::optional<QByteArray>& input) const {
    if (cancelled(m_cancel))
        throw GitCancelled();
    auto process = std::make_unique<QProcess>();
    process->setProgram(GitPath::resolved());
    process->setArguments(args);
    process->setWorkingDirectory(m_cwd);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = quietDefaults().cbegin(); it != quietDefaults().cend(); ++it)
        environment.insert(it.key(), it.value());
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    process->setProcessEnvironment(environment);

    if (!input)
        process->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A session of its own has no controlling terminal: a hook or a credential helper that
    // would read /dev/tty fails at once instead of waiting for someone at our terminal.
    process->setChildProcessModifier([] { ::setsid(); });
#endif

    process->start();
    if (!process->waitForStarted(-1))
        throw GitLaunchError(
            QStringLiteral("Could not run %1: %2").arg(process->program(), process->errorString()));

    if (input) {
        // A git that stops reading early only makes the write fail; its exit status tells why.
        process->write(*input);
        process->closeWriteChannel();
    }
    return Pending(std::move(process), m_cancel);
}

GitRunner::Pending::Pending(std::unique_ptr<QProcess> process, CancelFlag cancel)
    : m_process(std::move(process))
    , m_cancel(std::move(cancel)) {}

GitRunner::Pending::Pending(Pending&&) noexcept = default;
GitRunner::Pending& GitRunner::Pending::operator=(Pending&&) noexcept = default;

GitRunner::Pending::~Pending() {
    if (m_process && m_process->state() != QProcess::NotRunning)
        stop(*m_process);
}

GitRunner::RawResult GitRunner::Pending::waitRaw() {
    QProcess& process = *m_process;
    // QProcess drains stdout and stderr together while it waits, so neither pipe can fill up.
    if (!m_cancel) {
        process.waitForFinished(-1);
    } else {
        while (process.state() != QProcess::NotRunning) {
            if (cancelled(m_cancel)) {
                stop(process);
                throw GitCancelled();
            }
            process.waitForFinished(50);
        }
    }

    RawResult result;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    // A git killed by a signal has no exit status of its own; report it as a failure.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

GitRunner::Result GitRunner::Pending::wait() {
    const RawResult raw = waitRaw();
    return {GitText::decode(raw.standardOutput), GitText::decode(raw.standardError), raw.exitCode};
}

GitRunner::RawResult GitRunner::runRaw(const QStringList& args, const QMap<QString, QString>& env,
                                       const std::optional<QByteArray>& input) const {
    return start(args, env, input).waitRaw();
}

GitRunner::Result GitRunner::runImpl(const QStringList& args, const QMap<QString, QString>& env,
                                     const std::optional<QString>& input) const {
    return start(args, env,
                 input ? std::optional<QByteArray>(GitText::encode(*input)) : std::nullopt)
        .wait();
}
