#pragma once
// CBOR encoding of packets and call values, shared by both ends.
// Layout: docs/protocol.md.

#include "platform/base/wire/WireValue.h"

#include <QCborValue>
#include <QVector>

namespace codec {

// The value under a text key of a CBOR map; undefined when `map` is not a
// map or has no such key. Only text keys are compared, so that hostile maps
// with container keys are never looked up by Qt's key comparison.
QCborValue mapValue(const QCborValue &map, QLatin1String key);

QCborValue encodePacket(const Packet &p);
// Returns false and sets *error on any structural fault; never crashes on
// hostile input.
bool decodePacket(const QCborValue &v, Packet *out, QString *error);

QCborValue encodeValue(const WireValue &v);
bool decodeValue(const QCborValue &c, WireValue *out, QString *error);

QCborValue encodeValues(const QVector<WireValue> &values);
bool decodeValues(const QCborValue &c, QVector<WireValue> *out, QString *error);

} // namespace codec
