#include "TodoEditorApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>

TodoEditorApp::TodoEditorApp(QObject* parent)
    : QObject(parent) {}

bool TodoEditorApp::start(const QString& todoFile) {
    // git starts its sequence editor at the top of the work tree.
    if (!m_editor.load(todoFile, QDir::currentPath())) {
        // On a failed load no window is made and git gets the editor's error text.
        std::fputs(qPrintable(QStringLiteral("tavrick: %1\n").arg(m_editor.errorText())), stderr);
        return false;
    }
    connect(&m_editor, &TodoEditor::finished, this, [this](bool started) {
        // git follows with "There was a problem with the editor": say what really happened.
        if (!started)
            std::fputs(m_editor.rebaseUnderWay()
                           ? "tavrick: todo list left as it was; the rebase stays stopped\n"
                           : "tavrick: rebase cancelled; nothing was changed\n",
                       stderr);
        // A zero-delay timer quits only once the event loop runs again, after this handler
        // returns.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });

    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Set before load, so the root sees the editor when it is created.
    m_engine.setInitialProperties({{QStringLiteral("editor"), QVariant::fromValue(&m_editor)}});
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/todoeditor/TodoEditorWindow.qml")));
    return window() != nullptr;
}

QWindow* TodoEditorApp::window() const {
    const QList<QObject*> roots = m_engine.rootObjects();
    // Null when the QML failed or its root is not a window; start then returns false.
    return roots.isEmpty() ? nullptr : qobject_cast<QWindow*>(roots.first());
}
