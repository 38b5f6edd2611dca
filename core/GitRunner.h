#pragma once

#include "TavrickError.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Thrown when git cannot be started at all; a non-zero exit status is not an error.
class GitLaunchError : public TavrickError {
public:
    using TavrickError::TavrickError;
};

// Runs the git executable in one folder and hands back both output streams and the exit status.
class GitRunner {
public:
    struct Result {
        QString standardOutput;
        QString standardError;
        int exitCode = 0;

        bool operator==(const Result&) const = default;
    };

    explicit GitRunner(QString cwd)
        : m_cwd(std::move(cwd)) {}

    const QString& cwd() const { return m_cwd; }

    // Blocks until git exits. Without `input` the child inherits our standard input; with it
    // (even empty) git reads exactly that text and then end of file.
    Result runImpl(const QStringList& args, const QMap<QString, QString>& env = {},
                   const std::optional<QString>& input = std::nullopt) const;

private:
    QString m_cwd;
};

// Decodes UTF-8 strictly: invalid bytes give an empty text rather than a partial one.
QString decodeUtf8OrEmpty(const QByteArray& bytes);
