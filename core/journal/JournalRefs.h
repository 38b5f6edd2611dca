#pragma once

#include "GitRunner.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The names the journal gives its refs, and reading them.
namespace JournalRefs {
// "20261215-154800" of refs/tavrick-backup/20261215-154800.
QString stampOf(const QString& backupRef);
// The companion ref that holds the backup's journal record.
QString afterRefOf(const QString& backupRef);
// "topic" of refs/heads/topic.
QString branchOf(const QString& ref);
// The values of exactly these refs; a missing one is not in the answer.
QHash<QString, QString> refValues(const GitRunner& git, const QStringList& refs);
} // namespace JournalRefs
