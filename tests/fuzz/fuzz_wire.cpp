// libFuzzer harness for what the server reads from the network before it
// trusts anything: the frame parser, and the value and packet decoders.

#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"

#include <QCborMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QCborValue item;
    qsizetype used = 0;
    if (frame::parse(bytes, 1u << 20, &item, &used) == frame::Result::Ok) {
        QVector<WireValue> values;
        QString error;
        codec::decodeValues(codec::mapValue(item, QLatin1String("params")), &values, &error);
        codec::mapValue(item, QLatin1String("call")).toString();
    }
    // The same bytes as a bare CBOR item, the way a packet value arrives.
    const QCborValue bare = QCborValue::fromCbor(bytes);
    Packet p;
    QString error;
    codec::decodePacket(bare, &p, &error);
    WireValue v;
    codec::decodeValue(bare, &v, &error);
    return 0;
}
