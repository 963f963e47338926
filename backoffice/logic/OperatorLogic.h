#pragma once
// The rules of the operator and permission-group screens without a window:
// the permission strings a group's check lists stand for, the operator
// dialog's checks in order, the operator's new id, and the statements both
// dialogs send (every typed value quoted).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace operators {

// Set_Qx: the ticks of a check list from a permission string. Position N
// ticks item N exactly when character N is "1"; items beyond the string
// keep their state, characters beyond the list are ignored.
void applyRights(const QString &rights, QVector<bool> &ticks);
// One character per item: "1" ticked, "0" not.
QString rightsString(const QVector<bool> &ticks);

// A group as the group dialog saves it: the name and the seven strings in
// the order of U_Qx (Qx_Hyxf ... Qx_Mobile).
struct GroupForm {
    QString name;
    QStringList rights; // 7 strings
};
QString groupNameMissing(); // "权限组名称不能为空，请重新输入！"
// Insert, or update by id; a rename also moves the group's operators, in
// the same batch, so that no operator is left with a group that has no row.
QString insertGroupSql(const GroupForm &g);
QString updateGroupSql(int id, const GroupForm &g, const QString &oldName);
// The group list, and how many operators use a group (a count "n").
QString groupListSql();
QString groupUsersSql(const QString &name);
// Deletes the group only while no operator uses it; groupCountSql tells
// after whether it is gone.
QString deleteGroupSql(int id, const QString &name);
QString groupCountSql(int id);
QString groupInUse(); // "该权限组已经操作员在使用，不能删除！"

// The operator list (every operator), and deleting one: the built-in
// operator "01" stays (builtInOperator() says so), any other is asked for
// (deleteOperatorQuestion()) and deleted by its id.
QString operatorListSql();
bool isBuiltInOperator(const QString &id);
QString builtInOperator();        // "该操作员为系统默认不能被删除！"
QString deleteOperatorQuestion(); // "是否要删除该操作员信息吗?"
QString deleteOperatorSql(const QString &id);

// The operator dialog's boxes as typed.
struct OperatorForm {
    QString name, password1, password2;
    QString group;    // empty: none chosen
    QString chainId;  // empty: none chosen
    QString chainName;
};
enum class Focus { None, Name, Password, Group, Chain };
struct Refusal {
    QString message; // empty: the form may be saved
    Focus focus = Focus::None;
    bool ok() const { return message.isEmpty(); }
};
// The checks in their order; `nameTaken` says whether another operator
// (another id when editing) already has the trimmed name.
Refusal checkOperator(const OperatorForm &f, const std::function<bool(const QString &name)> &nameTaken);
// The lookup behind nameTaken: rows of Users with that name and, when
// editing, another id.
QString nameTakenSql(const QString &name, const QString &editedId);

// A new operator's id: the time as "yyyyMMddhhmmss", one second later as
// long as `taken` says an operator has it.
QString newOperatorId(const QDateTime &now, const std::function<bool(const QString &id)> &taken);

// `storedPassword` is the hashed form of what was typed; empty when editing
// with both password boxes empty (the stored password stays).
QString insertOperatorSql(const QString &id, const OperatorForm &f, const QString &storedPassword);
QString updateOperatorSql(const QString &id, const OperatorForm &f, const QString &storedPassword);

} // namespace operators
