#include "GitRunner.h"

#include "GitPath.h"
#include "GitText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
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

// Variables that point git at a repository, its work tree, index, objects or refs. Inherited
// from whatever started Tavrick (a hook, `git --git-dir=... tavrick`, a shell that exported
// GIT_DIR), they would make git work on that repository instead of the folder it runs in.
// git's own list (`git rev-parse --local-env-vars`, fixed here so no run costs a process and
// every git gets the same treatment) and GIT_NAMESPACE. The `-c` configuration of the command
// that started us stays (GIT_CONFIG_PARAMETERS, GIT_CONFIG_COUNT): git keeps it too when it
// moves into another repository, a submodule's.
const QStringList& repositoryVariables() {
    static const QStringList variables{
        QStringLiteral("GIT_ALTERNATE_OBJECT_DIRECTORIES"),
        QStringLiteral("GIT_COMMON_DIR"),
        QStringLiteral("GIT_CONFIG"),
        QStringLiteral("GIT_DIR"),
        QStringLiteral("GIT_GRAFT_FILE"),
        QStringLiteral("GIT_IMPLICIT_WORK_TREE"),
        QStringLiteral("GIT_INDEX_FILE"),
        QStringLiteral("GIT_INTERNAL_SUPER_PREFIX"),
        QStringLiteral("GIT_NAMESPACE"),
        QStringLiteral("GIT_NO_REPLACE_OBJECTS"),
        QStringLiteral("GIT_OBJECT_DIRECTORY"),
        QStringLiteral("GIT_PREFIX"),
        QStringLiteral("GIT_REPLACE_REF_BASE"),
        QStringLiteral("GIT_SHALLOW_FILE"),
        QStringLiteral("GIT_WORK_TREE"),
    };
    return variables;
}

bool cancelled(const CancelFlag& flag) {
    return flag && flag->load();
}

#ifdef Q_OS_UNIX
// Whether anything of the process group still runs. A finished process nobody reaps (an
// orphan under an init that does not reap) is only an entry in a table and counts as gone.
bool groupRuns(pid_t group) {
    if (::kill(-group, 0) != 0)
        return errno == EPERM;
#ifdef Q_OS_LINUX
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        if (pid.isEmpty() || !pid[0].isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold anything, so read after its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z" &&
            fields[0] != "X")
            return true;
    }
    return false;
#else
    return true;
#endif
}

// Waits until git has exited and its group is empty, or the deadline passes.
bool waitForGroup(QProcess& process, pid_t group, QDeadlineTimer deadline) {
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(20);
        else if (groupRuns(group))
            QThread::msleep(20);
        else
            return true;
    }
    return false;
}
#endif

GitLaunchError launchError(const QProcess& process) {
    return GitLaunchError(
        QStringLiteral("Could not run %1: %2").arg(process.program(), process.errorString()));
}

void stop(QProcess& process, qint64 processGroup) {
    // A git still starting may not have left our process group for its own yet.
    if (process.state() == QProcess::Starting)
        process.waitForStarted(-1);
#ifdef Q_OS_UNIX
    // git runs hooks and helpers of its own, and one may ignore SIGTERM or outlive git: stop
    // the whole group, politely first so git removes its lock files, and return only once
    // nothing of it runs, so nothing changes the repository after the caller puts it back.
    // The group was taken when git started: once git has exited QProcess no longer knows it.
    const auto group = static_cast<pid_t>(processGroup);
    if (group > 0) {
        ::kill(-group, SIGTERM);
        if (!waitForGroup(process, group, QDeadlineTimer(2000))) {
            ::kill(-group, SIGKILL);
            waitForGroup(process, group, QDeadlineTimer(30000));
        }
    }
#else
    Q_UNUSED(processGroup)
#endif
    process.kill();
    process.waitForFinished(-1);
}
} // namespace

QProcessEnvironment GitRunner::inheritedEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : repositoryVariables())
        environment.remove(variable);
    return environment;
}

GitRunner::Pending GitRunner::start(const QStringList& args, const QMap<QString, QString>& env,
                                    const std::optional<QByteArray>& input) const {
    return launch(args, env, input, false);
}

GitRunner::Pending GitRunner::converse(const QStringList& args,
                                       const QMap<QString, QString>& env) const {
    return launch(args, env, std::nullopt, true);
}

GitRunner::Pending GitRunner::launch(const QStringList& args, const QMap<QString, QString>& env,
                                     const std::optional<QByteArray>& input,
                                     bool keepInputOpen) const {
    if (cancelled(m_cancel))
        throw GitCancelled();
    auto process = std::make_unique<QProcess>();
    process->setProgram(GitPath::resolved());
    process->setArguments(args);
    process->setWorkingDirectory(m_cwd);

    QProcessEnvironment environment = inheritedEnvironment();
    for (auto it = quietDefaults().cbegin(); it != quietDefaults().cend(); ++it)
        environment.insert(it.key(), it.value());
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    if (!m_config.isEmpty()) {
        int count = environment.value(QStringLiteral("GIT_CONFIG_COUNT")).toInt();
        for (const auto& [key, value] : m_config) {
            environment.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(count), key);
            environment.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(count), value);
            ++count;
        }
        environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(count));
    }
    process->setProcessEnvironment(environment);

    if (!input && !keepInputOpen)
        process->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A session of its own has no controlling terminal: a hook or a credential helper that
    // would read /dev/tty fails at once instead of waiting for someone at our terminal.
    process->setChildProcessModifier([] { ::setsid(); });
#endif

    // Not waited for: the first wait, read or write finds out whether git started, so runs
    // started one after another get going side by side.
    process->start();
    if (process->state() == QProcess::NotRunning)
        throw launchError(*process);

    if (input) {
        // Kept until git reads it. A git that stops reading early only makes the write fail;
        // its exit status tells why.
        process->write(*input);
        if (!keepInputOpen)
            process->closeWriteChannel();
    }
    const qint64 group = process->processId();
    return Pending(std::move(process), group, m_cancel);
}

GitRunner::Pending::Pending(std::unique_ptr<QProcess> process, qint64 group, CancelFlag cancel)
    : m_process(std::move(process))
    , m_group(group)
    , m_cancel(std::move(cancel)) {}

GitRunner::Pending::Pending(Pending&&) noexcept = default;
GitRunner::Pending& GitRunner::Pending::operator=(Pending&&) noexcept = default;

GitRunner::Pending::~Pending() {
    if (m_process && m_process->state() != QProcess::NotRunning)
        stop(*m_process, m_group);
}

void GitRunner::Pending::write(const QByteArray& data) {
    m_process->write(data);
}

void GitRunner::Pending::closeInput() {
    m_process->closeWriteChannel();
}

std::optional<QByteArray> GitRunner::Pending::readLine() {
    QProcess& process = *m_process;
    while (!process.canReadLine()) {
        if (process.error() == QProcess::FailedToStart)
            throw launchError(process);
        if (process.state() == QProcess::NotRunning)
            return std::nullopt;
        process.waitForReadyRead(50);
    }
    return process.readLine().chopped(1);
}

GitRunner::RawResult GitRunner::Pending::waitRaw() {
    QProcess& process = *m_process;
    process.closeWriteChannel();
    // QProcess drains stdout and stderr together while it waits, so neither pipe can fill up.
    if (!m_cancel) {
        process.waitForFinished(-1);
    } else {
        while (process.state() != QProcess::NotRunning) {
            if (cancelled(m_cancel)) {
                stop(process, m_group);
                throw GitCancelled();
            }
            process.waitForFinished(50);
        }
    }

    if (process.error() == QProcess::FailedToStart)
        throw launchError(process);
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
