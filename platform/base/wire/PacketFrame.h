#pragma once
// A data packet kept in its wire form: the field list decoded, the rows
// left as the CBOR bytes they arrived in, with the offset where each row
// starts. Every cell is checked against its field type when the packet is
// read, so a packet that reads here also decodes in full; a row's values
// are made only when that row is asked for. Holding one costs the frame's
// bytes (shared, not copied) and four bytes a row, whatever the rows hold,
// where the decoded form costs some hundred bytes a row.

#include "platform/base/data/Packet.h"
#include "platform/base/wire/Cbor.h"

#include <QByteArray>
#include <QVector>

class PacketFrame {
public:
    PacketFrame() = default;

    // Reads one packet item (or null, an empty packet) at the reader's
    // position and keeps its bytes: the reader's array itself where it has
    // one, else a copy. False with *error on any
    // structural fault or a cell that does not fit its field type, the
    // same faults as the full decoder's.
    bool read(CborReader &r, QString *error);
    // The whole of `bytes` is one packet item.
    bool read(const QByteArray &bytes, QString *error);

    const QVector<FieldDef> &fields() const { return m_fields; }
    bool isNull() const { return m_fields.isEmpty(); }
    int rowCount() const { return m_rowCount; }
    // Row i's values in canonical form (an invalid QVariant for NULL).
    PacketRow row(int i) const;
    // The value of one cell, without decoding the rest of the row.
    QVariant cell(int row, int field) const;
    // Every row decoded.
    Packet toPacket() const;

private:
    QVector<FieldDef> m_fields;
    QByteArray m_bytes;
    QVector<quint32> m_rowAt; // offset of each row's array head in m_bytes
    int m_rowCount = 0;
};
