#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QThreadPool;

// Tavrick's private folders in the temporary folder: a forecast's objects
// (tavrick-preview-XXXXXX) and an apply's run (tavrick-XXXXXX, with the reword messages). Each
// is removed by the run that made it; one left by a run that was killed is removed by a later
// start, once a marker inside shows that the process that made it is gone.
namespace TemporaryFolders {
// Names this process as the maker of `folder`, one of ours just made. Best effort: a folder
// without the marker is only never cleaned up.
void claim(const QString& folder);
// Removes from `parent` the folders named as ours, owned by this user (not links), whose
// maker is gone and that were last changed before `changedBefore`. Returns the paths removed.
QStringList removeStale(const QString& parent, const QDateTime& changedBefore);
// removeStale over the temporary folder for folders untouched for 12 hours, on `pool`.
void removeStaleInBackground(QThreadPool* pool);
} // namespace TemporaryFolders
