#pragma once
// CBOR encoding of packets and call values, shared by both ends.
// Layout: docs/protocol.md.

#include "platform/base/wire/Cbor.h"
#include "platform/base/wire/WireValue.h"

#include <QCborValue>
#include <QVector>
#include <functional>

namespace codec {

// While one lives, the packets this thread reads with readValue keep
// their rows in wire form (Packet::wire) instead of decoding them: for a
// reader that hands the packet straight to a dataset, which decodes a row
// when it is first used. A long list is then ready as soon as its bytes
// are checked.
class KeepPacketsInWireForm {
public:
    KeepPacketsInWireForm();
    ~KeepPacketsInWireForm();
    KeepPacketsInWireForm(const KeepPacketsInWireForm &) = delete;
    KeepPacketsInWireForm &operator=(const KeepPacketsInWireForm &) = delete;
    static bool active();
};

// While one lives, the packets this thread decodes in full may together
// take at most `bytes` of memory, counted as the decoded rows take it (each
// row's list, its values, their text and bytes); a packet that would take
// more fails to read. The server reads every call under one, so that what
// a call makes it hold is bounded by what was sent: decoded, a frame of
// one-cell rows takes some forty times its size.
class DecodeBudget {
public:
    explicit DecodeBudget(qint64 bytes);
    ~DecodeBudget();
    DecodeBudget(const DecodeBudget &) = delete;
    DecodeBudget &operator=(const DecodeBudget &) = delete;

private:
    qint64 m_outer;
};

// The streaming form, used on the wire.
void writePacket(CborWriter &w, const Packet &p);
void writeValue(CborWriter &w, const WireValue &v);
// What writeValue writes before the value itself (its pair and its type).
void writeValueHead(CborWriter &w, const WireValue &v);
void writeValues(CborWriter &w, const QVector<WireValue> &values);
// Each returns false and sets *error on any structural fault; never
// crashes or over-reads on hostile input.
bool readPacket(CborReader &r, Packet *out, QString *error);
bool readValue(CborReader &r, WireValue *out, QString *error);
bool readValues(CborReader &r, QVector<WireValue> *out, QString *error);

// The parts of a packet, for readers that keep rows in their wire form.
bool readFields(CborReader &r, QVector<FieldDef> *fields, QString *error);
// Walks the packet at the reader, as every packet reader does: null (an
// empty packet: no fields, `rows` not called) or a map holding "fields" and
// "rows" in either order, other items stepped over. `rows` reads the row
// list at the reader against the fields, once, when the packet has one.
// True with the reader past the packet; false with *error on any fault.
bool walkPacket(CborReader &r, QVector<FieldDef> *fields,
                const std::function<bool(CborReader &, const QVector<FieldDef> &)> &rows, QString *error);
// One cell of the given field type into its canonical value.
bool readCell(CborReader &r, FieldType type, QVariant *out);
// Checks one cell as readCell would and steps over it, making no value.
bool checkCell(CborReader &r, FieldType type);

// The same as QCborValue items, for small messages and tests.
QCborValue encodePacket(const Packet &p);
bool decodePacket(const QCborValue &v, Packet *out, QString *error);
QCborValue encodeValue(const WireValue &v);
bool decodeValue(const QCborValue &c, WireValue *out, QString *error);
QCborValue encodeValues(const QVector<WireValue> &values);
bool decodeValues(const QCborValue &c, QVector<WireValue> *out, QString *error);

// The value under a text key of a CBOR map; undefined when `map` is not a
// map or has no such key. Only text keys are compared, so that hostile maps
// with container keys are never looked up by Qt's key comparison.
QCborValue mapValue(const QCborValue &map, QLatin1String key);

// Field-type code of a cell value as written by the streaming encoders of
// the server, which writes rows without a QVariant in between.
bool validFieldType(qint64 t);

} // namespace codec
