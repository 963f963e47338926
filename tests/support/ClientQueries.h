#pragma once
// For client tests: reading back what a screen saved, through the client's
// own call path (the client must be connected, see ClientSession.h).
// Header only: the support library does not link the client core.

#include "core/net/CallPath.h"
#include "platform/base/data/DataSet.h"

#include <QString>
#include <QStringList>

// The first row of a query, its cells joined by "|"; "<none>" when the
// query fails or finds no row.
inline QString queryRow(const QString &sql)
{
    DataSet ds;
    if (!Select_SQL(sql, ds) || ds.isEmpty())
        return QStringLiteral("<none>");
    QStringList cells;
    for (int i = 0; i < ds.fieldCount(); ++i)
        cells << ds.value(i).toString();
    return cells.join(QLatin1Char('|'));
}

// The first cell of a query's first row; invalid when the query fails or
// finds no row.
inline QVariant queryValue(const QString &sql)
{
    DataSet ds;
    if (!Select_SQL(sql, ds) || ds.isEmpty())
        return QVariant();
    return ds.value(0);
}

// Every row of a query: cells joined by ",", rows by "|"; "<failed>" when
// the query fails (no row: empty).
inline QString queryRows(const QString &sql)
{
    DataSet ds;
    if (!Select_SQL(sql, ds))
        return QStringLiteral("<failed>");
    QStringList rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (int i = 0; i < ds.fieldCount(); ++i)
            cells << ds.value(i).toString();
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('|'));
}
