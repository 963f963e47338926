#pragma once
// One row of a packet a client sent, read by field name: the one reader
// the server's handlers use for a saved row.

#include "platform/base/data/Packet.h"

#include <QString>
#include <QVariant>

// A field the packet lacks, or a row it does not have, reads as its
// default (value() as an invalid QVariant), so that an older client's
// shorter packet still saves.
class RowView {
public:
    RowView(const Packet &p, int row = 0) : m_p(p), m_row(row) {}
    bool has(const char *name) const { return m_p.fieldIndex(QString::fromLatin1(name)) >= 0; }
    QVariant value(const char *name) const;
    QString text(const char *name) const;
    int integer(const char *name, int def = 0) const;
    double money(const char *name) const; // four decimals
    double number(const char *name) const;
    bool boolean(const char *name, bool def = false) const;

private:
    const Packet &m_p;
    int m_row;
};
