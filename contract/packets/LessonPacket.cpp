/*
 * Defines the column layouts of a private-lesson purchase and of a lesson use, each built afresh
 * on every call. The two spell shared columns in different letter case, such as Hykh and hykh, and
 * give the coach a different size, so neither can stand in for the other.
 */
#include "contract/packets/LessonPacket.h"

namespace packets {

QVector<FieldDef> lessonPurchaseFields()
{
    // S makes a text column with its size, T a column of another type with size 0.
    const auto S = [](const char *name, int size) { return FieldDef{QString::fromLatin1(name), FieldType::String, size}; };
    const auto T = [](const char *name, FieldType type) { return FieldDef{QString::fromLatin1(name), type, 0}; };
    return {
        S("Gmrq", 20),
        S("Dqrq", 20),
        S("Hykh", 20),
        S("Ygmc", 20),
        S("Xmmc", 100),
        T("Dj", FieldType::Currency),
        T("Sl", FieldType::Integer),
        T("Ssje", FieldType::Currency),
        S("Fkfs", 20),
        S("Bz", 100),
        S("U_Name", 20),
        S("Chain_ID", 20),
        S("Sjgl_Zt", 20),
        S("fkbz", 50),
    };
}

QVector<FieldDef> lessonUseFields()
{
    const auto S = [](const char *name, int size) { return FieldDef{QString::fromLatin1(name), FieldType::String, size}; };
    const auto T = [](const char *name, FieldType type) { return FieldDef{QString::fromLatin1(name), type, 0}; };
    return {
        S("rq", 20),
        S("xmmc", 100),
        T("sl", FieldType::Integer),
        S("hykh", 20),
        S("jsjl", 50),
        S("U_Name", 20),
        S("Chain_ID", 20),
        S("bz", 100),
        T("id", FieldType::Integer),
        T("Sysl", FieldType::Integer),
        S("Dqrq", 20),
    };
}

} // namespace packets
