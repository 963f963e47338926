#pragma once
// CBOR encoding of packets and call values, shared by both ends.
// Layout: docs/protocol.md.

#include "platform/base/wire/Cbor.h"
#include "platform/base/wire/WireValue.h"

#include <QCborValue>
#include <QVector>

namespace codec {

// The streaming form, used on the wire.
void writePacket(CborWriter &w, const Packet &p);
void writeValue(CborWriter &w, const WireValue &v);
void writeValues(CborWriter &w, const QVector<WireValue> &values);
// Each returns false and sets *error on any structural fault; never
// crashes or over-reads on hostile input.
bool readPacket(CborReader &r, Packet *out, QString *error);
bool readValue(CborReader &r, WireValue *out, QString *error);
bool readValues(CborReader &r, QVector<WireValue> *out, QString *error);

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
