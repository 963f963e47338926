#pragma once
// The print settings of section "xp" of SysSetup.ini without a window: what
// the print-settings dialog loads, and its save in the order the receipts
// expect (the switch and the printer kind first, then the receipt-printer
// keys only after their checks passed).

#include <QString>

class IniFile;

namespace printsettings {

enum class Kind { None = -1, Receipt = 0, Ordinary = 1 };

struct PrintForm {
    bool printReceipt = false; // CheckBox_Dyxp
    Kind kind = Kind::Receipt; // RadioButton_Xp
    QString printer;           // the chosen printer entry; empty: none
    QString bt1, bt2, jz1, jz2;
    int blankLines = 10; // kh
    int copies = 1;      // fs
    bool logo = false, qrCode = false;
    QString logoPath, qrPath;
    bool phone = false; // CheckBox_Dylxdh
};

// Load_Print. The receipt-printer fields are read only when the file says
// "receipt printer"; otherwise they keep the form's defaults. `printer` is
// Print_Name as stored; the dialog selects the entry equal to it.
PrintForm load(const IniFile &ini);

enum class Focus { None, Printer, Logo, QrCode };
struct Refusal {
    QString message; // empty: saved
    Focus focus = Focus::None;
    bool ok() const { return message.isEmpty(); }
};
// Save_Print: writes CheckBox_Dyxp and RadioButton_Xp, then with the receipt
// printer checks and writes the rest; a refusal leaves those unwritten.
Refusal save(IniFile &ini, const PrintForm &form);

// The template files of the nine ordinary-printer buttons, in button order
// (Button3 .. Button11): captions and file names under "report/".
struct Template {
    const char *caption;
    const char *file;
};
const Template *templates(int *count);

} // namespace printsettings
