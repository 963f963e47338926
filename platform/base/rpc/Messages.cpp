#include "platform/base/rpc/Messages.h"

#include "platform/base/wire/Codec.h"

namespace messages {

QByteArray encodeCall(const QString &method, const QVector<WireValue> &params, quint64 requestId)
{
    QByteArray b;
    CborWriter w(b);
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
    if (!haveMethod || method->isEmpty() || !r.atEnd()) {
        *error = QStringLiteral("malformed call");
        return false;
    }
    return true;
}

QByteArray encodeReply(const QVector<WireValue> &values)
{
    // A query's packet, already encoded, is most of a reply: room for it
    // is taken once, so that megabytes of rows are copied in once.
    qsizetype encoded = 0;
    qsizetype rest = 64;
    for (const WireValue &v : values) {
        encoded += v.encodedPacket.size();
        rest += 16 + 3 * v.text.size() + v.bytes.size();
    }
    QByteArray b;
    if (encoded > 0)
        b.reserve(encoded + rest);
    CborWriter w(b);
    w.mapHead(1);
    w.text("params", 6);
    codec::writeValues(w, values);
    return b;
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
    if (!have || !r.atEnd()) {
        *error = QStringLiteral("malformed reply");
        return false;
    }
    return true;
}

} // namespace messages
