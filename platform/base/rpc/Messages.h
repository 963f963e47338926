#pragma once
// The call and reply messages of docs/protocol.md, in their streaming form.

#include "platform/base/wire/WireValue.h"

#include <QByteArray>
#include <QVector>

namespace messages {

QByteArray encodeCall(const QString &method, const QVector<WireValue> &params);
// False when the bytes are not exactly one well-formed call.
bool decodeCall(const QByteArray &body, QString *method, QVector<WireValue> *params, QString *error);

QByteArray encodeReply(const QVector<WireValue> &values);
QByteArray encodeError(const QString &text);
// On success either *values (a reply) or *serverError (an error reply, with
// *isError set) is filled. False when the bytes are malformed.
bool decodeReply(const QByteArray &body, QVector<WireValue> *values, bool *isError, QString *serverError, QString *error);

} // namespace messages
