#include "platform/base/wire/PacketFrame.h"

#include "platform/base/wire/Codec.h"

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

bool PacketFrame::read(CborReader &r, QString *error)
{
    *this = PacketFrame();
    const uchar *base = r.position();
    if (r.readNull())
        return true;
    quint64 n;
    if (!r.readMapHead(&n))
        return fail(error, "packet is not a map");
    QVector<FieldDef> fields;
    const uchar *rowsAt = nullptr;
    bool haveFields = false;
    for (quint64 i = 0; i < n; ++i) {
        const char *key;
        qsizetype len;
        if (!r.readTextBytes(&key, &len))
            return fail(error, "packet key is not text");
        const QLatin1String k(key, len);
        if (k == QLatin1String("fields") && !haveFields) {
            if (!codec::readFields(r, &fields, error))
                return false;
            haveFields = true;
        } else if (k == QLatin1String("rows") && !rowsAt) {
            rowsAt = r.position();
            if (!r.skip())
                return fail(error, "bad row list");
        } else if (!r.skip()) {
            return fail(error, "bad packet item");
        }
    }
    if (!haveFields)
        return fail(error, "packet without field list");
    const uchar *after = r.position();
    QVector<quint32> rowAt;
    quint64 count = 0;
    if (rowsAt) {
        r.seek(rowsAt);
        if (!r.readArrayHead(&count))
            return fail(error, "bad row list");
        const quint64 width = quint64(fields.size());
        if (width > 0)
            rowAt.reserve(qsizetype(count));
        for (quint64 i = 0; i < count; ++i) {
            if (width > 0)
                rowAt.append(quint32(r.position() - base));
            quint64 cells;
            if (!r.readArrayHead(&cells))
                return fail(error, "bad row");
            if (cells != width)
                return fail(error, "row width differs from field count");
            for (const FieldDef &f : std::as_const(fields))
                if (!codec::checkCell(r, f.type))
                    return fail(error, "value does not fit its field type");
        }
        r.seek(after);
    }
    m_fields = std::move(fields);
    m_bytes = QByteArray(reinterpret_cast<const char *>(base), after - base);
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
