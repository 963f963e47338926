#include "core/net/CallPath.h"

#include "core/net/BusyCursor.h"

#include "core/public/Login.h"

#include "core/net/DeploySettings.h"
#include "core/state/AppState.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/base/wire/Codec.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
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

void showText(const QString &text)
{
    // The message sink shows a box on the UI thread and only posts it from
    // a worker, so no caller waits on the screen while holding the lock.
    msg::showMessage(text);
}

thread_local int t_quietDepth = 0;
thread_local SameSave *t_save = nullptr;
// Above 0 while the window is painted during a wait for a reply.
thread_local int t_paintingDepth = 0;

// While the desk waits for a reply its window keeps painting, but what the
// operator does to it meanwhile is dropped: a second press of a save, or
// the window closed under a call, must not run in the middle of one.
class InputDuringCall : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::Close:
            if (e->spontaneous()) {
                e->ignore();
                return true;
            }
            return false;
        default:
            return QObject::eventFilter(watched, e);
        }
    }
};

void paintWhileWaiting()
{
    if (!onUiThread() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    InputDuringCall blocker;
    QCoreApplication::instance()->installEventFilter(&blocker);
    ++t_paintingDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    --t_paintingDepth;
    QCoreApplication::instance()->removeEventFilter(&blocker);
}

const QString kMayHaveSaved = QStringLiteral("刚才的保存可能已经完成：请先查看记录核对，确认没有保存后再重做。");

} // namespace

RepeatableSave &keptSave(const QString &key)
{
    return appState().run().kept<RepeatableSaves>().forKey(key);
}

SameSave::SameSave(RepeatableSave &save) : m_save(save), m_outer(t_save)
{
    t_save = this;
    ++m_save.m_inUse;
}

SameSave::~SameSave()
{
    t_save = m_outer;
    --m_save.m_inUse;
    if (m_unsure)
        m_save.m_ids.resize(m_next);
    else
        m_save.m_ids.clear();
}

SameSave *SameSave::current()
{
    return t_save;
}

quint64 SameSave::nextId() const
{
    return m_next < m_save.m_ids.size() ? m_save.m_ids[m_next] : 0;
}

void SameSave::carried(quint64 id)
{
    if (m_next < m_save.m_ids.size())
        m_save.m_ids[m_next] = id;
    else
        m_save.m_ids.append(id);
    ++m_next;
}

RepeatableSave &RepeatableSaves::forKey(const QString &key)
{
    // Only saves whose outcome is unknown are worth keeping.
    for (auto it = m_saves.begin(); it != m_saves.end();)
        it = it->first != key && !it->second.unsure() && it->second.m_inUse == 0 ? m_saves.erase(it) : std::next(it);
    return m_saves[key];
}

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
    static const bool painted = (con1.setWhileWaiting(&paintWhileWaiting), true);
    (void)painted;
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

namespace {

// A new connection is a new session on the server, which knows the
// operator from the sign-in only (and saves nothing without one): the
// operator signed in here, if any, signs in again, quietly (a refusal
// leaves the next call to be refused as it would).
void signInAgain()
{
    if (U_Name.isEmpty() || !_Server)
        return;
    try {
        QString text;
        _Server->czydl(text, U_Name, sGUID, 0);
    } catch (...) {
    }
}

} // namespace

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
        signInAgain();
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
    // A silent reconnect with the same address and identity. The new
    // connection is a new session on the server, which knows the operator
    // from the sign-in only: the operator signed in here signs in again,
    // quietly (a refusal leaves the call to go on as it would). A link lost
    // again during that sign-in gets one more connection, so that the call
    // never goes out on a closed one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            con.close();
            con.open();
            _Server = std::make_unique<TServerMethods1Client>(&con);
        } catch (...) {
            return false;
        }
        signInAgain();
        if (con.connected())
            return true;
    }
    return false;
}

bool CallServer(const std::function<int(TServerMethods1Client &, QString &)> &call, const CallOptions &options, QString *message)
{
    const bool quiet = options.quiet || t_quietDepth > 0;
    const auto fail = [&](const QString &shown) {
        if (!quiet)
            showText(shown);
        else if (options.unshown)
            *options.unshown = shown;
        return false;
    };
    if (t_paintingDepth > 0) {
        // Something the painting ran (a timer) would call in the middle of
        // another call on the one connection: it fails, and shows nothing,
        // since a message box would take the operator's input mid-call.
        if (options.unshown)
            *options.unshown = QStringLiteral("本地提示：\r正在等待服务器应答");
        if (message)
            message->clear();
        return false;
    }
    BusyCursor busy;
    QString localError;
    bool failedLocally = false;
    bool unsure = false; // a saving call went out and its outcome is unknown
    int status = 0;
    QString text;
    {
        std::lock_guard<std::recursive_mutex> g(callLock());
        RpcClient &con = serverConnection();
        SameSave *save = SameSave::current();
        quint64 sentId = 0; // the id of a saving call whose link failed
        for (int attempt = 0;; ++attempt) {
            con.forgetRequestIds();
            failedLocally = false;
            try {
                if (!Test_Net())
                    throw RpcError(QStringLiteral("连接服务器失败！"));
                con.reuseRequestId(sentId ? sentId : save ? save->nextId() : 0);
                text = Result_Str;
                status = call(*_Server, text);
                iRet = status;
                Result_Str = text;
            } catch (const std::exception &e) {
                failedLocally = true;
                const auto *rpc = dynamic_cast<const RpcError *>(&e);
                localError = rpc ? rpc->text() : QString::fromUtf8(e.what());
                const auto *link = dynamic_cast<const RpcLinkError *>(&e);
                if (link && con.lastRequestId())
                    sentId = con.lastRequestId();
                // Sent once more with the same id over a new connection:
                // the server books it once whether or not the first got
                // through. Not after a time-out: the call may still be
                // running, and the wait was already as long as it may be.
                if (link && sentId && !link->timedOut() && attempt == 0)
                    continue;
                unsure = sentId != 0;
            }
            break;
        }
        if (save && (con.lastRequestId() || sentId))
            save->carried(sentId ? sentId : con.lastRequestId());
        if (save && unsure)
            save->markUnsure();
        con.forgetRequestIds();
    }
    if (message)
        *message = text;
    if (failedLocally && unsure)
        return fail(QStringLiteral("本地提示：") + QLatin1Char('\r') + localError + QLatin1Char('\r') + kMayHaveSaved);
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
