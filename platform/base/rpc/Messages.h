#pragma once
// The call and reply messages of docs/protocol.md, in their streaming form.

#include "platform/base/wire/Frame.h"
#include "platform/base/wire/WireValue.h"

#include <QByteArray>
#include <QVector>

namespace messages {

// A saving call carries its request id (> 0) in the frame beside the
// method; 0 sends none.
QByteArray encodeCall(const QString &method, const QVector<WireValue> &params, quint64 requestId = 0);
// False when the bytes are not exactly one well-formed call. *requestId
// (optional) is 0 when the call carries none.
bool decodeCall(const QByteArray &body, QString *method, QVector<WireValue> *params, QString *error,
                quint64 *requestId = nullptr);

// A query's rows already encoded (a packet's encodedPacket) stay where
// they lie: the reply is the bytes before them, them, and the bytes after.
frame::Body encodeReply(const QVector<WireValue> &values);
QByteArray encodeError(const QString &text);
// On success either *values (a reply) or *serverError (an error reply, with
// *isError set) is filled. False when the bytes are malformed.
bool decodeReply(const QByteArray &body, QVector<WireValue> *values, bool *isError, QString *serverError, QString *error);

} // namespace messages
