#include "platform/base/wire/Codec.h"

#include <QCborArray>
#include <QCborMap>
#include <cmath>

WireValue WireValue::ofCurrency(double amount)
{
    WireValue v;
    v.type = WireType::Currency;
    v.currency = qint64(std::llround(amount * 10000.0));
    return v;
}

bool WireValue::operator==(const WireValue &o) const
{
    if (type != o.type)
        return false;
    switch (type) {
    case WireType::Text: return text == o.text;
    case WireType::Integer: return integer == o.integer;
    case WireType::Boolean: return boolean == o.boolean;
    case WireType::Currency: return currency == o.currency;
    case WireType::Packet: return packet == o.packet;
    case WireType::Bytes: return bytes == o.bytes;
    }
    return false;
}

namespace codec {

namespace {


bool validType(qint64 t)
{
    return t >= int(FieldType::String) && t <= int(FieldType::AutoInc);
}

QCborValue encodeCell(FieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QCborValue(QCborValue::Null);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return v.toString();
    case FieldType::Integer:
    case FieldType::AutoInc: return qint64(v.toInt());
    case FieldType::Float: return v.toDouble();
    case FieldType::Currency: return qint64(std::llround(v.toDouble() * 10000.0));
    case FieldType::Boolean: return v.toBool();
    case FieldType::Blob: return v.toByteArray();
    }
    return QCborValue(QCborValue::Null);
}

bool decodeCell(FieldType type, const QCborValue &c, QVariant *out)
{
    if (c.isNull() || c.isUndefined()) {
        *out = QVariant();
        return true;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (!c.isString()) return false;
        *out = c.toString();
        return true;
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (!c.isInteger()) return false;
        *out = int(c.toInteger());
        return true;
    case FieldType::Float:
        if (c.isDouble()) *out = c.toDouble();
        else if (c.isInteger()) *out = double(c.toInteger());
        else return false;
        return true;
    case FieldType::Currency:
        if (!c.isInteger()) return false;
        *out = double(c.toInteger()) / 10000.0;
        return true;
    case FieldType::Boolean:
        if (!c.isBool()) return false;
        *out = c.toBool();
        return true;
    case FieldType::Blob:
        if (!c.isByteArray()) return false;
        *out = c.toByteArray();
        return true;
    }
    return false;
}

} // namespace

QCborValue mapValue(const QCborValue &map, QLatin1String key)
{
    if (!map.isMap())
        return QCborValue(QCborValue::Undefined);
    const QCborMap m = map.toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QCborValue k = it.key();
        if (k.isString() && k.toString() == key)
            return it.value();
    }
    return QCborValue(QCborValue::Undefined);
}

QCborValue encodePacket(const Packet &p)
{
    QCborArray fields;
    for (const FieldDef &f : p.fields)
        fields.append(QCborArray{f.name, qint64(f.type), qint64(f.size)});
    QCborArray rows;
    for (const PacketRow &r : p.rows) {
        QCborArray row;
        for (int i = 0; i < p.fields.size(); ++i)
            row.append(encodeCell(p.fields[i].type, i < r.size() ? r[i] : QVariant()));
        rows.append(row);
    }
    QCborMap m;
    m.insert(QStringLiteral("fields"), fields);
    m.insert(QStringLiteral("rows"), rows);
    return m;
}

