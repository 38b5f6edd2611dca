/*
 * Runs numbered cases of a seeded test, with the seed, the count and an optional single case read
 * from environment variables named by a prefix. It collects the indices whose callback returns
 * non-empty text and prints each one with the variables that replay it. ScopedVariable sets a
 * variable for its lifetime and unsets it when destroyed.
 */
#include "PropertyCases.h"

#include <QtGlobal>

namespace {
int environmentNumber(const QByteArray& name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name.constData(), &ok);
    return ok ? value : fallback;
}
} // namespace

PropertyCases PropertyCases::run(const QByteArray& prefix, quint32 defaultSeed, int defaultCount,
                                 const std::function<QString(quint32, int)>& runCase) {
    PropertyCases cases;
    cases.seed = quint32(environmentNumber(prefix + "_SEED", int(defaultSeed)));
    cases.count = environmentNumber(prefix + "_CASES", defaultCount);
    // -1 means every case runs; an index at or past the count runs none.
    const int only = environmentNumber(prefix + "_CASE", -1);
    cases.single = only >= 0;
    // The loop counts over every index even for one case, so `index` keeps the numbering of a full
    // run.
    for (int index = 0; index < cases.count; ++index) {
        if (cases.single && index != only)
            continue;
        const QString failure = runCase(cases.seed, index);
        if (failure.isEmpty())
            continue;
        qWarning("── seed %u, case %d (replay: %s_SEED=%u %s_CASE=%d) ──\n%s", cases.seed, index,
                 prefix.constData(), cases.seed, prefix.constData(), index, qPrintable(failure));
        cases.failed.append(QString::number(index));
    }
    return cases;
}

ScopedVariable::ScopedVariable(const char* name, const QByteArray& value)
    : m_name(name) {
    qputenv(name, value);
}

ScopedVariable::~ScopedVariable() {
    qunsetenv(m_name);
}
