#pragma once

#include "core/logic/sql/MemberSql.h" // BuildMember_SQL
// System parameters of the whole studio (table Xtcs), the PC-local
// switches, the base member query that every member list extends, the
// program's date formats and the chart colours.

#include <QColor>
#include <QDate>
#include <QString>


// The values belong to the system parameters (core/state/SystemParams.h);
// these names refer to its fields. Frames that follow them connect to
// appState().params().changed(), which Set_Setup emits once when loaded.
extern bool &Xtcs_UseID;     // 会员使用ID卡
extern bool &Xtcs_UseIDcx;   // 启用ID卡并可以用模糊查询
extern bool &Xtcs_Hyskmhcx;  // 会员刷卡时使用模糊查询
extern bool &Xtcs_Cxlxdh;    // 会员刷卡时查询联系电话
extern bool &Xtcs_Hyznsk;    // 会员只能刷卡登记
extern bool &Xtcs_Hytcsk;    // 会员退场时必须刷卡
extern bool &Xtcs_Hyxfzdqc;  // 会员消费完自动清除会员信息
extern bool &Xtcs_Lkcxs;     // 零库存允许销售
extern bool &Xtcs_Hyjsmm;    // 健身登记启用密码验证
extern bool &Xtcs_ShowHyxx;  // 只显示本店的会员信息
extern double &Xtcs_Hyxfjf;  // amount of consumption per point (four decimals)
extern int &Xtcs_Dhjf;       // points that buy membership days
extern int &Xtcs_Dhhj;       // days bought by those points
extern int &Xtcs_Hydqtx;     // membership-expiry reminder lead (days)
extern int &Xtcs_Ygdqtx;     // locker-expiry reminder lead (days)
extern int &Xtcs_Sjtx;       // birthday reminder lead (days; column Xtcs_Hysrtx)
extern int &Xtcs_Lftx;       // days since the last visit before a reminder

extern bool &Xtsc_Zw;        // a fingerprint reader is attached to this PC
extern bool &Xtsc_ICzt;      // an IC-card reader is in use on this PC

// The base member query; ends with a blank, callers append "and ..." conditions.
extern QString &Member_SQL;

// Bar colours of the statistics charts, taken in turn.
extern QColor (&ys)[9];
QColor chartColor(int bar); // ys[bar % 9]
void setChartColors();      // ys back to the nine default colours

// Puts every parameter of Set_Setup (core/shell/SetSetup.h) back to false / 0
// (as before Set_Setup).
void ResetSetup();
// Copies the parameters from the first row of a dataset holding the
// seventeen Xtcs columns (also used by the other-settings dialog, which
// announces the change itself when its refresh is complete).
class DataSet;
void LoadXtcsRow(const DataSet &row);
// The SQL text of the seventeen columns as the globals read them.
QString XtcsColumnsSql();

// The branch condition member lists add to Member_SQL: empty for the
// operator "01" or with Xtcs_ShowHyxx off, else " and Member.Chain_ID='..' ".
QString MemberChainScope();

// The program's own date and time formats (the date and time editors take
// them through SetDateFormat, core/shell/SetSetup.h).
extern const QString ShortDateFormat;  // "yyyy-MM-dd"
extern const QString LongDateFormat;   // "yyyy-MM-dd"
extern const QString LongTimeFormat;   // "HH:mm:ss"
QString FormatDate(const QDate &d);
QString FormatDateTime(const QDateTime &t); // "yyyy-MM-dd HH:mm:ss"
