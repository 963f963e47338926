/*
 * Turns packets and call values into CBOR and back, by way of CborWriter and CborReader. The
 * readers mirror the writers level by level: a value list holds values, a value may hold a packet,
 * and a packet holds field definitions and rows of cells. A fault ends the read with false and a
 * message that travels up through the error pointer. Two thread-local settings, held by scope
 * objects, alter reading: one leaves a packet's rows undecoded, the other bounds the memory that
 * decoded rows may take. The QCborValue functions go through the same streaming code.
 */
#include "platform/base/wire/Codec.h"

#include "platform/base/wire/PacketFrame.h"

#include <QCborArray>
#include <QCborMap>
#include <cmath>
#include <cstring>

// Currency is held as a whole number of ten-thousandths, rounded to the nearest: 12.34567 becomes
// 123457, that is 12.3457.
WireValue WireValue::ofCurrency(double amount)
{
    WireValue v;
    v.type = WireType::Currency;
    v.currency = qint64(std::llround(amount * 10000.0));
    return v;
}

// Compares just the member that the type selects, so leftovers in the others don't matter. A
// packet must agree in both its decoded and its encoded form.
bool WireValue::operator==(const WireValue &o) const
{
    if (type != o.type)
        return false;
    switch (type) {
    case WireType::Text: return text == o.text;
    case WireType::Integer: return integer == o.integer;
    case WireType::Boolean: return boolean == o.boolean;
    case WireType::Currency: return currency == o.currency;
    case WireType::Packet: return packet == o.packet && encodedPacket == o.encodedPacket;
    case WireType::Bytes: return bytes == o.bytes;
    }
    return false;
}

