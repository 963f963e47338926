// Staff and attendance lists: Update_Personnel saves one staff member (a
// rename carries every reference by name along), Update_Kq_Xm changes the
// symbols of the fixed attendance items and Update_Kq_Qjlx replaces the
// leave types. Each runs in the session's one transaction.

#include "contract/packets/StaffPacket.h"
#include "platform/base/text/Pinyin.h"
#include "server/MethodArgs.h"
#include "server/db/StaffNameColumns.h"

#include <QSet>

namespace {

// A cell of a row by field name; invalid when the packet lacks the field.
QVariant cellOf(const Packet &p, const PacketRow &row, const QString &name)
{
    const int i = p.fieldIndex(name);
    return i >= 0 && i < row.size() ? row.at(i) : QVariant();
}

} // namespace

int handlers::Update_Personnel(MethodContext &c, args::Update_Personnel &a)
{
    const Packet &p = a.v0();
    if (p.rows.isEmpty() || p.fieldIndex(QStringLiteral("Personnel_Mc")) < 0 || p.fieldIndex(QStringLiteral("zt")) < 0)
        return a.fail(QStringLiteral("员工数据不完整，不能保存！"));
    const PacketRow &row = p.rows.first();
    auto text = [&](const char *f) { return cellOf(p, row, QString::fromLatin1(f)).toString().trimmed(); };

    const QString name = text("Personnel_Mc");
    const QString oldName = text("Personnel_Mc_Old");
    const bool isNew = cellOf(p, row, QStringLiteral("zt")).toBool();
    if (name.isEmpty())
        return a.fail(QStringLiteral("员工姓名不能为空，请重新输入！"));

    const QVariantList values = {
        name,
        GetStrPYIndex(name),
        text("Personnel_Zw"),
        text("Personnel_Lxdh"),
        text("Personnel_Lxdz"),
        cellOf(p, row, QStringLiteral("Personnel_Zt")).toInt(),
        text("Personnel_Bz"),
        text("Chain_Name"),
    };

    QString error;
    QVariant taken;
    if (isNew) {
        if (!c.db.value(QStringLiteral("SELECT Personnel_Mc FROM Personnel WHERE Personnel_Mc = ?"), {name}, &taken, &error))
            return a.fail(QStringLiteral("保存员工信息失败：") + error);
        if (taken.isValid())
            return a.fail(QStringLiteral("员工姓名“%1”已经存在，请重新输入！").arg(name));
        if (!c.db.exec(QStringLiteral("INSERT INTO Personnel (Personnel_Mc, Personnel_Mcjm, Personnel_Zw, Personnel_Lxdh, "
                                      "Personnel_Lxdz, Personnel_Zt, Personnel_Bz, Chain_Name) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       values, &error))
            return a.fail(QStringLiteral("保存员工信息失败：") + error);
        return 0;
    }

    QVariant existing;
    if (!c.db.value(QStringLiteral("SELECT Personnel_Mc FROM Personnel WHERE Personnel_Mc = ?"), {oldName}, &existing, &error))
        return a.fail(QStringLiteral("保存员工信息失败：") + error);
    if (oldName.isEmpty() || !existing.isValid())
        return a.fail(QStringLiteral("员工“%1”不存在，不能修改！").arg(oldName));
    // Names compare without case, as the column does: a change of case alone
    // is the same person and not a clash.
    const bool renamed = name.compare(oldName, Qt::CaseInsensitive) != 0;
    if (renamed) {
        if (!c.db.value(QStringLiteral("SELECT Personnel_Mc FROM Personnel WHERE Personnel_Mc = ?"), {name}, &taken, &error))
            return a.fail(QStringLiteral("保存员工信息失败：") + error);
        if (taken.isValid())
            return a.fail(QStringLiteral("员工姓名“%1”已经存在，请重新输入！").arg(name));
    }
    QVariantList params = values;
    params << oldName;
    if (!c.db.exec(QStringLiteral("UPDATE Personnel SET Personnel_Mc = ?, Personnel_Mcjm = ?, Personnel_Zw = ?, "
                                  "Personnel_Lxdh = ?, Personnel_Lxdz = ?, Personnel_Zt = ?, Personnel_Bz = ?, "
                                  "Chain_Name = ? WHERE Personnel_Mc = ?"),
                   params, &error))
        return a.fail(QStringLiteral("保存员工信息失败：") + error);
    if (name != oldName) {
        // Every record refers to staff by name: they all follow the rename,
        // or the session's rollback leaves them and the row as they were.
        for (const schema::StaffColumn &col : schema::kStaffNameColumns) {
            const QString column = QString::fromLatin1(col.column);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(QString::fromLatin1(col.table), column);
            if (!c.db.exec(sql, {name, oldName}, &error))
                return a.fail(QStringLiteral("更新员工姓名失败（%1.%2）：%3")
                                  .arg(QString::fromLatin1(col.table), column, error));
        }
    }
    c.log(renamed ? QStringLiteral("staff %1 renamed to %2").arg(oldName, name) : QStringLiteral("staff %1 changed").arg(name));
    return 0;
}

int handlers::Update_Kq_Xm(MethodContext &c, args::Update_Kq_Xm &a)
{
    const Packet &p = a.v0();
    const int nameAt = p.fieldIndex(QStringLiteral("Xm_Mc"));
    const int symbolAt = p.fieldIndex(QStringLiteral("Xm_Bz"));
    if (nameAt < 0 || symbolAt < 0)
        return a.fail(QStringLiteral("考勤项目数据不完整，不能保存！"));
    QString error;
    // The items are fixed (the attendance judgement writes their names); only
    // their symbols change.
    for (const PacketRow &row : p.rows) {
        const QString name = row.value(nameAt).toString().trimmed();
        QVariant known;
        if (!c.db.value(QStringLiteral("SELECT Xm_Mc FROM Kq_Xm WHERE Xm_Mc = ?"), {name}, &known, &error))
            return a.fail(QStringLiteral("保存考勤项目失败：") + error);
        if (!known.isValid())
            return a.fail(QStringLiteral("考勤项目“%1”不存在，不能保存！").arg(name));
        if (!c.db.exec(QStringLiteral("UPDATE Kq_Xm SET Xm_Bz = ? WHERE Xm_Mc = ?"),
                       {row.value(symbolAt).toString().trimmed(), name}, &error))
            return a.fail(QStringLiteral("保存考勤项目失败：") + error);
    }
    return 0;
}

int handlers::Update_Kq_Qjlx(MethodContext &c, args::Update_Kq_Qjlx &a)
{
    const Packet &p = a.v0();
    const int nameAt = p.fieldIndex(QStringLiteral("Qjlx"));
    const int symbolAt = p.fieldIndex(QStringLiteral("Qjlx_Bz"));
    if (nameAt < 0 || symbolAt < 0)
        return a.fail(QStringLiteral("请假类型数据不完整，不能保存！"));

    QVector<QPair<QString, QString>> types;
    QSet<QString> seen;
    for (const PacketRow &row : p.rows) {
        const QString name = row.value(nameAt).toString().trimmed();
        const QString symbol = row.value(symbolAt).toString().trimmed();
        // A row the operator appended and left empty is no type.
        if (name.isEmpty() && symbol.isEmpty())
            continue;
        if (name.isEmpty())
            return a.fail(QStringLiteral("请假类型名称不能为空，请重新输入！"));
        // The summary counts each type's days by name: a type listed twice
        // would count them twice.
        if (seen.contains(name.toLower()))
            return a.fail(QStringLiteral("请假类型“%1”重复，请重新输入！").arg(name));
        seen.insert(name.toLower());
        types.append({name, symbol});
    }
    QString error;
    if (!c.db.exec(QStringLiteral("DELETE FROM Kq_Qjlx"), {}, &error))
        return a.fail(QStringLiteral("保存请假类型失败：") + error);
    for (const auto &t : types)
        if (!c.db.exec(QStringLiteral("INSERT INTO Kq_Qjlx (Qjlx, Qjlx_Bz) VALUES (?, ?)"), {t.first, t.second}, &error))
            return a.fail(QStringLiteral("保存请假类型失败：") + error);
    return 0;
}
