/*
 * Builds git argument lists whose output does not depend on user configuration, so the parsers
 * always see one format.
 */
#include "GitFormat.h"

QStringList GitFormat::command(const QString& name) {
    // The -c must come before the command name. With quotePath off, git prints non-ASCII paths as
    // they are instead of as octal escapes.
    return {QStringLiteral("-c"), QStringLiteral("core.quotePath=false"), name};
}

QStringList GitFormat::diffOptions() {
    return {QStringLiteral("--no-ext-diff"),
            QStringLiteral("--no-textconv"),
            QStringLiteral("--no-color"),
            QStringLiteral("--src-prefix=a/"),
            QStringLiteral("--dst-prefix=b/"),
            QStringLiteral("--no-relative"),
            QStringLiteral("--unified=3"),
            QStringLiteral("--submodule=short"),
            QStringLiteral("--ws-error-highlight=none")};
}

QStringList GitFormat::logOptions() {
    return {QStringLiteral("--no-show-signature"), QStringLiteral("--encoding=UTF-8"),
            QStringLiteral("--no-color")};
}

QStringList GitFormat::showCommit(const QString& hash, bool stat) {
    QStringList args = command(QStringLiteral("show"));
    args << QStringLiteral("--pretty=medium") << logOptions() << diffOptions();
    if (stat)
        args << QStringLiteral("--stat");
    // When stat is set, --patch keeps the diff after the summary.
    args << QStringLiteral("--patch") << hash;
    return args;
}
