/*
 * Sends a form to a terminal over HTTP and blocks the caller until the exchange has ended. post()
 * builds the URL from the caller's address and the process-wide port, waits in a local event loop
 * and then either returns the body or throws. The port override is shared by all instances, while
 * the time-out belongs to each object.
 */
#include "platform/base/devices/face/FaceHttp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <atomic>

namespace face {

namespace {
std::atomic<int> g_port{0};
}

void setTerminalPort(int port) { g_port = port; }

int terminalPort()
{
    // Read once into a local, so the test and the returned value agree even if another thread sets
    // the port in between.
    const int port = g_port;
    return port > 0 ? port : FaceHttp::Port;
}

QByteArray formBody(const FormFields &fields)
{
    QByteArray out;
    for (const auto &f : fields) {
        // The separator goes before each pair but the first: ("a","1"), ("b","x y") gives
        // a=1&b=x%20y.
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return out;
}

FaceHttp::FaceHttp() : m_nam(new QNetworkAccessManager) {}

FaceHttp::~FaceHttp() { delete m_nam; }

QByteArray FaceHttp::post(const QString &address, const QString &path, const FormFields &fields)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address.trimmed());
    url.setPort(terminalPort());
    url.setPath(QLatin1Char('/') + path);
    if (!url.isValid() || url.host().isEmpty())
        throw FaceHttpError(QStringLiteral("Invalid terminal address: %1").arg(address));

    // Each request on a fresh connection, as the terminals expect.
    m_nam->clearConnectionCache();

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(m_timeoutMs);
    // The terminals are sent these headers, although the body is form text.
    req.setRawHeader("Content-Type", "application/json");
    req.setRawHeader("Content-Encoding", "utf-8");
    req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    req.setRawHeader("User-Agent", "Mozilla/3.0 ");

    QNetworkReply *reply = m_nam->post(req, formBody(fields));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The test avoids waiting for a finished signal that has already been sent. User input is held
    // back while waiting, but timers and other events still run and may re-enter the caller's
    // objects.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Everything is taken from the reply before it is released, because both throws come later and
    // would otherwise leak it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError err = reply->error();
    const QString errText = reply->errorString();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    // Tested before the network error, so the terminal's own status line becomes the message.
    // Without any response the status is 0 and the next test decides.
    if (status >= 400)
        throw FaceHttpError(QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason).trimmed());
    if (err != QNetworkReply::NoError)
        throw FaceHttpError(errText);
    return body;
}

} // namespace face
