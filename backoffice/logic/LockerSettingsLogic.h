#pragma once
// The widget-free half of the locker settings: the range dialog's packet
// and check, and the edit dialog's packet.

#include "platform/base/data/DataSet.h"

#include <QString>

namespace lockersettings {

// The range dialog's values as typed.
struct RangeForm {
    int first = 0, last = 0;
    int naming = 0; // 0 "[编号]+衣柜", 1 "[编号]"
    QString prefix;
    double deposit = 0;
    QString remark;
};
// "起始编号不能大于结束编号，请重新输入！" or empty.
QString checkRange(const RangeForm &f);
// Recreates the dataset with the range layout and one row at the branch.
void fillRangePacket(DataSet &cds, const RangeForm &f, const QString &chainId);

// The edit dialog's values.
struct LockerForm {
    QString oldId; // Old_ID
    QString id, name;
    int state = 0; // the state list's index
    double deposit = 0;
    QString remark;
    // The state and tenant the list showed: the server changes the locker
    // only while they still hold, so a locker rented or returned since the
    // list was loaded is left alone.
    int shownState = 0;
    QString shownTenant;
};
enum class FormFocus { None, Id, Name };
struct Refusal {
    FormFocus focus = FormFocus::None;
    QString message;
    bool ok() const { return focus == FormFocus::None; }
};
Refusal checkLocker(const LockerForm &f);
// Recreates the dataset with the edit layout and one row at the branch.
// The server sets a locker set free ("可用") without its tenant, end and
// the tenant's locker number, and a renumbered locker takes the tenant's
// locker number along.
void fillEditPacket(DataSet &cds, const LockerForm &f, const QString &chainId);

// The delete of one locker at the branch (the schema refuses a rented one).
QString deleteSql(const QString &id, const QString &chainId);

} // namespace lockersettings
