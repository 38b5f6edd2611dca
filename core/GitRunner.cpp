#include "GitRunner.h"

#include "GitPath.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

QString decodeUtf8OrEmpty(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

GitRunner::Result GitRunner::runImpl(const QStringList& args, const QMap<QString, QString>& env,
                                     const std::optional<QString>& input) const {
    QProcess process;
    process.setProgram(GitPath::resolved());
    process.setArguments(args);
    process.setWorkingDirectory(m_cwd);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);

    if (!input)
        process.setInputChannelMode(QProcess::ForwardedInputChannel);

    process.start();
    if (!process.waitForStarted(-1))
        throw GitLaunchError(
            QStringLiteral("Could not run %1: %2").arg(process.program(), process.errorString()));

    if (input) {
        // A git that stops reading early only makes the write fail; its exit status tells why.
        process.write(input->toUtf8());
        process.closeWriteChannel();
    }

    // QProcess drains stdout and stderr together while it waits, so neither pipe can fill up.
    process.waitForFinished(-1);

    Result result;
    result.standardOutput = decodeUtf8OrEmpty(process.readAllStandardOutput());
    result.standardError = decodeUtf8OrEmpty(process.readAllStandardError());
    // A git killed by a signal has no exit status of its own; report it as a failure.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}
