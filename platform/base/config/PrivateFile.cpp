/*
 * Creates secret files with owner-only access and reads their first line, going through ensure()
 * first, so that a file that cannot be made private is not read and the fallback is returned.
 */
#include "platform/base/config/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace privatefile {

bool ensure(const QString &path, const QByteArray &defaultContent, QString *error)
{
    QFile f(path);
    if (!f.exists()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile s(path);
        if (!s.open(QIODevice::WriteOnly)) {
            if (error)
                *error = s.errorString();
            return false;
        }
        // Access is narrowed before the content is written and before commit() gives the file its
        // name.
        s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        s.write(defaultContent);
        if (!s.commit()) {
            if (error)
                *error = s.errorString();
            return false;
        }
    }
    // On Unix, Qt reports the current user's rights as the User flags too; without them here an
    // already private file would count as too open.
    const auto wanted = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if ((f.permissions() & ~wanted) != 0 && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QString readSecret(const QString &path, const QString &fallback)
{
    if (!ensure(path, fallback.toUtf8() + '\n'))
        return fallback;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fallback;
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    return line;
}

} // namespace privatefile
