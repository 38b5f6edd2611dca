#pragma once

#include <QString>

// The program git runs as its editor for messages in our rebases (core/messageeditor): it
// answers with the message prepared in the run's private folder.
namespace MessageEditor {
// Where it is: next to the running program, as installed; for a program run from the build
// tree (the application, tests, benchmarks), the one built there. "" when there is none.
QString program();
// What to tell the user when program() finds none.
QString missing();
// GIT_EDITOR for `program` with the prepared messages in `messagesFolder`. git hands the
// value to a shell, so both paths are quoted.
QString command(const QString& program, const QString& messagesFolder);
} // namespace MessageEditor
