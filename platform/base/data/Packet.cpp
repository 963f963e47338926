/*
 * Finds fields by name and converts values to the one form their field type is stored in.
 */
#include "platform/base/data/Packet.h"

#include <cmath>

int fieldIndexIn(const QVector<FieldDef> &fields, QStringView name, qsizetype hint)
{
    // The hint counts only if the name there matches, so a wrong one merely costs the scan.
    if (hint >= 0 && hint < fields.size() && sameFieldName(fields[hint].name, name))
        return int(hint);
    for (int i = 0; i < fields.size(); ++i)
        if (sameFieldName(fields[i].name, name))
            return i;
    return -1;
}

int Packet::fieldIndex(const QString &name) const
{
    return fieldIndexIn(fields, name);
}

QVariant normaliseFieldValue(FieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toInt();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Currency:
        // For example, 12.34567 becomes 123456.7, rounds to 123457 and is stored as 12.3457.
        return std::round(v.toDouble() * 10000.0) / 10000.0;
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            // Trimmed first, so " 0 " and blank text are false; other text, even "no", is true.
            const QString s = v.toString().trimmed();
            return !(s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
        }
        return v.toBool();
    case FieldType::Blob:
        return v.toByteArray();
    }
    return v;
}
