#pragma once
// The typed values of a remote-method call: every parameter of a server
// method travels as one of these, by ordinal.

#include "platform/base/data/Packet.h"
#include "platform/base/wire/Frame.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>

enum class WireType : int { Text = 0, Integer = 1, Boolean = 2, Currency = 3, Packet = 4, Bytes = 5 };

struct WireValue {
    WireType type = WireType::Text;
    QString text;
    qint32 integer = 0;
    bool boolean = false;
    qint64 currency = 0; // ten-thousandths
    Packet packet;
    // A packet already in its CBOR form (the server's query results are
    // encoded straight from the database, a long one in pieces); sent as it
    // is when not empty.
    frame::Body encodedPacket;
    QByteArray bytes;

    static WireValue ofText(const QString &s) { WireValue v; v.type = WireType::Text; v.text = s; return v; }
    static WireValue ofInt(qint32 i) { WireValue v; v.type = WireType::Integer; v.integer = i; return v; }
    static WireValue ofBool(bool b) { WireValue v; v.type = WireType::Boolean; v.boolean = b; return v; }
    static WireValue ofCurrency(double amount);
    static WireValue ofPacket(const Packet &p) { WireValue v; v.type = WireType::Packet; v.packet = p; return v; }
    static WireValue ofBytes(const QByteArray &b) { WireValue v; v.type = WireType::Bytes; v.bytes = b; return v; }

    double currencyValue() const { return double(currency) / 10000.0; }
    bool operator==(const WireValue &o) const;
};