bool decodePacket(const QCborValue &v, Packet *out, QString *error)
{
    auto fail = [&](const char *why) {
        if (error) *error = QString::fromLatin1(why);
        return false;
    };
    Packet p;
    if (v.isNull() || v.isUndefined()) { // an empty packet travels as null
        *out = p;
        return true;
    }
    if (!v.isMap())
        return fail("packet is not a map");
    const QCborValue fv = mapValue(v, QLatin1String("fields"));
    const QCborValue rv = mapValue(v, QLatin1String("rows"));
    if (!fv.isArray() || !(rv.isArray() || rv.isUndefined()))
        return fail("packet without field list");
    for (const QCborValue &f : fv.toArray()) {
        if (!f.isArray())
            return fail("bad field definition");
        const QCborArray fa = f.toArray();
        if (fa.size() != 3 || !fa.at(0).isString() || !fa.at(1).isInteger() || !fa.at(2).isInteger())
            return fail("bad field definition");
        if (!validType(fa.at(1).toInteger()))
            return fail("unknown field type");
        const qint64 size = fa.at(2).toInteger();
        if (size < 0 || size > 1 << 20)
            return fail("bad field size");
        p.fields.append(FieldDef{fa.at(0).toString(), FieldType(fa.at(1).toInteger()), int(size)});
    }
    if (rv.isArray()) {
        const QCborArray rows = rv.toArray();
        p.rows.reserve(rows.size());
        for (const QCborValue &r : rows) {
            if (!r.isArray())
                return fail("bad row");
            const QCborArray ra = r.toArray();
            if (ra.size() != p.fields.size())
                return fail("row width differs from field count");
            PacketRow row;
            row.resize(p.fields.size());
            for (int i = 0; i < p.fields.size(); ++i)
                if (!decodeCell(p.fields[i].type, ra.at(i), &row[i]))
                    return fail("value does not fit its field type");
            p.rows.append(std::move(row));
        }
    }
    *out = std::move(p);
    return true;
}

QCborValue encodeValue(const WireValue &v)
{
    QCborValue payload;
    switch (v.type) {
    case WireType::Text: payload = v.text; break;
    case WireType::Integer: payload = qint64(v.integer); break;
    case WireType::Boolean: payload = v.boolean; break;
    case WireType::Currency: payload = v.currency; break;
    case WireType::Packet: payload = v.packet.isNull() ? QCborValue(QCborValue::Null) : encodePacket(v.packet); break;
    case WireType::Bytes: payload = v.bytes; break;
    }
    return QCborArray{qint64(v.type), payload};
}

bool decodeValue(const QCborValue &c, WireValue *out, QString *error)
{
    auto fail = [&](const char *why) {
        if (error) *error = QString::fromLatin1(why);
        return false;
    };
    if (!c.isArray())
        return fail("value is not a pair");
    const QCborArray a = c.toArray();
    if (a.size() != 2 || !a.at(0).isInteger())
        return fail("value is not a pair");
    WireValue v;
    const QCborValue p = a.at(1);
    switch (a.at(0).toInteger()) {
    case int(WireType::Text):
        if (!p.isString()) return fail("text expected");
        v = WireValue::ofText(p.toString());
        break;
    case int(WireType::Integer): {
        if (!p.isInteger()) return fail("integer expected");
        const qint64 i = p.toInteger();
        if (i < INT32_MIN || i > INT32_MAX) return fail("integer out of range");
        v = WireValue::ofInt(qint32(i));
        break;
    }
    case int(WireType::Boolean):
        if (!p.isBool()) return fail("boolean expected");
        v = WireValue::ofBool(p.toBool());
        break;
    case int(WireType::Currency):
        if (!p.isInteger()) return fail("currency expected");
        v.type = WireType::Currency;
        v.currency = p.toInteger();
        break;
    case int(WireType::Packet): {
        Packet pk;
        if (!decodePacket(p, &pk, error)) return false;
        v = WireValue::ofPacket(pk);
        break;
    }
    case int(WireType::Bytes):
        if (p.isNull()) v = WireValue::ofBytes(QByteArray());
        else if (!p.isByteArray()) return fail("bytes expected");
        else v = WireValue::ofBytes(p.toByteArray());
        break;
    default:
        return fail("unknown value type");
    }
    *out = std::move(v);
    return true;
}

QCborValue encodeValues(const QVector<WireValue> &values)
{
    QCborArray a;
    for (const WireValue &v : values)
        a.append(encodeValue(v));
    return a;
}

bool decodeValues(const QCborValue &c, QVector<WireValue> *out, QString *error)
{
    if (!c.isArray()) {
        if (error) *error = QStringLiteral("value list expected");
        return false;
    }
    QVector<WireValue> values;
    for (const QCborValue &e : c.toArray()) {
        WireValue v;
        if (!decodeValue(e, &v, error))
            return false;
        values.append(std::move(v));
    }
    *out = std::move(values);
    return true;
}

} // namespace codec
