#pragma once
// The receipt printer's name as the settings keep it. The printer boxes
// list the spooler's entries as "QUEUE on DEVICE"; the desk's print
// settings, its payment settings and the door's settings all store the
// same part of an entry.

#include <QString>

class IniFile;

namespace printing {

// The text after the first " on " when there is one, else the entry whole.
QString printerNameToSave(const QString &entry);

// What every receipt on the receipt printer shares, as the desk's print
// settings and the door's settings both store it in section "xp".
struct ReceiptHead {
    QString printer; // the box's entry, stored by printerNameToSave
    QString bt1, bt2, jz1, jz2;
    int blankLines = 0;
    int copies = 1;
};
// Read with the defaults both dialogs offer (10 blank lines, one copy).
ReceiptHead readReceiptHead(const IniFile &ini);
void writeReceiptHead(IniFile &ini, const ReceiptHead &h);

} // namespace printing
