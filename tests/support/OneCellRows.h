#pragma once
// A packet in wire form that is the costliest to decode per byte: many
// one-cell rows (NULL, a number and a letter in turn, in a text field).
// Header only.

#include "platform/base/data/Packet.h"
#include "platform/base/wire/Cbor.h"

#include <QByteArray>

inline QByteArray oneCellRows(int count)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 3 + 64);
    CborWriter w(bytes);
    w.mapHead(2);
    w.text("fields", 6);
    w.arrayHead(1);
    w.arrayHead(3);
    w.text("c", 1);
    w.integer(int(FieldType::String));
    w.integer(10);
    w.text("rows", 4);
    w.arrayHead(quint64(count));
    for (int i = 0; i < count; ++i) {
        w.arrayHead(1);
        if (i % 3 == 0)
            w.null();
        else if (i % 3 == 1)
            w.integer(i % 24);
        else
            w.text("a", 1);
    }
    return bytes;
}
