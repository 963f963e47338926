/*
 * Builds the paths of files kept under one base folder, which is the program's own unless
 * setBaseDir has named another. The path functions go through file() and so through baseDir(),
 * which means a changed base applies from the next call, while paths already handed out stay as
 * they were.
 */
#include "core/public/AppPaths.h"

#include "contract/Rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace apppaths {

namespace {
// Guards g_base, which baseDir() may read on one thread while setBaseDir() writes it on another.
QMutex g_mutex;
QString g_base;
} // namespace

QString baseDir()
{
    QMutexLocker l(&g_mutex);
    if (!g_base.isEmpty())
        return g_base;
    // applicationDirPath() needs the application object, so the current folder stands in until one
    // exists.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void setBaseDir(const QString &dir)
{
    QMutexLocker l(&g_mutex);
    g_base = dir;
}

QString file(const QString &name)
{
    return QDir(baseDir()).filePath(name);
}

QString sysSetupIni() { return file(QStringLiteral("SysSetup.ini")); }
QString sysSetup2Ini() { return file(QStringLiteral("Sys_Setup.ini")); }
QString gridIni() { return file(QStringLiteral("Grid.ini")); }

QString programName()
{
    return QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Pranadesk")
                                                         : QCoreApplication::applicationName();
}

QString programFile(const QString &suffix)
{
    return file(programName() + suffix);
}

QString safeFileName(const QString &text)
{
    // The server applies the same rule to new card numbers.
    return rules::safeFileStem(text);
}

QString fileIn(const QString &folder, const QString &stem, const QString &suffix)
{
    const QString name = safeFileName(stem);
    // Tested before mkpath, so a refused stem creates no folder.
    if (name.isEmpty())
        return QString();
    const QString dir = file(folder);
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + suffix);
}

} // namespace apppaths

namespace photo {

// The number is trimmed first: " C01 " with "hy" leads to Picture/C01.jpg if safeFileName keeps
// C01 as it is.
QString photoPath(const QString &hykh, const QString &zt)
{
    const QString folder = zt == QLatin1String("hy") ? QStringLiteral("Picture") : QStringLiteral("Personnel");
    return apppaths::fileIn(folder, hykh.trimmed(), QStringLiteral(".jpg"));
}

} // namespace photo
