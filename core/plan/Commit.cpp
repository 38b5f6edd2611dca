/*
 * Turns a commit's author time into a short age label for the commit list, and hashes a commit
 * over all six of its fields so that equal commits hash alike.
 */
#include "Commit.h"

#include <QDateTime>
#include <QHashFunctions>

#include <cmath>

QString Commit::relativeAge() const {
    return relativeAge(QDateTime::currentMSecsSinceEpoch() / 1000.0);
}

QString Commit::relativeAge(double nowSeconds) const {
    const double age = nowSeconds - timestamp;
    if (std::isnan(age) || age < 60)
        return QStringLiteral("now");
    struct Unit {
        double below;
        double size;
        const char* suffix;
    };
    static constexpr Unit units[] = {
        {3600, 60, "m"},        {86400, 3600, "h"},        {604800, 86400, "d"},
        {2592000, 604800, "w"}, {31536000, 2592000, "mo"},
    };
    // Units are tried smallest first, and the first whose bound exceeds the age divides it,
    // truncating: 90000 s is under 604800, so 90000/86400 gives "1d".
    for (const Unit& unit : units) {
        if (age < unit.below)
            return QString::number(static_cast<qint64>(age / unit.size)) +
                   QLatin1String(unit.suffix);
    }
    return QString::number(static_cast<qint64>(age / 31536000)) + QLatin1String("y");
}

size_t qHash(const Commit& commit, size_t seed) {
    return qHashMulti(seed, commit.fullHash, commit.shortHash, commit.subject, commit.author,
                      commit.date, commit.timestamp);
}
