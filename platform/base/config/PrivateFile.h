#pragma once
// Files that hold secrets (the connection password, deployment settings):
// readable and writable by their owner only.

#include <QString>

namespace privatefile {

// Creates the file with `defaultContent` when it does not exist, and takes
// away any access of group and others. Returns false when the file cannot
// be made private.
bool ensure(const QString &path, const QByteArray &defaultContent, QString *error = nullptr);

// The first line of the file, trimmed; `fallback` when it cannot be read.
// A missing file is created with `fallback` as its content.
QString readSecret(const QString &path, const QString &fallback);

} // namespace privatefile
