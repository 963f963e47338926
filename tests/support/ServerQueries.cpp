/*
 * Sets up and reads back server data for a test by sending SQL through a proxy. The value and row
 * readers go through select, so a refused query warns there and then looks like an empty result.
 * The proxy is only borrowed and must outlive the object that uses it.
 */
#include "tests/support/ServerQueries.h"

#include "contract/ServerProxy.h"
#include "tests/support/TestServer.h"

#include <QStringList>

std::unique_ptr<TServerMethods1Client> connectProxy(const TestServer &server, const QString &signInAs)
{
    return std::make_unique<TServerMethods1Client>(server.connect(testIdentity(QStringLiteral("TEST")), signInAs).release(), true);
}

bool ServerQueries::exec(const QString &sql) const
{
    QString msg;
    const int status = m_proxy->Exe_SQL(msg, sql);
    if (status != 0)
        qWarning("%s -> %s", qPrintable(sql), qPrintable(msg));
    return status == 0;
}

Packet ServerQueries::select(const QString &sql) const
{
    QString msg;
    Packet p;
    if (m_proxy->GetSearchData(msg, sql, p) != 0)
        qWarning("%s -> %s", qPrintable(sql), qPrintable(msg));
    return p;
}

QVariant ServerQueries::value(const QString &sql) const
{
    const Packet p = select(sql);
    return p.rows.isEmpty() ? QVariant() : p.rows.first().value(0);
}

QVariant ServerQueries::cell(const Packet &p, const QString &field)
{
    const int i = p.fieldIndex(field);
    return (i < 0 || p.rows.isEmpty()) ? QVariant() : p.rows.first().value(i);
}

// Nothing is escaped: rows (1, a) and (2, b) read "1,a|2,b", and a null cell leaves an empty text
// in its place.
QString ServerQueries::rows(const QString &sql) const
{
    QStringList out;
    for (const PacketRow &r : select(sql).rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        out << cells.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char('|'));
}
