#pragma once
// The rules of the branch screens without a window: the list query, the
// dialog's form and its checks in order, the packet Update_Chain takes and
// the delete statement that keeps a branch somebody still belongs to.

#include "contract/packets/ChainPacket.h"
#include "platform/base/data/DataSet.h"

#include <QString>

namespace chains {

// What the branch dialog shows and sends.
struct ChainForm {
    QString id, name, tel, address, remark;
    bool stop = false;
};

// The branch rows: all of them, or only those in use.
QString listSql(bool all);

// The form of a list row (the columns of Chain).
ChainForm formFromRow(const DataSet &row);

enum class Focus { None, Id, Name };
struct Refusal {
    QString message; // empty: the form may be saved
    Focus focus = Focus::None;
    bool ok() const { return message.isEmpty(); }
};
// The dialog's checks before any server call: number, name, and in change
// mode the head office kept in use.
Refusal checkForm(const ChainForm &form, bool changing);

// The one-row packet (packets::chainFields()) with trimmed texts; `zt` 0
// and no old name for a new branch, 1 and the old name for a change.
void fillPacket(DataSet &cds, const ChainForm &form, bool changing, const QString &oldName);

// Deletes the branch only while no member and no operator belongs to it:
// its members would vanish from every list that joins Chain.
QString deleteSql(const QString &id);
QString stillThereSql(const QString &id);

// The texts of the delete.
QString headOfficeRefusal();  // "该分店为系统默认不能被删除！"
QString deleteQuestion();     // "是否要删除该分店信息吗?"
QString inUseRefusal();       // a member or an operator still belongs to it

} // namespace chains
