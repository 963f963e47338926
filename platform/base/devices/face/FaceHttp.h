#pragma once
// The HTTP client of the face-recognition terminals: one synchronous POST
// at a time to http://<address>:<port>/<path> (the terminals' port is
// 8090), with the terminals' fixed
// request headers and a form body. A terminal that cannot be reached, a
// time-out or an HTTP error status raises FaceHttpError, which ends the
// caller's update.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

class QNetworkAccessManager;

namespace face {

class FaceHttpError : public std::runtime_error
{
public:
    explicit FaceHttpError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

using FormFields = QList<QPair<QString, QString>>;

// name=value pairs joined by "&", every name and value percent-encoded in
// UTF-8 (only A-Z a-z 0-9 - . _ ~ stay as they are, so "+", "/" and "="
// of Base64 text are encoded).
QByteArray formBody(const FormFields &fields);

// The port requests go to: FaceHttp::Port, where the terminals listen. A
// test that runs its own terminals puts them on a free port and sets it
// here; 0 restores FaceHttp::Port.
void setTerminalPort(int port);
int terminalPort();

class FaceHttp
{
public:
    static constexpr int Port = 8090;
    // Time-out of one request, from sending to the last byte of the reply.
    static constexpr int DefaultTimeoutMs = 10000;

    FaceHttp();
    ~FaceHttp();
    FaceHttp(const FaceHttp &) = delete;
    FaceHttp &operator=(const FaceHttp &) = delete;

    void setTimeout(int ms) { m_timeoutMs = ms; }

    // POSTs the fields; the reply body. Throws FaceHttpError.
    QByteArray post(const QString &address, const QString &path, const FormFields &fields);

private:
    QNetworkAccessManager *m_nam;
    int m_timeoutMs = DefaultTimeoutMs;
};

} // namespace face
