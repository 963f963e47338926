#include "platform/base/wire/PacketFrame.h"

#include "platform/base/wire/Codec.h"

#include <QVarLengthArray>

namespace {

bool fail(QString *error, const char *why)
{
    if (error)
        *error = QString::fromLatin1(why);
    return false;
}

} // namespace

bool PacketFrame::read(const QByteArray &bytes, QString *error)
{
    CborReader r(bytes);
    if (!read(r, error))
        return false;
    if (!r.atEnd())
        return fail(error, "trailing bytes");
    return true;
}

namespace {

// The common cells checked on their bytes: a text for a text field, a
// small integer for a number, null, true/false; true with the reader past
// the cell. Anything else (false, the reader where it was) goes to
// codec::checkCell, which has the last word, so this only ever accepts
// what that accepts.
inline bool quickCell(CborReader &r, FieldType type)
{
    if (r.remaining() < 1)
        return false;
    const uchar *p = r.position();
    const uchar b = *p;
    if (b == 0xf6 || b == 0xf7) {
        r.seek(p + 1);
        return true;
    }
    const int major = b >> 5;
    const int info = b & 0x1f;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: {
        if (major != 3 && !(major == 2 && type == FieldType::Blob))
            return false;
        qsizetype len, head;
        if (info < 24) {
            len = info;
            head = 1;
        } else if (info == 24 && r.remaining() >= 2) {
            len = p[1];
            head = 2;
        } else if (info == 25 && r.remaining() >= 3) {
            len = (qsizetype(p[1]) << 8) | p[2];
            head = 3;
        } else {
            return false;
        }
        if (r.remaining() - head < len)
            return false;
        r.seek(p + head + len);
        return true;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Currency:
    case FieldType::Float: {
        if (major <= 1) {
            if (info < 24) {
                r.seek(p + 1);
                return true;
            }
            if (info > 27)
                return false;
            const int n = 1 << (info - 24);
            if (r.remaining() < 1 + n)
                return false;
            // Up to 16 bits either way fits every one of them; wider, an
            // integer field takes 32 signed bits and the others 64.
            if (info > 25) {
                quint64 raw = 0;
                for (int i = 1; i <= n; ++i)
                    raw = (raw << 8) | p[i];
                const bool narrow = type == FieldType::Integer || type == FieldType::AutoInc;
                if (raw > (narrow ? quint64(INT32_MAX) : quint64(INT64_MAX)))
                    return false;
            }
            r.seek(p + 1 + n);
            return true;
        }
        // A fractional number: half, single or double precision.
        const int n = type != FieldType::Float ? 0 : b == 0xfb ? 9 : b == 0xfa ? 5 : b == 0xf9 ? 3 : 0;
        if (n == 0 || r.remaining() < n)
            return false;
        r.seek(p + n);
        return true;
    }
    case FieldType::Boolean:
        if (b != 0xf4 && b != 0xf5)
            return false;
        r.seek(p + 1);
        return true;
    }
    return false;
}

// Checks the row list at the reader's position against the fields and
// notes where each row starts (as an offset from `origin`).
bool checkRows(CborReader &r, const QVector<FieldDef> &fields, const uchar *origin, QVector<quint32> *rowAt,
               quint64 *count, QString *error)
{
    if (!r.readArrayHead(count))
        return fail(error, "bad row list");
    const quint64 width = quint64(fields.size());
    if (width > 0)
        rowAt->reserve(qsizetype(*count));
    QVarLengthArray<FieldType, 64> types;
    for (const FieldDef &f : fields)
        types.append(f.type);
    for (quint64 i = 0; i < *count; ++i) {
        if (width > 0)
            rowAt->append(quint32(r.position() - origin));
        quint64 cells;
        if (!r.readArrayHead(&cells))
            return fail(error, "bad row");
        if (cells != width)
            return fail(error, "row width differs from field count");
        for (const FieldType t : std::as_const(types))
            if (!quickCell(r, t) && !codec::checkCell(r, t))
                return fail(error, "value does not fit its field type");
    }
    return true;
}

} // namespace

bool PacketFrame::read(CborReader &r, QString *error)
{
    *this = PacketFrame();
    const uchar *base = r.position();
    if (r.readNull())
        return true;
    // Where the reader's bytes belong to an array of their own, the packet
    // shares it rather than copying the rows out of it (a reply is mostly
    // its packet). Bytes lent without an owner, and an array over raw
    // bytes (which has no capacity of its own), are copied.
    const QByteArray *owner = r.owner();
    const bool share = owner && owner->capacity() > 0
        && base >= reinterpret_cast<const uchar *>(owner->constData())
        && base <= reinterpret_cast<const uchar *>(owner->constData()) + owner->size();
    const uchar *origin = share ? reinterpret_cast<const uchar *>(owner->constData()) : base;
    QVector<FieldDef> fields;
    QVector<quint32> rowAt;
    quint64 count = 0;
    // The rows are checked in the walk and their starts noted, not read.
    if (!codec::walkPacket(
            r, &fields,
            [&](CborReader &at, const QVector<FieldDef> &f) { return checkRows(at, f, origin, &rowAt, &count, error); }, error))
        return false;
    const uchar *after = r.position();
    m_fields = std::move(fields);
    m_bytes = share ? *owner : QByteArray(reinterpret_cast<const char *>(base), after - base);
    m_rowAt = std::move(rowAt);
    m_rowCount = int(count);
    return true;
}

PacketRow PacketFrame::row(int i) const
{
    PacketRow out(m_fields.size());
    if (i < 0 || i >= m_rowCount || m_fields.isEmpty())
        return out;
    CborReader r(m_bytes);
    r.seek(reinterpret_cast<const uchar *>(m_bytes.constData()) + m_rowAt[i]);
    quint64 cells;
    r.readArrayHead(&cells);
    for (int c = 0; c < m_fields.size(); ++c)
        codec::readCell(r, m_fields[c].type, &out[c]);
    return out;
}

QVariant PacketFrame::cell(int row, int field) const
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= m_fields.size())
        return QVariant();
    CborReader r(m_bytes);
    r.seek(reinterpret_cast<const uchar *>(m_bytes.constData()) + m_rowAt[row]);
    quint64 cells;
    r.readArrayHead(&cells);
    for (int c = 0; c < field; ++c)
        r.skip();
    QVariant v;
    codec::readCell(r, m_fields[field].type, &v);
    return v;
}

Packet PacketFrame::toPacket() const
{
    Packet p;
    p.fields = m_fields;
    p.rows.reserve(m_rowCount);
    for (int i = 0; i < m_rowCount; ++i)
        p.rows.append(row(i));
    return p;
}