namespace codec {

namespace {
// A count and not a flag, so that scopes can nest: when an inner one ends, the outer one still
// holds. Each thread has its own.
thread_local int t_keepWireForm = 0;
} // namespace

KeepPacketsInWireForm::KeepPacketsInWireForm()
{
    ++t_keepWireForm;
}

KeepPacketsInWireForm::~KeepPacketsInWireForm()
{
    --t_keepWireForm;
}

bool KeepPacketsInWireForm::active()
{
    return t_keepWireForm > 0;
}

namespace {
// Bytes the decoding on this thread may still take; < 0: no bound.
thread_local qint64 t_budgetLeft = -1;

// What the heap keeps beside every block it hands out, about.
constexpr qint64 kBlockOverhead = 16;

// Counts `bytes` against the thread's budget; false once it is spent.
bool charge(qint64 bytes)
{
    if (t_budgetLeft < 0)
        return true;
    if (bytes > t_budgetLeft) {
        // What was left is given up, so that smaller values can't slip in after a refusal: with
        // 100 left, a charge of 120 fails, and so does a charge of 1 after it.
        t_budgetLeft = 0;
        return false;
    }
    // The charge is at most what is left, so this stops at 0 and never reaches the negative range
    // that means no bound.
    t_budgetLeft -= bytes;
    return true;
}

// A text or byte value's own block.
qint64 valueCost(const QVariant &v)
{
    switch (v.typeId()) {
    // QString keeps two bytes per UTF-16 unit and a terminator: "abc" counts 16 + 16 + 2 * 4 = 40.
    // As a byte array it counts 16 + 16 + 4 = 36.
    case QMetaType::QString: return kBlockOverhead + 16 + 2 * (qint64(v.toString().size()) + 1);
    case QMetaType::QByteArray: return kBlockOverhead + 16 + qint64(v.toByteArray().size()) + 1;
    // Numbers and booleans lie inside the QVariant itself, which readRows has already counted in
    // the cost of the row.
    default: return 0;
    }
}

// Counts a value's own block (a shared one is counted once); false once the
// budget is spent. Without a budget nothing is measured.
bool chargeValue(const QVariant &v)
{
    return t_budgetLeft < 0 || charge(valueCost(v));
}

const char kTooLarge[] = "packet too large to decode";
} // namespace

// An inner budget replaces the outer one for its lifetime and is not taken from it. Scopes must
// end in reverse order, on the thread that made them, or the wrong remainder is put back.
DecodeBudget::DecodeBudget(qint64 bytes) : m_outer(t_budgetLeft)
{
    // A negative argument must become 0, "nothing allowed", because a negative budget would switch
    // the bound off.
    t_budgetLeft = qMax<qint64>(0, bytes);
}

DecodeBudget::~DecodeBudget()
{
    t_budgetLeft = m_outer;
}

namespace {

// Returns false so that a reader can report and leave in one statement. A caller that wants no
// message may pass a null pointer.
bool fail(QString *error, const char *why)
{
    if (error)
        *error = QString::fromLatin1(why);
    return false;
}

void writeCell(CborWriter &w, FieldType type, const QVariant &v)
{
    // Null is written alike for all field types, and readCell accepts it for all of them.
    if (!v.isValid() || v.isNull()) {
        w.null();
        return;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: w.text(v.toString()); return;
    case FieldType::Integer:
    case FieldType::AutoInc: w.integer(v.toInt()); return;
    case FieldType::Float: w.dbl(v.toDouble()); return;
    // Same scale as WireValue::ofCurrency: 12.5 goes out as the integer 125000, which readCell
    // divides back.
    case FieldType::Currency: w.integer(std::llround(v.toDouble() * 10000.0)); return;
    case FieldType::Boolean: w.boolean(v.toBool()); return;
    case FieldType::Blob: w.bytes(v.toByteArray()); return;
    }
    // Some item has to be written even for an unlisted type, because the row's array head has
    // already promised one item per field.
    w.null();
}

} // namespace

// Numbers are accepted where text is expected (and the reverse for
// Float), because expression columns may mix them.
bool readCell(CborReader &r, FieldType type, QVariant *out)
{
    // From here the readers are tried in turn, which works only if a failed read leaves the reader
    // where it stood.
    if (r.readNull()) {
        *out = QVariant();
        return true;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        QString s;
        if (r.readText(&s)) {
            *out = std::move(s);
            return true;
        }
        // Tried before the floating-point read so that a whole number keeps all its digits:
        // 1234567890123456789 would come out as 1.23456789012346e+18 through the 15 digits below.
        qint64 i;
        if (r.readInteger(&i)) {
            *out = QString::number(i);
            return true;
        }
        double d;
        // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 becomes
        // "0.3".
        if (r.readNumber(&d)) {
            *out = QString::number(d, 'g', 15);
            return true;
        }
        return false;
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint64 i;
        // A number beyond 32 bits is refused, not cut: 2147483648 fails where 2147483647 passes.
        if (!r.readInteger(&i) || i < INT32_MIN || i > INT32_MAX)
            return false;
        *out = int(i);
        return true;
    }
    case FieldType::Float: {
        double d;
        if (!r.readNumber(&d))
            return false;
        *out = d;
        return true;
    }
    case FieldType::Currency: {
        qint64 i;
        // Only an integer is taken, in ten-thousandths: 123457 gives 12.3457.
        if (!r.readInteger(&i))
            return false;
        *out = double(i) / 10000.0;
        return true;
    }
    case FieldType::Boolean: {
        bool b;
        if (!r.readBool(&b))
            return false;
        *out = b;
        return true;
    }
    case FieldType::Blob: {
        QByteArray b;
        if (r.readBytes(&b)) {
            *out = std::move(b);
            return true;
        }
        // A blob may also arrive as text, and then its UTF-8 bytes are the value.
        QString s;
        if (!r.readText(&s))
            return false;
        *out = s.toUtf8();
        return true;
    }
    }
    return false;
}

// The accepted kinds and ranges have to follow readCell: a change to one needs the same change in
// the other, or a cell passed here could fail when it is decoded later.
bool checkCell(CborReader &r, FieldType type)
{
    if (r.readNull())
        return true;
    qint64 i;
    double d;
    bool b;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: {
        // Looking at the kind first lets text and bytes be stepped over without building a string.
        const CborReader::Kind k = r.peek();
        if (k == CborReader::Kind::Text || (type == FieldType::Blob && k == CborReader::Kind::Bytes))
            return r.skip();
        // A text cell may still hold a number, as in readCell; a blob may not.
        return type != FieldType::Blob && r.readNumber(&d);
    }
    case FieldType::Integer:
    case FieldType::AutoInc: return r.readInteger(&i) && i >= INT32_MIN && i <= INT32_MAX;
    case FieldType::Float: return r.readNumber(&d);
    case FieldType::Currency: return r.readInteger(&i);
    case FieldType::Boolean: return r.readBool(&b);
    }
    return false;
}

