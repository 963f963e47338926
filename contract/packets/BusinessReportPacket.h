#pragma once
// The two packets of Select_Yybb, the business report and the shift
// statistics: one row of totals, and the detail rows per section and
// payment method. The server fills them, the report pages read them.

#include "platform/base/data/Packet.h"

#include <QStringList>

namespace packets {

// The totals row, in the order of the summary: member payments,
// consumption, private lessons, locker rental, then the overall income.
// Amounts are Currency; the two lesson counts are Integer.
inline const QStringList &businessTotalNames()
{
    static const QStringList names = {
        QStringLiteral("Khsf"),   QStringLiteral("Hjxf"),       QStringLiteral("Czkjf"),  QStringLiteral("Hyhk"),
        QStringLiteral("Hyjfqk_zje"), QStringLiteral("czxf"),   QStringLiteral("xjxf"),   QStringLiteral("qtxf"),
        QStringLiteral("gzxf"),   QStringLiteral("Hyxfqk_zje"), QStringLiteral("sjgmsl"), QStringLiteral("sjzssl"),
        QStringLiteral("sjqk_zje"), QStringLiteral("zjje"),     QStringLiteral("yjje"),   QStringLiteral("znjje"),
        QStringLiteral("yg_zje"), QStringLiteral("zje"),
    };
    return names;
}

inline bool isBusinessCount(const QString &field)
{
    return field == QLatin1String("sjgmsl") || field == QLatin1String("sjzssl");
}

inline QVector<FieldDef> businessTotalFields()
{
    QVector<FieldDef> f;
    for (const QString &n : businessTotalNames())
        f.append({n, isBusinessCount(n) ? FieldType::Integer : FieldType::Currency, 0});
    return f;
}

// Sections of the detail rows (`zt`).
enum BusinessSection : int {
    SectionPayments = 1,    // 会员交费情况
    SectionConsumption = 2, // 会员消费情况
    SectionLessons = 3,     // 私教购买情况
    SectionLockers = 4,     // 衣柜出租情况
};

// CDS_Hyjfqk: one row per section and payment method.
inline QVector<FieldDef> businessDetailFields()
{
    return {
        {QStringLiteral("fkfs"), FieldType::String, 50},
        {QStringLiteral("je"), FieldType::Currency, 0},
        {QStringLiteral("zt"), FieldType::Integer, 0},
    };
}

// The remark Update_Member gives the payment of a new member: those rows
// are the opening fees, every other membership payment a renewal.
inline QString joinPaymentRemark() { return QStringLiteral("添加会员时交费"); }

} // namespace packets
