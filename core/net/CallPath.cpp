#include "core/net/CallPath.h"

#include "core/public/Login.h"

#include "core/net/DeploySettings.h"
#include "core/state/AppState.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/base/wire/Codec.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>
#include <QUuid>
#include <mutex>

std::unique_ptr<TServerMethods1Client> &_Server = appState().connection().server;
QString &sGUID = appState().connection().guid;
QString &Result_Str = appState().connection().lastText;
int &iRet = appState().connection().lastStatus;

namespace {

std::recursive_mutex &callLock()
{
    static std::recursive_mutex m;
    return m;
}

bool onUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Cursor changes belong to the UI thread; a worker hands them over.
void setBusyCursor(bool busy)
{
    auto apply = [busy] {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    };
    if (onUiThread())
        apply();
    else if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), apply, Qt::QueuedConnection);
}

struct BusyCursor {
    BusyCursor() { setBusyCursor(true); }
    ~BusyCursor() { setBusyCursor(false); }
};

void showText(const QString &text)
{
    // The message sink shows a box on the UI thread and only posts it from
    // a worker, so no caller waits on the screen while holding the lock.
    msg::showMessage(text);
}

thread_local int t_quietDepth = 0;

} // namespace

QuietServerCalls::QuietServerCalls()
{
    ++t_quietDepth;
}

QuietServerCalls::~QuietServerCalls()
{
    --t_quietDepth;
}

RpcClient &serverConnection()
{
    static RpcClient con1;
    return con1;
}

void GetGUID()
{
    // QUuid's text form is "{xxxxxxxx-xxxx-...}"; the identity keeps the digits.
    QString s = QUuid::createUuid().toString().toUpper();
    s.remove(QLatin1Char('-'));
    s = s.mid(1, s.size() - 2);
    sGUID = QStringLiteral("vemrix-") + s;
}

bool Load_Server(const QString &HostName, const QString &port)
{
    std::lock_guard<std::recursive_mutex> g(callLock());
    RpcClient &con = serverConnection();
    try {
        con.close();
        _Server.reset();
        con.setHost(HostName);
        con.setPort(port);
        con.setUser(sGUID);
        con.setPassword(DeploySettings::load().password);
        con.open();
        if (!con.connected())
            return false;
        _Server = std::make_unique<TServerMethods1Client>(&con);
        return true;
    } catch (...) {
        _Server.reset();
        return false;
    }
}

bool Test_Net()
{
    std::lock_guard<std::recursive_mutex> g(callLock());
    RpcClient &con = serverConnection();
    // A connection that answered a moment ago and has seen no hang-up
    // since needs no probe: the probe could only succeed. A peer that has
    // gone (closed, restarted, killed) leaves a hang-up or an error on the
    // socket, so such a connection is probed and reopened exactly as
    // before; a pause longer than the window always probes.
    if (_Server && con.answeredWithin(RpcClient::kKnownAliveMs))
        return true;
    try {
        if (!_Server)
            throw RpcError(QStringLiteral("no proxy"));
        _Server->EchoString(QString());
        return true;
    } catch (...) {
    }
    // One silent reconnect with the same address and identity.
    try {
        con.close();
        con.open();
        _Server = std::make_unique<TServerMethods1Client>(&con);
    } catch (...) {
        return false;
    }
    // The new connection is a new session on the server, which knows the
    // operator from the sign-in only: the operator signed in here signs in
    // again, quietly (a refusal leaves the call to go on as it would).
    if (!U_Name.isEmpty()) {
        try {
            QString text;
            _Server->czydl(text, U_Name, sGUID, 0);
        } catch (...) {
        }
    }
    return true;
}

bool CallServer(const std::function<int(TServerMethods1Client &, QString &)> &call, const CallOptions &options, QString *message)
{
    BusyCursor busy;
    QString localError;
    bool failedLocally = false;
    int status = 0;
    QString text;
    {
        std::lock_guard<std::recursive_mutex> g(callLock());
        try {
            if (!Test_Net())
                throw RpcError(QStringLiteral("连接服务器失败！"));
            text = Result_Str;
            status = call(*_Server, text);
            iRet = status;
            Result_Str = text;
        } catch (const std::exception &e) {
            failedLocally = true;
            const auto *rpc = dynamic_cast<const RpcError *>(&e);
            localError = rpc ? rpc->text() : QString::fromUtf8(e.what());
        }
    }
    if (message)
        *message = text;
    const bool quiet = options.quiet || t_quietDepth > 0;
    const auto fail = [&](const QString &shown) {
        if (!quiet)
            showText(shown);
        else if (options.unshown)
            *options.unshown = shown;
        return false;
    };
    if (failedLocally)
        return fail(QStringLiteral("本地提示：") + QLatin1Char('\r') + localError);
    if (status == 0)
        return true;
    if (options.alsoSuccess != 0 && status == options.alsoSuccess) {
        if (options.showOkMessage && !quiet)
            showText(options.refusalPrefix + text);
        return true;
    }
    return fail(options.refusalPrefix + text);
}

CallOutcome CallServerRefusable(const std::function<int(TServerMethods1Client &, QString &)> &call, int refusedStatus,
                                QString *refusal)
{
    CallOptions o;
    o.alsoSuccess = refusedStatus;
    int status = 0;
    QString text;
    const bool ok = CallServer(
        [&](TServerMethods1Client &s, QString &r) {
            status = call(s, r);
            return status;
        },
        o, &text);
    refusal->clear();
    if (!ok)
        return CallOutcome::Failed;
    if (status == refusedStatus) {
        *refusal = text;
        return CallOutcome::Refused;
    }
    return CallOutcome::Done;
}

CallOptions wrapperOptions()
{
    CallOptions o;
    const QString &prefix = appState().run().wrapperRefusalPrefix;
    if (!prefix.isNull())
        o.refusalPrefix = prefix;
    return o;
}

void setWrapperRefusalPrefix(const QString &prefix)
{
    appState().run().wrapperRefusalPrefix = prefix;
}

bool Exec_SQL(const QString &SQL_Str)
{
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Exe_SQL(r, SQL_Str); }, wrapperOptions());
}

bool Select_SQL(const QString &SQL_Str, DataSet &CDS_Select)
{
    Packet result;
    const bool ok = CallServer(
        [&](TServerMethods1Client &s, QString &r) {
            // The result goes straight into the dataset, which decodes a
            // row when it is first used: a long list is ready once its
            // bytes are checked.
            codec::KeepPacketsInWireForm wireForm;
            return s.GetSearchData(r, SQL_Str, result);
        },
        wrapperOptions());
    if (!ok)
        return false;
    CDS_Select.setIndexName(QString());
    CDS_Select.loadPacket(std::move(result));
    return true;
}
