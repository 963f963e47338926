#pragma once
// Settings files in the Windows profile-file form ("[section]" lines and
// "key=value" lines, UTF-8), with the behaviour the programs were written
// against:
//  - section and key names are matched without regard to letter case; the
//    file keeps the spelling it first got;
//  - keys and values are trimmed, and a value wrapped in matching single or
//    double quotes loses them;
//  - a missing file or key reads as the default; reads always see what
//    other programs wrote last (the file is read again when it changed);
//  - every write goes to the file at once: under a lock file beside it the
//    file is read again, changed and replaced atomically, so that several
//    programs (and threads) sharing one file lose none of each other's
//    writes; a write creates the file and its folder;
//  - lines this class cannot read (comments, lines without "=", text that
//    is not UTF-8) are written back unchanged.
// Write routines return false when the file could not be written (folder
// not creatable, lock not obtained, disk full); nothing is cached then.
// Line breaks inside a written value would break the file's structure and
// are written as blanks.
//
// An IniFile is cheap to copy (copies share one cache) and may be used from
// several threads.

#include <QString>
#include <QStringList>

#include <memory>

class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString fileName() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // Decimal, or hexadecimal written "$1F" / "0x1F"; anything else gives
    // the default.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // An integer value: true when not 0. Absent or not an integer: the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;
    double readFloat(const QString &section, const QString &key, double defaultValue = 0.0) const;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    bool writeFloat(const QString &section, const QString &key, double value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSection(const QString &section) const;       // the keys, in file order
    QStringList readSections() const;                            // section names, in file order
    QStringList readSectionValues(const QString &section) const; // "key=value" per key
    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &key);

    struct Private;

private:
    std::shared_ptr<Private> d;
};
