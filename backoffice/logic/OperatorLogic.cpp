/*
 * Turns group and operator forms into SQL text for U_Qx and Users, and decides whether an operator
 * form may be saved. The functions hold no state and run no statement: the caller sends the SQL
 * and passes lookups in as callbacks. Users refers to a group by its name in Qx_Name, not by its
 * id, which is why renaming and deleting a group also involve Users. Form text goes through
 * QuotedStr on its way into a statement.
 */
#include "backoffice/logic/OperatorLogic.h"

#include "core/logic/sql/SqlQuote.h"
#include "core/public/Permissions.h"

namespace operators {

namespace {
QString right(const GroupForm &g, int i)
{
    // A list with fewer than seven strings yields empty text for the missing ones, so the loops
    // over seven columns never read past its end.
    return i < g.rights.size() ? g.rights.at(i) : QString();
}
} // namespace

void applyRights(const QString &rights, QVector<bool> &ticks)
{
    // The shorter length bounds the loop. With rights "101" and five ticks, items 0 to 2 become
    // on, off, on, and items 3 and 4 keep their state.
    const int n = qMin(int(rights.size()), int(ticks.size()));
    for (int i = 0; i < n; ++i)
        ticks[i] = rights.at(i) == QLatin1Char('1');
}

QString rightsString(const QVector<bool> &ticks)
{
    QString s;
    s.reserve(ticks.size());
    for (bool t : ticks)
        s += t ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QString groupNameMissing()
{
    return QStringLiteral("权限组名称不能为空，请重新输入！");
}

QString insertGroupSql(const GroupForm &g)
{
    // Both lists grow in step, so position k in one must belong to position k in the other. Column
    // numbers start at 1 while the rights strings start at 0, hence i + 1 for the column and i for
    // the value.
    QStringList cols{QStringLiteral("Qx_Name")}, values{QuotedStr(g.name.trimmed())};
    for (int i = 0; i < 7; ++i) {
        cols << qx::columnName(i + 1);
        values << QuotedStr(right(g, i));
    }
    return QStringLiteral("insert into U_Qx (%1) values (%2)").arg(cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

QString updateGroupSql(int id, const GroupForm &g, const QString &oldName)
{
    const QString name = g.name.trimmed();
    QStringList sets{QStringLiteral("Qx_Name=%1").arg(QuotedStr(name))};
    for (int i = 0; i < 7; ++i)
        sets << QStringLiteral("%1=%2").arg(qx::columnName(i + 1), QuotedStr(right(g, i)));
    QString sql = QStringLiteral("update U_Qx set %1 where ID=%2").arg(sets.join(QLatin1Char(','))).arg(id);
    // Users rows carry the group by name and must follow a rename. The trimmed name is compared
    // with oldName, so oldName has to be the name exactly as stored, or the second statement would
    // match no operators.
    if (name != oldName)
        sql += QStringLiteral(";update Users set Qx_Name=%1 where Qx_Name=%2").arg(QuotedStr(name), QuotedStr(oldName));
    return sql;
}

QString groupListSql()
{
    return QStringLiteral("select * from U_Qx");
}

QString groupUsersSql(const QString &name)
{
    return QStringLiteral("select count(*) as n from Users where Qx_Name=%1").arg(QuotedStr(name));
}

QString groupCountSql(int id)
{
    return QStringLiteral("select count(*) as n from U_Qx where ID=%1").arg(id);
}

QString deleteGroupSql(int id, const QString &name)
{
    // The test for operators is part of the delete itself rather than resting on an earlier count
    // that may be out of date. A group still in use makes the statement affect no rows without
    // raising an error, so the caller has to look afterwards.
    return QStringLiteral("delete from U_Qx where ID=%1 and not exists (select 1 from Users where Qx_Name=%2)")
        .arg(id)
        .arg(QuotedStr(name));
}

QString groupInUse()
{
    return QStringLiteral("该权限组已经操作员在使用，不能删除！");
}

QString operatorListSql()
{
    return QStringLiteral("select * from Users");
}

bool isBuiltInOperator(const QString &id)
{
    // Compared as text, so "1" or "001" is not the built-in operator.
    return id == QLatin1String("01");
}

QString builtInOperator()
{
    return QStringLiteral("该操作员为系统默认不能被删除！");
}

QString deleteOperatorQuestion()
{
    return QStringLiteral("是否要删除该操作员信息吗?");
}

// Does not test for the built-in id itself; isBuiltInOperator has to be asked first.
QString deleteOperatorSql(const QString &id)
{
    return QStringLiteral("delete from Users where ID=%1").arg(QuotedStr(id));
}

Refusal checkOperator(const OperatorForm &f, const std::function<bool(const QString &)> &nameTaken)
{
    const QString name = f.name.trimmed();
    if (name.isEmpty())
        return {QStringLiteral("操作员名称不能为空，请重新输入！"), Focus::Name};
    // Two empty boxes are equal and pass, which editing needs in order to keep the stored
    // password.
    if (f.password1 != f.password2)
        return {QStringLiteral("两次输入的密码不一致，请重新输入！"), Focus::Password};
    if (f.group.isEmpty())
        return {QStringLiteral("所任职务不能为空，请重新输入！"), Focus::Group};
    if (f.chainId.isEmpty())
        return {QStringLiteral("所属分店不能为空，请重新输入！"), Focus::Chain};
    // The lookup comes last, so it runs only for a form that passed the other checks. An empty
    // callback skips it.
    if (nameTaken && nameTaken(name))
        return {QStringLiteral("该操作员已经存在，请重新输入！"), Focus::Name};
    return {};
}

QString nameTakenSql(const QString &name, const QString &editedId)
{
    QString sql = QStringLiteral("select count(*) as n from Users where U_Name=%1").arg(QuotedStr(name.trimmed()));
    // Without this condition an operator saved under an unchanged name would be found as its own
    // duplicate.
    if (!editedId.isEmpty())
        sql += QStringLiteral(" and ID<>%1").arg(QuotedStr(editedId));
    return sql;
}

QString newOperatorId(const QDateTime &now, const std::function<bool(const QString &)> &taken)
{
    QDateTime t = now;
    QString id = t.toString(QStringLiteral("yyyyMMddhhmmss"));
    // Stepping the time rather than the digits keeps the id a valid moment: if 23:59:59 is taken,
    // the next candidate is midnight of the following day. An empty callback accepts the first id;
    // otherwise the loop ends only when the callback returns false.
    while (taken && taken(id)) {
        t = t.addSecs(1);
        id = t.toString(QStringLiteral("yyyyMMddhhmmss"));
    }
    return id;
}

QString insertOperatorSql(const QString &id, const OperatorForm &f, const QString &storedPassword)
{
    // The name is trimmed here as it is in checkOperator and nameTakenSql, so the stored name is
    // the one that was tested.
    return QStringLiteral("insert into Users (ID,U_Name,Chain_ID,Chain_Name,U_Mm,Qx_Name) values (%1,%2,%3,%4,%5,%6)")
        .arg(QuotedStr(id), QuotedStr(f.name.trimmed()), QuotedStr(f.chainId), QuotedStr(f.chainName),
             QuotedStr(storedPassword), QuotedStr(f.group));
}

QString updateOperatorSql(const QString &id, const OperatorForm &f, const QString &storedPassword)
{
    QString sql = QStringLiteral("update Users set U_Name=%1,Chain_ID=%2,Chain_Name=%3,Qx_Name=%4")
                      .arg(QuotedStr(f.name.trimmed()), QuotedStr(f.chainId), QuotedStr(f.chainName), QuotedStr(f.group));
    // This piece is filled in before it is appended, so its %1 cannot clash with text already
    // placed in the statement.
    if (!storedPassword.isEmpty())
        sql += QStringLiteral(",U_Mm=%1").arg(QuotedStr(storedPassword));
    return sql + QStringLiteral(" where ID=%1").arg(QuotedStr(id));
}

} // namespace operators
