#pragma once
// The client end of the remote-method transport: one TCP connection,
// logged on with the connection identity and the shared password, then
// one call at a time. Calls are serialised by the caller (the call path
// holds its own lock); the class itself is not thread-safe.

#include "platform/base/wire/WireValue.h"

#include <QString>
#include <QVector>
#include <stdexcept>

class RpcError : public std::runtime_error {
public:
    explicit RpcError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class RpcClient {
public:
    RpcClient() = default;
    ~RpcClient();
    RpcClient(const RpcClient &) = delete;
    RpcClient &operator=(const RpcClient &) = delete;

    void setHost(const QString &host) { m_host = host; }
    void setPort(const QString &port) { m_port = port; }
    void setUser(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    QString user() const { return m_user; }

    // Connects and logs on. Throws RpcError with a readable text on failure.
    void open();
    void close();
    bool connected() const { return m_fd >= 0; }
    // True when the last call was answered less than `ms` ago and the
    // socket has nothing waiting: no data, no hang-up, no error. The
    // protocol never sends unasked, so anything waiting means the peer has
    // gone (or broke the exchange) and the connection must be probed.
    bool answeredWithin(int ms) const;
    // The window within which the call path trusts such a connection
    // without probing it.
    static constexpr int kKnownAliveMs = 1000;
    // How long a call looks for its reply before it sleeps on the socket,
    // while the server answers this quickly: a look-up is answered sooner
    // than a sleeping thread is woken on an idle machine. A connection
    // whose last reply took longer sleeps at once. Only a process with one
    // connection open (a desk, a door) spins: where several connections
    // call at once, even one spinning thread takes a processor from the
    // server it waits for whenever that runs on the same machine; ten
    // connections in one process made 35 % fewer calls a second with one
    // of them spinning than with none.
    static constexpr int kSpinForReplyUs = 300;

    // Sends one call and returns the values of the reply (every parameter
    // after the call, then the return value or status). Throws RpcError when
    // the call cannot be made or the server reports an error; the connection
    // is closed after a transport fault.
    QVector<WireValue> call(const QString &method, const QVector<WireValue> &params);

private:
    int m_fd = -1;
    qint64 m_answeredAtNs = 0; // steady clock, 0 = never
    qint64 m_lastRoundTripNs = 0;
    QString m_host = QStringLiteral("127.0.0.1");
    QString m_port = QStringLiteral("8080");
    QString m_user;
    QString m_password;
    int m_timeoutMs = 300000;
};
