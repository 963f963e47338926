#pragma once
// The rules of the staff records without a window: the list query, the
// dialog's form from a list row, its check and the staff packet.

#include "platform/base/data/DataSet.h"

#include <QString>

namespace staff {

// The list's filter: every branch's staff; "所有职务" is no position filter.
struct ListFilter {
    QString search;          // name, initials or phone contains it (trimmed)
    QString position;        // "所有职务" or a position
    bool showLeft = false;   // 显示禁用员工: also staff who have left
};
QString listSql(const ListFilter &f);
// The delete of one staff row, by name.
QString deleteSql(const QString &name);

struct StaffForm {
    QString name;
    QString position;
    QString phone;
    QString address;
    int status = 0; // 0 正常, 1 离职
    QString remark;
    QString branch; // the branch name; empty when the row's branch is not listed
};

// The form of the current row of a staff list (Personnel columns).
StaffForm formFromRow(const DataSet &row);

// The check before saving: an empty text when the form may be sent.
QString checkForm(const StaffForm &f);

// ---- local files ----------------------------------------------------------------------------
// Staff templates live in "FingerPrint_Yg" beside the program as the name
// + "_1.tpl" / "_2.tpl"; photos in "Personnel" as the name + ".jpg". A name
// that cannot be a file name (rules::safeFileStem) gives an empty path.
QString templateFolder();
QString templateFile(const QString &name, int finger);

// After a rename: the old name's template files take the new name,
// replacing any already there, and the old name's cached photo goes (the
// save writes the photo under the new name). False when a file could not
// be moved; nothing is touched when either name cannot be a file name.
bool renameStaffFiles(const QString &oldName, const QString &newName);

// The download: staff of the branch with a template or a photo, and one
// staff member's three columns at the branch.
QString downloadAllSql(const QString &chainName);
QString downloadOneSql(const QString &name, const QString &chainName);

// Fills the one-row staff packet (packets::staffFields()); `oldName` is
// the edited row's name, empty for a new staff member.
void fillPacket(DataSet &cds, const StaffForm &f, bool isNew, const QString &oldName);

} // namespace staff
