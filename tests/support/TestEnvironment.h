#pragma once

#include <QTemporaryDir>

// Gives a test process its own HOME, config, runtime and temporary folders and a git
// configuration of its own, so no test reads or writes the user's settings or repositories.
// Construct it before the Qt application object.
class TestEnvironment {
public:
    TestEnvironment();
    const QString& root() const { return m_rootPath; }

private:
    QTemporaryDir m_root;
    QString m_rootPath;
};

#define TAVRICK_TEST_MAIN_WITH_APP(AppClass, TestClass)                                            \
    int main(int argc, char** argv) {                                                              \
        TestEnvironment environment;                                                               \
        AppClass app(argc, argv);                                                                  \
        AppClass::setOrganizationName(QStringLiteral("Tavrick"));                                  \
        AppClass::setApplicationName(QStringLiteral("Tavrick"));                                   \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#define TAVRICK_TEST_MAIN(TestClass) TAVRICK_TEST_MAIN_WITH_APP(QCoreApplication, TestClass)
