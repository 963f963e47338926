#pragma once
// A raw socket to a test server, for frames sent by hand: past the log-on
// (or not), then any bytes. Header only.

#include "platform/base/rpc/Logon.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Frame.h"
#include "tests/support/TestIdentity.h"

#include <QCborMap>
#include <QTcpSocket>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

struct RawPeer {
    QTcpSocket sock;
    QString user;
    bool logOn(quint16 port, const QString &password, const QString &user = testIdentity(QStringLiteral("RAW")))
    {
        return logOnAs(port, password, user);
    }
    // The log-on with any value as the identity; an undefined one leaves
    // the key out. *answer receives the server's whole answer.
    bool logOnAs(quint16 port, const QString &password, const QCborValue &user, QCborValue *answer = nullptr)
    {
        this->user = user.toString();
        sock.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!sock.waitForConnected(5000))
            return false;
        const QCborValue hello = readFrame();
        QCborMap sent;
        if (!user.isUndefined())
            sent.insert(QStringLiteral("user"), user);
        sent.insert(QStringLiteral("proof"), logon::proof(hello.toMap().value(QStringLiteral("nonce")).toByteArray(), password));
        sock.write(frame::encode(sent));
        const QCborValue got = readFrame();
        if (answer)
            *answer = got;
        return got.toMap().value(QStringLiteral("logon")).toBool();
    }
    // Signs `name` in on the logged-on connection (czydl), as a desk does
    // before it saves: the server saves nothing for a connection without
    // an operator. Waits for the answer.
    bool signIn(const QString &name = QStringLiteral("admin"))
    {
        sock.write(frame::encodeBody(messages::encodeCall(
            QStringLiteral("TServerMethods1.czydl"),
            {WireValue::ofText(QString()), WireValue::ofText(name), WireValue::ofText(user), WireValue::ofInt(0)})));
        return sock.flush() && readFrame().isMap();
    }
    QCborValue readFrame()
    {
        QByteArray buf;
        QCborValue out;
        qsizetype used = 0;
        while (frame::parse(buf, frame::kDefaultCap, &out, &used) == frame::Result::NeedMore) {
            if (!sock.waitForReadyRead(5000))
                return QCborValue();
            buf += sock.readAll();
        }
        return out;
    }
    // True when the server closed the connection.
    bool closedByServer()
    {
        if (sock.state() == QAbstractSocket::UnconnectedState)
            return true;
        sock.waitForDisconnected(5000);
        return sock.state() == QAbstractSocket::UnconnectedState;
    }
};

// Reads one whole frame `chunk` bytes at a time, pausing between reads:
// a slow but steady reader. Returns the bytes of the frame read, however
// many came before the server closed.
inline qint64 readSteadily(int fd, qsizetype chunk, int pauseMs, qint64 *frameSize)
{
    QByteArray buf(chunk, Qt::Uninitialized);
    qint64 got = 0;
    *frameSize = -1;
    unsigned char head[4];
    while (*frameSize < 0 || got < *frameSize) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1)
            return got;
        const ssize_t n = ::recv(fd, buf.data(), size_t(chunk), 0);
        if (n <= 0)
            return got;
        for (ssize_t i = 0; i < n && got + i < 4; ++i)
            head[got + i] = static_cast<unsigned char>(buf.at(qsizetype(i)));
        got += n;
        if (*frameSize < 0 && got >= 4)
            *frameSize = 4 + ((qint64(head[0]) << 24) | (qint64(head[1]) << 16) | (qint64(head[2]) << 8) | qint64(head[3]));
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return got;
}
