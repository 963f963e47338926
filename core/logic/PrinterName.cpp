/*
 * Moves the shared receipt settings between ini section "xp" and a ReceiptHead. The printer entry
 * is shortened only on writing, so a head read back holds the stored name and not the entry of the
 * printer box.
 */
#include "core/logic/PrinterName.h"

#include "platform/base/ini/IniFile.h"

namespace printing {

QString printerNameToSave(const QString &entry)
{
    // The 4 is the length of " on ": in "Desk on LPT1" it is found at 4, so the text from index 8,
    // "LPT1", is kept.
    const int at = entry.indexOf(QLatin1String(" on "));
    return at < 0 ? entry : entry.mid(at + 4);
}

ReceiptHead readReceiptHead(const IniFile &ini)
{
    const QString xp = QStringLiteral("xp");
    ReceiptHead h;
    h.printer = ini.readString(xp, QStringLiteral("Print_Name"));
    h.bt1 = ini.readString(xp, QStringLiteral("bt1"));
    h.bt2 = ini.readString(xp, QStringLiteral("bt2"));
    h.jz1 = ini.readString(xp, QStringLiteral("jz1"));
    h.jz2 = ini.readString(xp, QStringLiteral("jz2"));
    h.blankLines = ini.readInteger(xp, QStringLiteral("kh"), 10);
    h.copies = ini.readInteger(xp, QStringLiteral("fs"), 1);
    return h;
}

void writeReceiptHead(IniFile &ini, const ReceiptHead &h)
{
    const QString xp = QStringLiteral("xp");
    ini.writeString(xp, QStringLiteral("Print_Name"), printerNameToSave(h.printer));
    ini.writeString(xp, QStringLiteral("bt1"), h.bt1);
    ini.writeString(xp, QStringLiteral("bt2"), h.bt2);
    ini.writeString(xp, QStringLiteral("jz1"), h.jz1);
    ini.writeString(xp, QStringLiteral("jz2"), h.jz2);
    ini.writeInteger(xp, QStringLiteral("kh"), h.blankLines);
    ini.writeInteger(xp, QStringLiteral("fs"), h.copies);
}

} // namespace printing
