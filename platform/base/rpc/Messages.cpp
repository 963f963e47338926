/*
 * Turns calls and replies into CBOR maps with text keys and back. The encoders write the pair
 * count first, so it has to agree with the entries that follow; the decoders walk the pairs in
 * whatever order they come, skip keys they do not know, and refuse a body with bytes left over.
 */
#include "platform/base/rpc/Messages.h"

#include "platform/base/wire/Codec.h"

namespace messages {

QByteArray encodeCall(const QString &method, const QVector<WireValue> &params, quint64 requestId)
{
    QByteArray b;
    CborWriter w(b);
    // Counts the pairs written below: id 7 gives three (call, id, params), id 0 gives two and
    // leaves "id" out.
    w.mapHead(requestId ? 3 : 2);
    w.text("call", 4);
    w.text(method);
    if (requestId) {
        w.text("id", 2);
        w.integer(qint64(requestId));
    }
    w.text("params", 6);
    codec::writeValues(w, params);
    return b;
}

bool decodeCall(const QByteArray &body, QString *method, QVector<WireValue> *params, QString *error, quint64 *requestId)
{
    if (requestId)
        *requestId = 0;
    bool haveId = false;
    CborReader r(body);
    quint64 n;
    if (!r.readMapHead(&n)) {
        *error = QStringLiteral("call is not a map");
        return false;
    }
    bool haveMethod = false, haveParams = false;
    // The first occurrence of a known key counts; a repeat fails its have-flag test and falls
    // through to skip(), as an unknown key does.
    for (quint64 i = 0; i < n; ++i) {
        QString key;
        if (!r.readText(&key)) {
            *error = QStringLiteral("call key is not text");
            return false;
        }
        if (key == QLatin1String("call") && !haveMethod) {
            if (!r.readText(method)) {
                *error = QStringLiteral("method is not text");
                return false;
            }
            haveMethod = true;
        } else if (key == QLatin1String("params") && !haveParams) {
            if (!codec::readValues(r, params, error))
                return false;
            haveParams = true;
        } else if (key == QLatin1String("id") && !haveId) {
            qint64 id = 0;
            // Zero is refused because it already stands for "no id" in *requestId.
            if (!r.readInteger(&id) || id <= 0) {
                *error = QStringLiteral("request id is not a positive integer");
                return false;
            }
            if (requestId)
                *requestId = quint64(id);
            haveId = true;
        } else if (!r.skip()) {
            *error = QStringLiteral("malformed call");
            return false;
        }
    }
    // Params may be absent, in which case *params stays as the caller passed it; a method name is
    // required.
    if (!haveMethod || method->isEmpty() || !r.atEnd()) {
        *error = QStringLiteral("malformed call");
        return false;
    }
    return true;
}

frame::Body encodeReply(const QVector<WireValue> &values)
{
    // Below this an encoded packet is copied in: a piece of its own would
    // cost more than the copy.
    constexpr qsizetype kApart = 64 * 1024;
    frame::Body body;
    QByteArray b;
    CborWriter w(b);
    w.mapHead(1);
    w.text("params", 6);
    w.arrayHead(quint64(values.size()));
    for (const WireValue &v : values) {
        if (v.type != WireType::Packet || v.encodedPacket.size() < kApart) {
            codec::writeValue(w, v);
            continue;
        }
        // The head must end the piece just before the packet's bytes, as the two form one value on
        // the wire. With a small value, a 100 KB packet and another small value, the body gets
        // three pieces: everything up to the packet's head, the packet, then the last value.
        codec::writeValueHead(w, v);
        body.append(std::exchange(b, QByteArray())); // `w` goes on writing into b afresh
        body.append(v.encodedPacket);
    }
    body.append(std::move(b));
    return body;
}

QByteArray encodeError(const QString &text)
{
    QByteArray b;
    CborWriter w(b);
    w.mapHead(1);
    w.text("error", 5);
    w.text(text);
    return b;
}

bool decodeReply(const QByteArray &body, QVector<WireValue> *values, bool *isError, QString *serverError, QString *error)
{
    CborReader r(body);
    quint64 n;
    *isError = false;
    if (!r.readMapHead(&n)) {
        *error = QStringLiteral("reply is not a map");
        return false;
    }
    // Shared by both keys, so whichever of "params" and "error" comes first decides the kind of
    // reply and the other is skipped.
    bool have = false;
    for (quint64 i = 0; i < n; ++i) {
        QString key;
        if (!r.readText(&key)) {
            *error = QStringLiteral("reply key is not text");
            return false;
        }
        if (key == QLatin1String("params") && !have) {
            if (!codec::readValues(r, values, error))
                return false;
            have = true;
        } else if (key == QLatin1String("error") && !have) {
            if (!r.readText(serverError)) {
                *error = QStringLiteral("malformed error reply");
                return false;
            }
            *isError = true;
            have = true;
        } else if (!r.skip()) {
            *error = QStringLiteral("malformed reply");
            return false;
        }
    }
    // An empty map, or one with neither key, ends here.
    if (!have || !r.atEnd()) {
        *error = QStringLiteral("malformed reply");
        return false;
    }
    return true;
}

} // namespace messages
