// libFuzzer harness for what the server reads from the network before it
// trusts anything: the frame parser, and the value and packet decoders.

#include "platform/base/wire/Codec.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Frame.h"
#include "platform/base/wire/PacketFrame.h"

#include <QCborMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QCborValue item;
    qsizetype used = 0;
    if (frame::parse(bytes, 1u << 20, &item, &used) == frame::Result::Ok) {
        QVector<WireValue> values;
        QString method, error;
        messages::decodeCall(bytes.mid(4, used - 4), &method, &values, &error);
    }
    // The same bytes as a bare item, the way a value or a packet arrives.
    // The packet kept in wire form must accept exactly what the full
    // decoder accepts, and decode to the same rows.
    {
        CborReader r(bytes);
        Packet p;
        QString error;
        const bool full = codec::readPacket(r, &p, &error);
        CborReader w(bytes);
        PacketFrame frame;
        const bool wire = frame.read(w, &error);
        // Compared in written form: a NaN cell is not equal to itself.
        auto written = [](const Packet &packet) {
            QByteArray out;
            CborWriter cw(out);
            codec::writePacket(cw, packet);
            return out;
        };
        if (full != wire || (full && (r.position() != w.position() || written(frame.toPacket()) != written(p))))
            __builtin_trap();
    }
    {
        CborReader r(bytes);
        WireValue v;
        QString error;
        codec::readValue(r, &v, &error);
    }
    // The log-on answer is read as a QCborValue map.
    codec::mapValue(QCborValue::fromCbor(bytes), QLatin1String("proof")).toByteArray();
    QString error;
    // The streaming decoders the server and the client use for calls and replies.
    QString method;
    QVector<WireValue> params;
    messages::decodeCall(bytes, &method, &params, &error);
    bool isError = false;
    QString serverError;
    messages::decodeReply(bytes, &params, &isError, &serverError, &error);
    return 0;
}
