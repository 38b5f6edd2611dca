#pragma once

#include "TavrickError.h"

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class QProcess;

// Thrown when git cannot be started at all; a non-zero exit status is not an error.
class GitLaunchError : public TavrickError {
public:
    using TavrickError::TavrickError;
};

// Thrown when a run was cancelled: git was stopped before it finished.
class GitCancelled : public TavrickError {
public:
    GitCancelled()
        : TavrickError(QStringLiteral("Cancelled.")) {}
};

// Set from any thread to stop the runs of every runner that shares it.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Runs the git executable in one folder and hands back both output streams and the exit status.
// git never waits for a person: its standard input is empty unless input is given, it has no
// terminal to open, no pager and no editor but the ones a caller puts in `env`.
class GitRunner {
public:
    // Text decoded without loss (GitText): invalid UTF-8 bytes survive a round trip.
    struct Result {
        QString standardOutput;
        QString standardError;
        int exitCode = 0;

        bool operator==(const Result&) const = default;
    };
    struct RawResult {
        QByteArray standardOutput;
        QByteArray standardError;
        int exitCode = 0;
    };

    // A run started with start(): git goes on while the caller does other work. A run whose
    // result nobody takes is stopped when it goes out of scope.
    class Pending {
    public:
        Pending(Pending&&) noexcept;
        Pending& operator=(Pending&&) noexcept;
        ~Pending();

        // Blocks until git exits (its input closed first). Throws GitCancelled once the
        // runner's flag is set, GitLaunchError when git could not start.
        RawResult waitRaw();
        Result wait();

        // For a run started with converse(): hands git more input, and reads its answer line by
        // line (without the newline; none once git has ended without one).
        void write(const QByteArray& data);
        std::optional<QByteArray> readLine();
        // Ends git's input once what was written is read; git goes on to its end.
        void closeInput();

    private:
        friend class GitRunner;
        Pending(std::unique_ptr<QProcess> process, qint64 group, CancelFlag cancel);

        std::unique_ptr<QProcess> m_process;
        qint64 m_group = 0; // git's process group: its own, as it leads a session of its own
        CancelFlag m_cancel;
    };

    explicit GitRunner(QString cwd, CancelFlag cancel = {})
        : m_cwd(std::move(cwd))
        , m_cancel(std::move(cancel)) {}

    const QString& cwd() const { return m_cwd; }
    const CancelFlag& cancelFlag() const { return m_cancel; }
    // The same runner (and cancel flag) in another folder.
    GitRunner in(const QString& cwd) const {
        GitRunner runner(cwd, m_cancel);
        runner.m_config = m_config;
        return runner;
    }
    // The same folder, and a run that nothing can cancel (for putting things back).
    GitRunner uncancellable() const {
        GitRunner runner(m_cwd);
        runner.m_config = m_config;
        return runner;
    }
    // The same runner with a configuration value every run sees, as `git -c` would give it
    // (through GIT_CONFIG_COUNT, after any the environment already holds).
    GitRunner withConfig(const QString& key, const QString& value) const {
        GitRunner runner = *this;
        runner.m_config.append({key, value});
        return runner;
    }

    // Blocks until git exits. Throws GitLaunchError, or GitCancelled once the flag is set.
    Result runImpl(const QStringList& args, const QMap<QString, QString>& env = {},
                   const std::optional<QString>& input = std::nullopt) const;
    RawResult runRaw(const QStringList& args, const QMap<QString, QString>& env = {},
                     const std::optional<QByteArray>& input = std::nullopt) const;
    // Tavrick's environment less what would point git at another repository than the folder
    // it runs in (GIT_DIR, GIT_WORK_TREE, GIT_INDEX_FILE, ...): the base of every git run.
    static QProcessEnvironment inheritedEnvironment();

    // Starts git and returns at once. Throws GitCancelled once the flag is set; a git that
    // cannot start throws GitLaunchError where its answer is taken.
    Pending start(const QStringList& args, const QMap<QString, QString>& env = {},
                  const std::optional<QByteArray>& input = std::nullopt) const;
    // Starts git with its input left open, for a conversation (`update-ref --stdin`): closing
    // it, or dropping the run, ends git's side.
    Pending converse(const QStringList& args, const QMap<QString, QString>& env = {}) const;

private:
    Pending launch(const QStringList& args, const QMap<QString, QString>& env,
                   const std::optional<QByteArray>& input, bool keepInputOpen) const;

    QString m_cwd;
    CancelFlag m_cancel;
    QList<std::pair<QString, QString>> m_config;
};
