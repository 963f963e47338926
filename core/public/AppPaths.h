#pragma once
// Files and folders "beside the program": the INI files, photos,
// fingerprint templates, report templates and sounds. Tests point the base
// folder at a temporary folder of their own.

#include <QString>

namespace apppaths {

QString baseDir();                     // the running program's folder, unless set
void setBaseDir(const QString &dir);   // tests; empty restores the default
QString file(const QString &name);     // baseDir() + "/" + name

QString sysSetupIni();                 // "SysSetup.ini"
QString sysSetup2Ini();                // "Sys_Setup.ini"
QString gridIni();                     // "Grid.ini"
// The running program's name ("Pranadesk", "Pranagate"); the desk's when unset.
QString programName();
// A file of this program's own beside it: the program's name + suffix
// ("Pranadesk" + ".deploy.ini"), so that the desk and the door keep theirs apart.
QString programFile(const QString &suffix);

// A file name made from outside text (a card number, a staff name) or
// empty when the text could reach outside its folder: no separators, no
// "..", no control characters, not empty.
QString safeFileName(const QString &text);
// folder beside the program + safeFileName(stem) + suffix; empty when the
// stem is refused. The folder is created when missing.
QString fileIn(const QString &folder, const QString &stem, const QString &suffix);

} // namespace apppaths

namespace photo {
// The photo file of a member (zt "hy", by card number) or staff member
// (any other zt, by name) beside the program; empty when the name cannot
// be a file name.
QString photoPath(const QString &hykh, const QString &zt);
} // namespace photo