// Each definition is an array of exactly three items: name, type, size. Definitions are appended,
// so the caller must pass an empty list (walkPacket clears it), and after a failure those read so
// far remain in it.
bool readFields(CborReader &r, QVector<FieldDef> *fields, QString *error)
{
    quint64 n;
    if (!r.readArrayHead(&n))
        return fail(error, "packet without field list");
    fields->reserve(int(n));
    for (quint64 i = 0; i < n; ++i) {
        quint64 parts;
        QString name;
        qint64 type, size;
        if (!r.readArrayHead(&parts) || parts != 3 || !r.readText(&name) || !r.readInteger(&type) || !r.readInteger(&size))
            return fail(error, "bad field definition");
        // Checked while still a wide integer, before the cast below, so that no unknown number
        // becomes a FieldType.
        if (!validFieldType(type))
            return fail(error, "unknown field type");
        if (size < 0 || size > (1 << 20))
            return fail(error, "bad field size");
        fields->append(FieldDef{name, FieldType(type), int(size)});
    }
    return true;
}

namespace {

bool readRows(CborReader &r, const QVector<FieldDef> &fields, QVector<PacketRow> *rows, QString *error)
{
    quint64 count;
    if (!r.readArrayHead(&count))
        return fail(error, "bad row list");
    const int width = fields.size();
    // Counted before the reserve, so that under a budget a huge claimed row count fails before its
    // memory is taken.
    if (!charge(qint64(count) * qint64(sizeof(PacketRow))))
        return fail(error, kTooLarge);
    rows->reserve(qsizetype(count));
    // The cost of one row without its texts and bytes: with a 32-byte QVariant, three columns cost
    // 16 + 16 + 96 = 128.
    const qint64 rowCost = kBlockOverhead + 16 + qint64(width) * qint64(sizeof(QVariant));
    // Text that repeats the cell above (a type, a branch, a date, a status)
    // shares that cell's string instead of allocating its own: lists are
    // full of such columns.
    QVector<const char *> lastBytes(width, nullptr);
    // No text has length -1, so the first one in a column always differs, and memcmp is never
    // given the null pointer in lastBytes.
    QVector<qsizetype> lastLen(width, -1);
    QVector<QVariant> lastText(width);
    for (quint64 i = 0; i < count; ++i) {
        quint64 cells;
        if (!r.readArrayHead(&cells))
            return fail(error, "bad row");
        // Extra cells are refused as well as missing ones, since cell c is read by the type of
        // field c.
        if (cells != quint64(width))
            return fail(error, "row width differs from field count");
        if (!charge(rowCost))
            return fail(error, kTooLarge);
        PacketRow row(width);
        for (int c = 0; c < width; ++c) {
            const FieldType t = fields[c].type;
            // Only real text takes the sharing path; a null or a number in a text column goes to
            // readCell and leaves the remembered text as it was.
            if ((t == FieldType::String || t == FieldType::Memo) && r.peek() == CborReader::Kind::Text) {
                const char *bytes;
                qsizetype len;
                if (!r.readTextBytes(&bytes, &len))
                    return fail(error, "value does not fit its field type");
                // Raw bytes are compared, so a repeat is neither decoded nor charged. "Open",
                // "Open", "Closed" makes two strings; "A", "B", "A" makes three, as just the
                // latest text is remembered.
                if (len != lastLen[c] || std::memcmp(bytes, lastBytes[c], size_t(len)) != 0) {
                    lastText[c] = QString::fromUtf8(bytes, len);
                    // Just the pointer is kept, so the bytes behind it must stay in place until
                    // the whole list is read.
                    lastBytes[c] = bytes;
                    lastLen[c] = len;
                    if (!chargeValue(lastText[c]))
                        return fail(error, kTooLarge);
                }
                row[c] = lastText[c];
                continue;
            }
            if (!readCell(r, t, &row[c]))
                return fail(error, "value does not fit its field type");
            if (!chargeValue(row[c]))
                return fail(error, kTooLarge);
        }
        rows->append(std::move(row));
    }
    return true;
}

} // namespace

// Holds only while String is the first enumerator, AutoInc the last, and the numbers between them
// have no gaps.
bool validFieldType(qint64 t)
{
    return t >= int(FieldType::String) && t <= int(FieldType::AutoInc);
}

// The fields go before the rows so that walkPacket can decode the rows in passing, without coming
// back for them.
void writePacket(CborWriter &w, const Packet &p)
{
    w.mapHead(2);
    // The second argument is the length of the literal and must change with it.
    w.text("fields", 6);
    w.arrayHead(quint64(p.fields.size()));
    for (const FieldDef &f : p.fields) {
        w.arrayHead(3);
        w.text(f.name);
        // The enumerator's number is itself the wire format, so renumbering FieldType breaks the
        // exchange with the other end.
        w.integer(int(f.type));
        w.integer(f.size);
    }
    w.text("rows", 4);
    w.arrayHead(quint64(p.rows.size()));
    for (const PacketRow &row : p.rows) {
        // Rows go out at field width, because readRows refuses any other. With three fields, a row
        // of two cells gets a null as its third, and a fourth cell is dropped.
        w.arrayHead(quint64(p.fields.size()));
        for (int i = 0; i < p.fields.size(); ++i)
            writeCell(w, p.fields[i].type, i < row.size() ? row[i] : QVariant());
    }
}

