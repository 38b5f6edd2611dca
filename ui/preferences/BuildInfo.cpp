/*
 * Turns the build-time version and feed macros into Qt values.
 */
#include "BuildInfo.h"

QString BuildInfo::version() {
    return QStringLiteral(TAVRICK_VERSION);
}

QUrl BuildInfo::updateFeedUrl() {
    return QUrl(QStringLiteral(TAVRICK_UPDATE_FEED_URL));
}
