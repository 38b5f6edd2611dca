#pragma once

#include <QString>
#include <QVariant>

// Settings written off the window's thread, one after another in the order given. QSettings
// writes its whole file and syncs it to disk at every change, which takes 15 to 50 ms on some
// disks: too long for a frame. A QSettings made afterwards sees a write once wait() returned;
// the application object waits for them all as it goes.
namespace SettingsWrites {
void setValue(const QString& key, const QVariant& value);
void remove(const QString& key);
// Until every write asked for so far is on disk.
void wait();
} // namespace SettingsWrites
