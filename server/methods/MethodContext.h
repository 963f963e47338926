#pragma once
// What a business method gets: the connection's database, who is calling,
// the server clock and the call's parameters. Each method has its typed
// view of the parameters (server/MethodArgs.h, written from
// contract/methods.def); this is their common base.

#include "contract/Money.h"
#include "contract/ServerMethodTable.h"
#include "server/db/Database.h"

#include <QDateTime>
#include <QString>
#include <functional>

struct MethodContext {
    Database &db;
    QString appId;    // the connection identity the client logged on with
    QString peer;     // the client's address, for the log
    QString &operatorName; // set by czydl, kept for the connection
    std::function<QDateTime()> now;
    std::function<void(const QString &)> log;
    QString configDir; // the server's settings folder (Pranaserver.ini lies there)
    // This session's own mark on its sign-in row: a client that reconnects
    // under the same identity signs in on a new session, and the old one's
    // clean-up must not take that new row with it.
    QString sessionKey;
    // The marks of never-booked ids this connection planted (Settle_Request);
    // none given: not counted.
    int *settleMarks = nullptr;

    QString today() const { return now().toString(QStringLiteral("yyyy-MM-dd")); }
    QString nowText() const { return now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
};

// The call's parameters by ordinal; the typed views name them. Ordinal 0
// is Result_Str for every business method.
class MethodArgs {
public:
    explicit MethodArgs(QVector<WireValue> &v) : m_v(v) {}

    // The operator's message (Result_Str).
    QString message() const { return m_v[0].text; }
    void setMessage(const QString &s) { m_v[0].text = s; }
    // Refuses the call: the message goes back with the status, and a
    // writing method's transaction is rolled back.
    int fail(const QString &message, int status = 1)
    {
        setMessage(message);
        m_refused = true;
        return status;
    }
    bool refused() const { return m_refused; }

protected:
    QString text(int i) const { return m_v[i].text; }
    qint32 integer(int i) const { return m_v[i].integer; }
    bool boolean(int i) const { return m_v[i].boolean; }
    Money money(int i) const { return Money::fromUnits(m_v[i].currency); }
    const Packet &packet(int i) const { return m_v[i].packet; }
    QByteArray bytes(int i) const { return m_v[i].bytes; }

    void setText(int i, const QString &s) { m_v[i].text = s; }
    void setInteger(int i, qint32 n) { m_v[i].integer = n; }
    void setBoolean(int i, bool b) { m_v[i].boolean = b; }
    void setMoney(int i, Money m) { m_v[i].currency = m.units(); }
    void setPacket(int i, const Packet &p) { m_v[i].packet = p; }
    void setBytes(int i, const QByteArray &b) { m_v[i].bytes = b; }
    void setEncodedPacket(int i, frame::Body b) { m_v[i].encodedPacket = std::move(b); }

private:
    QVector<WireValue> &m_v;
    bool m_refused = false;
};

// Runs one served method on its parameters; sets *refused when the handler
// refused the call.
using MethodCall = int (*)(MethodContext &, QVector<WireValue> &, bool *refused);

namespace methods {
// The handler of a method of the table; nullptr when the server does not
// serve it yet.
MethodCall callFor(const MethodSpec &spec);

// czydl's success with a text: the operator is signed in on another
// connection too, and is told so.
inline constexpr int kSignedInElsewhere = 5;
// Whether `status` is a success of the method: 0, or a success code the
// method declares. Any other status of a writing method rolls it back.
inline bool isSuccessStatus(const MethodSpec &spec, int status)
{
    return status == 0 || (status == kSignedInElsewhere && QLatin1String(spec.name) == QLatin1String("czydl"));
}
} // namespace methods
