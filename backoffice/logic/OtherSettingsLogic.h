#pragma once
// The rules of the other-settings dialog without a window: the Xtcs row as
// the dialog shows it, the one statement that saves it (numbers in plain
// decimal notation whatever the locale), and the IC-card reader options of
// section IC of Sys_Setup.ini with their checks.

#include "platform/base/data/DataSet.h"

#include <QString>

class IniFile;

namespace othersettings {

struct XtcsForm {
    double hyxfjf = 0, jsrjf = 0; // Xtcs_Hyxfjf, Xtcs_Jsrjf
    int dhjf = 0, dhhj = 0;
    bool lkcxs = false, useId = false, useIdcx = false, hyskmhcx = false, cxlxdh = false, hyxfzdqc = false,
         hyznsk = false, hytcsk = false, hyjsmm = false, showHyxx = false, sjtx = false;
    bool forceOpen = false; // CheckBox_Qzkk
    int forceOpenDays = 0;  // AdvEdit_Qzkk
    int sksj = 0, hysrtx = 0, hydqtx = 0, ygdqtx = 0, lftx = 0;
    int lockerKind = 0;     // 0 freed automatically, 1 by hand, -1 neither chosen
    double lateFee = 0;     // Xtcs_Ygdqje
};

// The 23 columns, in the order the statement writes them.
QString columnsSql();
XtcsForm formFromRow(const DataSet &row);
// One update of the single row (no row condition). The days of a forced
// opening only when ticked, else 0; the late fee 0 with automatic freeing.
QString updateSql(const XtcsForm &f);

struct IcForm {
    bool on = false;  // ICzt
    int type = 0;     // IClx: 0 "4442卡", 1 "M1卡"
    int port = 0;     // ICdk: 0..3
    QString password; // clear text
};
IcForm loadIc(const IniFile &ini, const QString &clearPassword);
// Empty when the options may be saved.
QString checkIc(const IcForm &f);
// Writes ICzt, IClx and ICdk; the password goes through the card module's
// protected form (WriteCardPassword).
void saveIcOptions(IniFile &ini, const IcForm &f);

} // namespace othersettings
