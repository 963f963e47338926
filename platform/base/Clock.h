#pragma once
// The one source of "now" in the programs. Normally the system's local
// time, shifted by an optional offset (for a PC whose clock cannot be set
// to the network time); tests fix it to a chosen moment. Thread-safe.

#include <QDate>
#include <QDateTime>

class Clock
{
public:
    static QDateTime now();   // local time
    static QDate today();     // now().date()

    // Freezes now() at the given moment until clearFixed().
    static void setFixed(const QDateTime &moment);
    static void clearFixed();
    static bool isFixed();

    // Seconds added to the system time (not to a fixed moment).
    static void setOffset(qint64 seconds);
    static qint64 offset();

    // No fixed moment, no offset.
    static void reset();
};