bool walkPacket(CborReader &r, QVector<FieldDef> *fields,
                const std::function<bool(CborReader &, const QVector<FieldDef> &)> &rows, QString *error)
{
    fields->clear();
    if (r.readNull()) // an empty packet travels as null
        return true;
    quint64 n;
    if (!r.readMapHead(&n))
        return fail(error, "packet is not a map");
    const uchar *rowsAt = nullptr;
    bool haveFields = false, haveRows = false;
    for (quint64 i = 0; i < n; ++i) {
        const char *key;
        qsizetype len;
        if (!r.readTextBytes(&key, &len))
            return fail(error, "packet key is not text");
        const QLatin1String k(key, len);
        // The first "fields" and the first "rows" count; a repeated one is stepped over like an
        // unknown key.
        if (k == QLatin1String("fields") && !haveFields) {
            if (!readFields(r, fields, error))
                return false;
            haveFields = true;
        } else if (k == QLatin1String("rows") && !haveRows) {
            haveRows = true;
            // The usual order: the fields are known, read the rows at once;
            // rows before their fields wait for them.
            if (haveFields) {
                // The callback must set the error message itself and, on success, leave the reader
                // just past the row list, where the next key is read.
                if (!rows(r, *fields))
                    return false;
            } else {
                rowsAt = r.position();
                if (!r.skip())
                    return fail(error, "bad row list");
            }
        } else if (!r.skip()) {
            return fail(error, "bad packet item");
        }
    }
    // Rows can't be read without field types, so this fails even if rows were found. Fields
    // without rows are accepted.
    if (!haveFields)
        return fail(error, "packet without field list");
    // For a map such as {"rows": ..., "fields": ...}, go back to the rows now that the types are
    // known.
    if (rowsAt) {
        const uchar *after = r.position();
        r.seek(rowsAt);
        if (!rows(r, *fields))
            return false;
        // The callback stopped right after the rows, with "fields" still ahead. Without this jump
        // the caller would take that key for its next item.
        r.seek(after);
    }
    return true;
}

// Fields and rows gather in a local packet, so a failure halfway leaves *out untouched.
bool readPacket(CborReader &r, Packet *out, QString *error)
{
    Packet p;
    if (!walkPacket(r, &p.fields, [&](CborReader &at, const QVector<FieldDef> &fields) { return readRows(at, fields, &p.rows, error); },
                    error))
        return false;
    *out = std::move(p);
    return true;
}

void writeValueHead(CborWriter &w, const WireValue &v)
{
    w.arrayHead(2);
    w.integer(int(v.type));
}

void writeValue(CborWriter &w, const WireValue &v)
{
    writeValueHead(w, v);
    switch (v.type) {
    case WireType::Text: w.text(v.text); break;
    case WireType::Integer: w.integer(v.integer); break;
    case WireType::Boolean: w.boolean(v.boolean); break;
    case WireType::Currency: w.integer(v.currency); break;
    case WireType::Packet:
        // Bytes encoded earlier win over v.packet and are copied as they are. Together the pieces
        // must form exactly one CBOR item, since the head announced a pair.
        if (!v.encodedPacket.isEmpty()) {
            for (const QByteArray &piece : v.encodedPacket.pieces())
                w.raw(piece);
        }
        else if (v.packet.isNull())
            w.null();
        else
            writePacket(w, v.packet);
        break;
    case WireType::Bytes: w.bytes(v.bytes); break;
    }
}

void writeValues(CborWriter &w, const QVector<WireValue> &values)
{
    w.arrayHead(quint64(values.size()));
    for (const WireValue &v : values)
        writeValue(w, v);
}

