#include "contract/packets/MemberPacket.h"

namespace packets {

QVector<FieldDef> memberFields()
{
    const auto S = [](const char *name, int size) { return FieldDef{QString::fromLatin1(name), FieldType::String, size}; };
    const auto T = [](const char *name, FieldType type) { return FieldDef{QString::fromLatin1(name), type, 0}; };
    return {
        T("zt", FieldType::Boolean),
        S("M_Hykh", 20),
        S("M_Hymc", 50),
        S("M_Hylx", 20),
        T("M_Cs", FieldType::Integer),
        T("M_Ts", FieldType::Integer),
        S("M_Jrrq", 10),
        S("M_Fkfs", 20),
        S("M_Lxdh", 20),
        // Carries the salted hash form, which is longer than a typed password.
        S("M_Mm", 128),
        T("M_Jf", FieldType::Integer),
        S("M_Zjhm", 50),
        S("M_Xb", 20),
        S("M_Lxdz", 50),
        S("M_Jsjl", 50),
        S("M_Hjgw", 50),
        S("M_Jsxq", 50),
        S("M_Ygbh", 20),
        S("M_JsrID", 20),
        S("M_Xxly", 50),
        S("M_Bz", 500),
        S("M_Idkh", 50),
        T("kkzt", FieldType::Integer),
        S("M_JsrMc", 50),
        T("M_Srzt", FieldType::Integer),
        S("M_Csrq", 10),
        S("U_Name", 50),
        S("Chain_ID", 20),
        S("M_Kkrq", 10),
        S("M_Hylxmc", 50),
        T("Ysje", FieldType::Currency),
        T("Ssje", FieldType::Currency),
        T("Yhje", FieldType::Currency),
        T("M_Money", FieldType::Currency),
        T("M_Xfje", FieldType::Float),
        S("Dr_Kkrq", 10),
        S("Dr_Dqrq", 10),
        T("Dr_Cs", FieldType::Integer),
        S("OpenID", 50),
        S("NickName", 50),
        S("fkbz", 50),
        // An edit's visits and days as it read them: written back only
        // when the edit changed them, and only while still stored so.
        T("Old_Cs", FieldType::Integer),
        T("Old_Ts", FieldType::Integer),
        // The stored password form the edit read: sent back unchanged, it
        // leaves the stored one as it is by then.
        S("Old_Mm", 128),
    };
}

QVector<FieldDef> lockerRentalFields()
{
    return {
        {QStringLiteral("Ygbh"), FieldType::String, 20},
        {QStringLiteral("M_Hykh"), FieldType::String, 20},
        {QStringLiteral("ksrq"), FieldType::String, 20},
        {QStringLiteral("jsrq"), FieldType::String, 20},
        {QStringLiteral("zj"), FieldType::Currency, 0},
        {QStringLiteral("yj"), FieldType::Currency, 0},
        {QStringLiteral("bz"), FieldType::String, 100},
        {QStringLiteral("zt"), FieldType::Integer, 0},
        {QStringLiteral("U_Name"), FieldType::String, 50},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("Fkfs"), FieldType::String, 50},
        {QStringLiteral("znj"), FieldType::Currency, 0},
        // The order number of a scanned-code payment of this rental or
        // renewal (empty when nothing was scanned); booked once only.
        {QStringLiteral("fkbz"), FieldType::String, 50},
    };
}

} // namespace packets
