#pragma once
// Amounts of money as exact ten-thousandths, the unit the wire carries.
// Amounts that are summed or compared go through this type, not through
// doubles with a margin: 0.1 + 0.2 is 0.3 here.

#include <QString>
#include <QtGlobal>
#include <cmath>
#include <compare>
#include <optional>

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    // Rounds half away from zero to the nearest ten-thousandth.
    static Money fromDouble(double amount) { return Money(qint64(std::llround(amount * 10000.0))); }
    static constexpr Money yuan(qint64 whole) { return Money(whole * 10000); }

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // Rounded half away from zero to whole fen (two decimals), as receipts
    // and journals show amounts.
    Money roundedToCents() const
    {
        const qint64 q = m_units / 100, r = m_units % 100;
        return Money((q + (r >= 50 ? 1 : r <= -50 ? -1 : 0)) * 100);
    }
    // "12.50": two decimals, no grouping.
    QString toText() const
    {
        const Money c = roundedToCents();
        const qint64 a = c.m_units < 0 ? -c.m_units : c.m_units;
        return QStringLiteral("%1%2.%3").arg(c.m_units < 0 ? QStringLiteral("-") : QString())
            .arg(a / 10000).arg((a % 10000) / 100, 2, 10, QLatin1Char('0'));
    }

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    // A price times a count; nothing when the product leaves the range a
    // Money holds, so that a wrapped amount can never be booked.
    constexpr std::optional<Money> times(qint64 n) const
    {
        qint64 product = 0;
        if (__builtin_mul_overflow(m_units, n, &product))
            return std::nullopt;
        return Money(product);
    }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 u) : m_units(u) {}
    qint64 m_units = 0;
};

// An amount held as a double (a dataset cell, a packet value) rounded to
// whole ten-thousandths, as it is stored and sent.
inline double roundedAmount(double amount)
{
    return Money::fromDouble(amount).toDouble();
}
