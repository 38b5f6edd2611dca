#pragma once

#include <QString>

#include <stdexcept>

// Base of everything the core throws; description() is the text the user sees.
class TavrickError : public std::runtime_error {
public:
    explicit TavrickError(const QString& description)
        : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

// A temporary file, folder or permission could not be written.
class FileSystemError : public TavrickError {
public:
    using TavrickError::TavrickError;
};
