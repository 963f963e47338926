/*
 * Carries a branch from its list row through the dialog's form into the packet for saving, and
 * supplies the SQL and texts for listing and deleting. A save runs checkForm on the form and then
 * fillPacket, which trims but refuses nothing. A delete puts its conditions into the statement
 * itself, and stillThereSql afterwards tells whether the branch was kept.
 */
#include "backoffice/logic/ChainLogic.h"

#include "contract/packets/ChainPacket.h"
#include "core/logic/sql/SqlQuote.h"

namespace chains {

QString listSql(bool all)
{
    QString sql = QStringLiteral("select * from Chain");
    if (!all)
        sql += QStringLiteral(" where Chain_Stop=0");
    return sql + QStringLiteral(" order by Chain_ID");
}

ChainForm formFromRow(const DataSet &row)
{
    ChainForm f;
    f.id = row.asString(QStringLiteral("Chain_ID"));
    f.name = row.asString(QStringLiteral("Chain_Name"));
    f.tel = row.asString(QStringLiteral("Chain_Tel"));
    f.address = row.asString(QStringLiteral("Chain_Address"));
    f.remark = row.asString(QStringLiteral("Chain_bz"));
    f.stop = row.asBoolean(QStringLiteral("Chain_Stop"));
    return f;
}

Refusal checkForm(const ChainForm &form, bool changing)
{
    if (form.id.trimmed().isEmpty())
        return {QStringLiteral("分店编号不能为空，请重新输入！"), Focus::Id};
    if (form.name.trimmed().isEmpty())
        return {QStringLiteral("分店名称不能为空，请重新输入！"), Focus::Name};
    // Tested just for a change. It has no field to send the operator to, so the focus stays None;
    // ok() therefore goes by the message, not by the focus.
    if (changing && form.stop && form.id.trimmed() == packets::headOfficeId())
        return {QStringLiteral("总店不能停止使用！"), Focus::None};
    return {};
}

void fillPacket(DataSet &cds, const ChainForm &form, bool changing, const QString &oldName)
{
    // The dataset is closed and built anew on each call, so no row or layout of an earlier use
    // remains.
    cds.close();
    cds.createDataSet(packets::chainFields());
    cds.append();
    cds.setValue(QStringLiteral("Chain_ID"), form.id.trimmed());
    cds.setValue(QStringLiteral("Chain_Name"), form.name.trimmed());
    cds.setValue(QStringLiteral("Chain_Tel"), form.tel.trimmed());
    cds.setValue(QStringLiteral("Chain_Address"), form.address.trimmed());
    cds.setValue(QStringLiteral("Chain_bz"), form.remark.trimmed());
    cds.setValue(QStringLiteral("Chain_Stop"), form.stop);
    cds.setValue(QStringLiteral("zt"), changing ? 1 : 0);
    // The name may itself be what changed, so the former one travels beside it.
    cds.setValue(QStringLiteral("Old_Chain_Name"), changing ? oldName : QString());
    cds.post();
}

// Inside each subquery Chain_ID means the column of Member or Users, not that of Chain. A branch
// in use matches no row and raises no error.
QString deleteSql(const QString &id)
{
    const QString key = QuotedStr(id);
    return QStringLiteral("delete from Chain where Chain_ID=%1 and not exists (select 1 from Member where Chain_ID=%1) "
                          "and not exists (select 1 from Users where Chain_ID=%1)")
        .arg(key);
}

// After deleteSql, a count of 0 means deleted and 1 means still in use.
QString stillThereSql(const QString &id)
{
    return QStringLiteral("select count(*) as n from Chain where Chain_ID=%1").arg(QuotedStr(id));
}

// deleteSql does not test for the head office, so refusing it is left to the caller.
QString headOfficeRefusal()
{
    return QStringLiteral("该分店为系统默认不能被删除！");
}

QString deleteQuestion()
{
    return QStringLiteral("是否要删除该分店信息吗?");
}

QString inUseRefusal()
{
    return QStringLiteral("该分店还有会员或操作员，不能删除！");
}

} // namespace chains
