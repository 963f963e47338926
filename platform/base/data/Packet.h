#pragma once
// A data packet: the content of a dataset as it travels between the
// programs and the server: field definitions in order, then rows.

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class PacketFrame;

enum class FieldType : int {
    String = 1,   // text with a size (characters)
    Integer = 2,  // 32-bit integer
    Float = 3,    // double
    Currency = 4, // fixed point, four decimals; held as double in rows
    Boolean = 5,
    Memo = 6,     // text without a size
    Blob = 7,     // bytes (photos, templates)
    AutoInc = 8,  // integer identity
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for String fields

    bool operator==(const FieldDef &o) const
    {
        return name == o.name && type == o.type && size == o.size;
    }
};

// Field names match in any letter case, everywhere in the system. Case
// folds one character to one, so names of other lengths are passed over
// without the comparison (a member's packet has fifty fields, read by
// name one by one).
inline bool sameFieldName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
inline bool sameFieldName(QStringView a, QLatin1String b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
// The index of the field `name` in `fields`, -1 when absent. `hint` is
// where it is most likely (a packet made from its layout has its fields
// where the layout declares them), looked at first.
int fieldIndexIn(const QVector<FieldDef> &fields, QStringView name, qsizetype hint = -1);

using PacketRow = QVector<QVariant>; // an invalid QVariant is NULL

struct Packet {
    QVector<FieldDef> fields;
    QVector<PacketRow> rows;
    // Set only where a reader asked for rows in their wire form (see
    // codec::KeepPacketsInWireForm): the rows are then in `wire`, not in
    // `rows`, and a dataset decodes each one on its first use.
    std::shared_ptr<const PacketFrame> wire;

    bool isNull() const { return fields.isEmpty(); }
    // Case-insensitive, as field names are everywhere in the system; -1 when absent.
    int fieldIndex(const QString &name) const;
    bool operator==(const Packet &o) const { return fields == o.fields && rows == o.rows; }
};

// Brings a value into the canonical form of its field type (QString, int,
// double, bool, QByteArray, or invalid for NULL). Money is rounded to four
// decimals. Used wherever values enter a packet so that both ends agree.
QVariant normaliseFieldValue(FieldType type, const QVariant &v);
