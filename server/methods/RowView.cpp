/*
 * Reads the fields of one packet row by name and converts them to the type asked for. The typed
 * readers go through value(), so a missing field, row or cell ends there as an invalid QVariant
 * and then becomes the reader's default.
 */
#include "server/methods/RowView.h"

#include "contract/Money.h"

#include <limits>

QVariant RowView::value(const char *name) const
{
    const int i = m_p.fieldIndex(QString::fromLatin1(name));
    if (i < 0 || m_row < 0 || m_row >= m_p.rows.size() || i >= m_p.rows[m_row].size())
        return QVariant();
    return m_p.rows[m_row][i];
}

QString RowView::text(const char *name) const
{
    return value(name).toString();
}

int RowView::integer(const char *name, int def) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return def;
    bool ok = false;
    const int n = v.toInt(&ok);
    // Text that is no whole number gives def too, whereas number() keeps missing (0) and
    // unreadable (NaN) apart.
    return ok ? n : def;
}

double RowView::money(const char *name) const
{
    return roundedAmount(number(name));
}

double RowView::number(const char *name) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Unreadable text becomes NaN, which the callers refuse like infinities.
    return ok ? d : std::numeric_limits<double>::quiet_NaN();
}

bool RowView::boolean(const char *name, bool def) const
{
    const QVariant v = value(name);
    return v.isValid() ? v.toBool() : def;
}
