/*
 * Builds the Personnel queries, turns a list row into a form and the form into a one-row packet,
 * and keeps local template and photo files in step with a rename. The staff name serves as the key
 * for deleting, for single downloads and for file names. A new name must therefore reach the disk
 * through renameStaffFiles, and the packet carries the old name beside it. fillPacket does not
 * validate, so checkForm belongs before it.
 */
#include "backoffice/logic/StaffLogic.h"

#include "contract/packets/StaffPacket.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/public/AppPaths.h"

#include <QFile>

namespace staff {

QString deleteSql(const QString &name)
{
    return QStringLiteral("delete from Personnel where Personnel_Mc=%1").arg(QuotedStr(name));
}

QString listSql(const ListFilter &f)
{
    // The condition 1=1 lets each filter below be appended with "and", whichever of them apply. A
    // status other than 0 or 1 gives a null ztsm.
    QString sql = QStringLiteral(
        "select Personnel_Mc, Personnel_Zw, Personnel_Lxdh, Personnel_Lxdz, Personnel_Zt, Personnel_Bz, Chain_Name, "
        "case Personnel_Zt when 0 then '正常' when 1 then '离职' end as ztsm from Personnel where 1=1");
    // An empty position means no filter, just like the entry for all positions.
    if (f.position != QStringLiteral("所有职务") && !f.position.isEmpty())
        sql += QStringLiteral(" and Personnel_Zw=%1").arg(QuotedStr(f.position));
    if (!f.showLeft)
        sql += QStringLiteral(" and Personnel_Zt=0");
    const QString search = f.search.trimmed();
    if (!search.isEmpty()) {
        const QString like = LikeStr(search);
        // The parentheses are needed because "and" binds tighter than "or": without them a match
        // on initials or phone would bring in staff whom the position and status filters exclude.
        sql += QStringLiteral(" and (Personnel_Mc like %1 or Personnel_Mcjm like %1 or Personnel_Lxdh like %1)").arg(like);
    }
    return sql;
}

StaffForm formFromRow(const DataSet &row)
{
    StaffForm f;
    f.name = row.asString(QStringLiteral("Personnel_Mc"));
    f.position = row.asString(QStringLiteral("Personnel_Zw"));
    f.phone = row.asString(QStringLiteral("Personnel_Lxdh"));
    f.address = row.asString(QStringLiteral("Personnel_Lxdz"));
    f.status = row.asInteger(QStringLiteral("Personnel_Zt"));
    f.remark = row.asString(QStringLiteral("Personnel_Bz"));
    f.branch = row.asString(QStringLiteral("Chain_Name"));
    return f;
}

QString checkForm(const StaffForm &f)
{
    // The name is the only required field, and blanks alone do not count.
    if (f.name.trimmed().isEmpty())
        return QStringLiteral("员工姓名不能为空，请重新输入！");
    return QString();
}

QString templateFolder()
{
    return apppaths::file(QStringLiteral("FingerPrint_Yg"));
}

QString templateFile(const QString &name, int finger)
{
    // The name is tested before the path is built, so callers can take an empty result as no
    // usable file. Name "A" with finger 2 gives the stem "A_2".
    if (apppaths::safeFileName(name).isEmpty())
        return QString();
    return apppaths::fileIn(QStringLiteral("FingerPrint_Yg"), name.trimmed() + QLatin1Char('_') + QString::number(finger),
                            QStringLiteral(".tpl"));
}

bool renameStaffFiles(const QString &oldName, const QString &newName)
{
    // Equal names must stop here: source and target would be the same file, and the loop would
    // remove the template it is about to rename.
    if (oldName == newName)
        return true;
    if (apppaths::safeFileName(oldName).isEmpty() || apppaths::safeFileName(newName).isEmpty())
        return false;
    bool ok = true;
    for (int finger = 1; finger <= 2; ++finger) {
        const QString from = templateFile(oldName, finger);
        const QString to = templateFile(newName, finger);
        // A template that was never stored is not a failure.
        if (!QFile::exists(from))
            continue;
        // QFile::rename does not overwrite, so an existing target has to go first. If it cannot be
        // removed, the old file stays where it is and the loop goes on with the other finger.
        if (QFile::exists(to) && !QFile::remove(to)) {
            ok = false;
            continue;
        }
        // The rename stands left of && so that it still runs after an earlier failure; the other
        // way round, a false ok would skip it. The photo removal below uses the same order.
        ok = QFile::rename(from, to) && ok;
    }
    const QString photo = photo::photoPath(oldName, QStringLiteral("yg"));
    if (!photo.isEmpty() && QFile::exists(photo))
        ok = QFile::remove(photo) && ok;
    return ok;
}

QString downloadAllSql(const QString &chainName)
{
    // A null template fails <>'' just as an empty one does, so only staff with something to fetch
    // are returned.
    return QStringLiteral("select Personnel_Mc from Personnel where Chain_Name=%1 and (FingerPrint1<>'' or "
                          "FingerPrint2<>'' or Personnel_Image is not null)")
        .arg(QuotedStr(chainName));
}

QString downloadOneSql(const QString &name, const QString &chainName)
{
    return QStringLiteral("select FingerPrint1, FingerPrint2, Personnel_Image from Personnel where Personnel_Mc=%1 and "
                          "Chain_Name=%2")
        .arg(QuotedStr(name), QuotedStr(chainName));
}

void fillPacket(DataSet &cds, const StaffForm &f, bool isNew, const QString &oldName)
{
    // The fields must exist before a row is appended, and the values belong to that row until post
    // stores it.
    cds.createDataSet(packets::staffFields());
    cds.append();
    cds.setValue(QStringLiteral("Personnel_Mc"), f.name.trimmed());
    cds.setValue(QStringLiteral("Personnel_Zw"), f.position);
    cds.setValue(QStringLiteral("Personnel_Lxdh"), f.phone);
    cds.setValue(QStringLiteral("Personnel_Lxdz"), f.address);
    cds.setValue(QStringLiteral("Personnel_Zt"), f.status);
    cds.setValue(QStringLiteral("Personnel_Bz"), f.remark);
    cds.setValue(QStringLiteral("zt"), isNew);
    // For a new staff member the old name is sent empty whatever the caller passed. Otherwise
    // oldName goes out untrimmed, as it has to match the stored name.
    cds.setValue(QStringLiteral("Personnel_Mc_Old"), isNew ? QString() : oldName);
    cds.setValue(QStringLiteral("Chain_Name"), f.branch);
    cds.post();
}

} // namespace staff
