#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// How a seeded property test runs: every case, or the one `<prefix>_CASE` names, with the
// seed from `<prefix>_SEED` and the number of cases from `<prefix>_CASES`.
struct PropertyCases {
    quint32 seed = 0;
    int count = 0;
    bool single = false;     // one case named: counts over all cases say nothing
    QStringList failed = {}; // the failing cases' numbers

    // Runs each case; one returns "" or what differs. A failure is printed whole, with how to
    // replay it, since QtTest cuts a failure's text short.
    static PropertyCases run(const QByteArray& prefix, quint32 defaultSeed, int defaultCount,
                             const std::function<QString(quint32 seed, int index)>& runCase);
};

// Sets an environment variable for one scope, as if Tavrick had been started with it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
};
