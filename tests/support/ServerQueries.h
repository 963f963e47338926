#pragma once
// For tests that call the server's methods through the proxy: the
// statements they set a scene with and the queries they read back what a
// method wrote. A statement the server refuses is reported as a warning
// with the server's message, so that a failing check shows why; a refused
// query reads as no rows.

#include "platform/base/data/Packet.h"

#include <QString>
#include <QVariant>
#include <memory>

class TestServer;
class TServerMethods1Client;

// A proxy that owns a connection of its own to the started test server
// (TestServer::connect, `signInAs` signed in on it; empty: never signed in).
std::unique_ptr<TServerMethods1Client> connectProxy(const TestServer &server,
                                                    const QString &signInAs = QStringLiteral("admin"));

class ServerQueries {
public:
    ServerQueries() = default;
    explicit ServerQueries(TServerMethods1Client *proxy) : m_proxy(proxy) {}

    // Exe_SQL: true when the server ran the whole batch.
    bool exec(const QString &sql) const;
    // GetSearchData: the result, an empty packet when refused.
    Packet select(const QString &sql) const;
    // The first cell of the first row; invalid when there is no row.
    QVariant value(const QString &sql) const;

    // Every row of a result: cells joined by ",", rows by "|".
    QString rows(const QString &sql) const;

    // A field of a result's first row by name; invalid when either is missing.
    static QVariant cell(const Packet &p, const QString &field);

private:
    TServerMethods1Client *m_proxy = nullptr;
};
