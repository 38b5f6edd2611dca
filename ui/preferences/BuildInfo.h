#pragma once

#include <QString>
#include <QUrl>

// Facts fixed when the app is built (see TAVRICK_UPDATE_FEED_URL in ui/CMakeLists.txt).
namespace BuildInfo {
// The CMake project version, e.g. "0.1.0".
QString version();
// Where the updater looks for the newest release.
QUrl updateFeedUrl();
} // namespace BuildInfo
