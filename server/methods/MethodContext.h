#pragma once
// What a business method gets: the connection's database, who is calling,
// the server clock and the call's parameters by ordinal.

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

    QString today() const { return now().toString(QStringLiteral("yyyy-MM-dd")); }
    QString nowText() const { return now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
};

// Typed access to the parameters of one call. Ordinal 0 is Result_Str for
// every business method.
class MethodArgs {
public:
    explicit MethodArgs(QVector<WireValue> &v) : m_v(v) {}
    QString text(int i) const { return m_v[i].text; }
    qint32 integer(int i) const { return m_v[i].integer; }
    bool boolean(int i) const { return m_v[i].boolean; }
    double currency(int i) const { return m_v[i].currencyValue(); }
    const Packet &packet(int i) const { return m_v[i].packet; }
    QByteArray bytes(int i) const { return m_v[i].bytes; }

    void setText(int i, const QString &s) { m_v[i].text = s; }
    void setBoolean(int i, bool b) { m_v[i].boolean = b; }
    void setCurrency(int i, double d) { m_v[i].currency = WireValue::ofCurrency(d).currency; }
    void setPacket(int i, const Packet &p) { m_v[i].packet = p; }
    void setEncodedPacket(int i, QByteArray b) { m_v[i].encodedPacket = std::move(b); }
    void setBytes(int i, const QByteArray &b) { m_v[i].bytes = b; }

    // The operator's message.
    void setMessage(const QString &s) { m_v[0].text = s; }
    int fail(const QString &message, int status = 1) { setMessage(message); return status; }

private:
    QVector<WireValue> &m_v;
};

using MethodHandler = std::function<int(MethodContext &, MethodArgs &)>;

namespace methods {
void registerHandler(const char *name, MethodHandler h);
const MethodHandler *handlerFor(const QString &name);

// Each method file registers its handlers when the program starts:
//   PRANA_REGISTER_METHODS(registerGoodsMethods) { methods::registerHandler("Update_Goods", updateGoods); }
struct Registrar {
    explicit Registrar(void (*fn)()) { fn(); }
};
} // namespace methods

#define PRANA_REGISTER_METHODS(name)                        \
    static void name();                                     \
    static const methods::Registrar name##_registrar(name); \
    static void name()