// The type number picks the one read that may follow; unlike readCell, no number is taken for
// text. *out is set only on success.
bool readValue(CborReader &r, WireValue *out, QString *error)
{
    quint64 n;
    qint64 type;
    if (!r.readArrayHead(&n) || n != 2 || !r.readInteger(&type))
        return fail(error, "value is not a pair");
    WireValue v;
    switch (type) {
    case int(WireType::Text): {
        QString s;
        if (!r.readText(&s)) return fail(error, "text expected");
        v = WireValue::ofText(s);
        break;
    }
    case int(WireType::Integer): {
        qint64 i;
        if (!r.readInteger(&i)) return fail(error, "integer expected");
        if (i < INT32_MIN || i > INT32_MAX) return fail(error, "integer out of range");
        v = WireValue::ofInt(qint32(i));
        break;
    }
    case int(WireType::Boolean): {
        bool b;
        if (!r.readBool(&b)) return fail(error, "boolean expected");
        v = WireValue::ofBool(b);
        break;
    }
    case int(WireType::Currency): {
        qint64 i;
        if (!r.readInteger(&i)) return fail(error, "currency expected");
        // Set directly, because ofCurrency would scale a second time: 125000 on the wire means
        // 12.5 and must stay 125000 here.
        v.type = WireType::Currency;
        v.currency = i;
        break;
    }
    case int(WireType::Packet): {
        v.type = WireType::Packet;
        if (KeepPacketsInWireForm::active()) {
            auto frame = std::make_shared<PacketFrame>();
            if (!frame->read(r, error)) return false;
            v.packet.fields = frame->fields();
            // A packet without rows needs just its fields, so its frame is dropped and wire stays
            // unset.
            if (frame->rowCount() > 0)
                v.packet.wire = std::move(frame);
            break;
        }
        if (!readPacket(r, &v.packet, error)) return false;
        break;
    }
    case int(WireType::Bytes): {
        QByteArray b;
        // Null is taken as an empty byte array.
        if (!r.readNull() && !r.readBytes(&b)) return fail(error, "bytes expected");
        v = WireValue::ofBytes(b);
        break;
    }
    default:
        return fail(error, "unknown value type");
    }
    *out = std::move(v);
    return true;
}

// One bad value fails the whole list, and *out then keeps its former content.
bool readValues(CborReader &r, QVector<WireValue> *out, QString *error)
{
    quint64 n;
    if (!r.readArrayHead(&n))
        return fail(error, "value list expected");
    QVector<WireValue> values;
    values.reserve(int(n));
    for (quint64 i = 0; i < n; ++i) {
        WireValue v;
        if (!readValue(r, &v, error))
            return false;
        values.append(std::move(v));
    }
    *out = std::move(values);
    return true;
}

// --- QCborValue forms ---------------------------------------------------

namespace {
// Writes with the streaming encoder and parses the result, so the layout is defined in one place
// for both forms.
template <typename F>
QCborValue viaBytes(F write)
{
    QByteArray b;
    CborWriter w(b);
    write(w);
    return QCborValue::fromCbor(b);
}
template <typename T, typename F>
bool fromValue(const QCborValue &c, T *out, QString *error, F read)
{
    const QByteArray b = c.toCbor();
    CborReader r(b);
    T v;
    if (!read(r, &v, error))
        return false;
    // The read must use up the whole item; anything left over means it was not the expected shape.
    if (!r.atEnd())
        return fail(error, "trailing bytes");
    *out = std::move(v);
    return true;
}
} // namespace

QCborValue encodePacket(const Packet &p)
{
    return viaBytes([&](CborWriter &w) { writePacket(w, p); });
}

bool decodePacket(const QCborValue &v, Packet *out, QString *error)
{
    // mapValue gives undefined for a missing key, so a message without the packet decodes as an
    // empty one. decodeValue and decodeValues make no such exception.
    if (v.isUndefined()) {
        *out = Packet();
        return true;
    }
    return fromValue(v, out, error, [](CborReader &r, Packet *p, QString *e) { return readPacket(r, p, e); });
}

QCborValue encodeValue(const WireValue &v)
{
    return viaBytes([&](CborWriter &w) { writeValue(w, v); });
}

bool decodeValue(const QCborValue &c, WireValue *out, QString *error)
{
    return fromValue(c, out, error, [](CborReader &r, WireValue *v, QString *e) { return readValue(r, v, e); });
}

QCborValue encodeValues(const QVector<WireValue> &values)
{
    return viaBytes([&](CborWriter &w) { writeValues(w, values); });
}

bool decodeValues(const QCborValue &c, QVector<WireValue> *out, QString *error)
{
    return fromValue(c, out, error, [](CborReader &r, QVector<WireValue> *v, QString *e) { return readValues(r, v, e); });
}

QCborValue mapValue(const QCborValue &map, QLatin1String key)
{
    if (!map.isMap())
        return QCborValue(QCborValue::Undefined);
    const QCborMap m = map.toMap();
    // A linear search in which the first match wins. A key whose value is itself undefined can't
    // be told from a missing one.
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QCborValue k = it.key();
        if (k.isString() && k.toString() == key)
            return it.value();
    }
    return QCborValue(QCborValue::Undefined);
}

} // namespace codec
