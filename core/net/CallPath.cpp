#include "core/net/CallPath.h"

#include "core/net/BusyCursor.h"
#include "contract/ServerMethodTable.h"

#include "core/public/Login.h"

#include "contract/ServerMethodTable.h"
#include "core/net/DeploySettings.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/ShellHooks.h"
#include "core/state/AppState.h"
#include "platform/base/Clock.h"
#include "platform/base/config/PrivateFile.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/base/wire/Codec.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <limits>
#include <mutex>
#include <utility>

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

// The wait for the server of the UI thread: since when (by the program's
// clock), whether the operator stopped it, and its window once shown.
struct ServerWaitState {
    int depth = 0;
    QDateTime since;
    bool stopped = false;
    bool windowShown = false;
};
thread_local ServerWaitState t_wait;

// Whether `watched` is the waiting window or belongs to it: the one thing
// the operator may use while the desk waits.
bool ofWaitWindow(QObject *watched)
{
    const auto &owns = shell::hooks().ofWaitWindow;
    return t_wait.windowShown && owns && owns(watched);
}

// While the desk waits for a reply its window keeps painting, but what the
// operator does to it meanwhile is dropped: a second press of a save, or
// the window closed under a call, must not run in the middle of one. Only
// the waiting window takes input: its "停止等待".
class InputDuringCall : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (ofWaitWindow(watched) && e->type() != QEvent::Close)
            return QObject::eventFilter(watched, e);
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

// Shows the waiting window once the wait has lasted its moment, with the
// time waited so far.
void showWaiting()
{
    const QString text = waitingText(t_wait.since.isValid() ? t_wait.since.msecsTo(Clock::now()) : 0);
    const auto &show = shell::hooks().showWaitWindow;
    if (text.isEmpty() || !show)
        return;
    show(text, [] { t_wait.stopped = true; });
    t_wait.windowShown = true;
}

bool paintWhileWaiting()
{
    if (!onUiThread() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    if (t_wait.stopped)
        return false;
    showWaiting();
    InputDuringCall blocker;
    QCoreApplication::instance()->installEventFilter(&blocker);
    ++t_paintingDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    --t_paintingDepth;
    QCoreApplication::instance()->removeEventFilter(&blocker);
    return !t_wait.stopped;
}

// One wait for the server on the UI thread: a call with its reconnect, a
// connection made, kept saves settled. Nested, the outermost counts.
class ServerWait {
public:
    ServerWait() : m_ui(onUiThread())
    {
        if (m_ui && t_wait.depth++ == 0) {
            t_wait.since = Clock::now();
            t_wait.stopped = false;
        }
    }
    ~ServerWait()
    {
        if (m_ui && --t_wait.depth == 0) {
            if (std::exchange(t_wait.windowShown, false) && shell::hooks().closeWaitWindow)
                shell::hooks().closeWaitWindow();
            t_wait.since = QDateTime();
            t_wait.stopped = false;
        }
    }
    ServerWait(const ServerWait &) = delete;
    ServerWait &operator=(const ServerWait &) = delete;
    // The operator stopped this wait.
    static bool stopped() { return onUiThread() && t_wait.stopped; }

private:
    const bool m_ui;
};

const QString kMayHaveSaved =
    QStringLiteral("刚才的保存可能已经完成：连接恢复后本机会查明并告知结果，请等候告知再决定是否重做。");

// The kept saves belong to the UI thread, which makes them: a worker's
// call neither settles nor touches them.
bool onKeptSavesThread()
{
    return !QCoreApplication::instance() || onUiThread();
}

RepeatableSaves &keptSaves()
{
    return appState().run().kept<RepeatableSaves>();
}

// The ids of saves found booked go once the action that found them is over:
// looked at again from the event loop until then.
void scheduleSettledDrop(int afterMs = 0)
{
    QTimer::singleShot(afterMs, QCoreApplication::instance(), [] {
        if (keptSaves().dropSettled())
            scheduleSettledDrop(50);
    });
}

// A save kept without a caption is named by the window it was made from.
QString windowCaption()
{
    const auto &active = shell::hooks().activeWindowTitle;
    const QString title = active ? active() : QString();
    return title.isEmpty() ? QStringLiteral("操作") : QStringLiteral("“%1”").arg(title);
}

// The operator is told what became of the settled saves, then the screens
// showing them.
void reportSettled(const QVector<RepeatableSaves::Settled> &settled)
{
    if (settled.isEmpty())
        return;
    QStringList lines;
    for (const RepeatableSaves::Settled &s : settled)
        lines << settledText(s);
    showText(lines.join(QLatin1Char('\r')));
    for (const RepeatableSaves::Settled &s : settled)
        emit SavesSettled::instance().settled(s.key, s.outcome);
}

const QString kKey = QStringLiteral("key");
const QString kCaption = QStringLiteral("caption");
const QString kIdentity = QStringLiteral("identity");
const QString kIds = QStringLiteral("ids");
const QString kProgram = QStringLiteral("program");

// A line in the program's log about its file of unsettled saves.
void logUnsettled(const QString &what)
{
    qWarning().noquote() << RepeatableSaves::filePath() + QStringLiteral("：") + what;
}

} // namespace

RepeatableSave &keptSave(const QString &key, const QString &caption)
{
    return keptSaves().forKey(key, caption);
}

QString settledText(const RepeatableSaves::Settled &s)
{
    const QString what = (s.earlierRun ? QStringLiteral("上次关闭程序前的") : QStringLiteral("刚才的")) + s.caption;
    switch (s.outcome) {
    case SaveOutcome::Booked:
        return what + QStringLiteral("已经保存");
    case SaveOutcome::NotBooked:
        return what + QStringLiteral("没有保存，请重新操作");
    case SaveOutcome::Unknown:
        return what + QStringLiteral("已无法查明是否保存，请查看记录核对");
    case SaveOutcome::Partly:
        break;
    }
    return what + QStringLiteral("只保存了一部分，请查看记录核对");
}

SavesSettled &SavesSettled::instance()
{
    static SavesSettled s;
    return s;
}

SameSave::SameSave(RepeatableSave &save) : m_save(save), m_held(save), m_outer(t_save)
{
    t_save = this;
}

SameSave::~SameSave()
{
    t_save = m_outer;
    const bool wasUnsure = m_save.unsure();
    if (m_unsure) {
        keep();
    } else {
        m_save.m_ids.clear();
        m_save.m_settledBooked = false;
    }
    if ((m_unsure || wasUnsure) && onKeptSavesThread())
        keptSaves().writeFile();
}

void SameSave::markUnsure()
{
    m_unsure = true;
    keep();
    if (onKeptSavesThread())
        keptSaves().writeFile();
}

// The ids carried so far are the save's, under the identity they went
// out with: unsure until settled.
void SameSave::keep()
{
    m_save.m_ids.resize(m_next);
    m_save.m_identity = sGUID;
    if (m_save.m_caption.isEmpty())
        m_save.m_caption = windowCaption();
    m_save.m_settledBooked = false;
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

RepeatableSaves::RepeatableSaves()
{
    // What the previous run of this program left unsettled. A save another
    // program made (its file copied here) is that program's to settle and
    // tell; one that names no program was written by the previous version,
    // which named the file after the program instead.
    const IniFile ini(filePath());
    const QString me = apppaths::programName();
    for (const QString &section : ini.readSections()) {
        const QString program = ini.readString(section, kProgram);
        if (!program.isEmpty() && program.compare(me, Qt::CaseInsensitive) != 0) {
            logUnsettled(QStringLiteral("[%1] 是%2的保存，本程序不查问，已略过").arg(section, program));
            continue;
        }
        auto s = std::make_unique<RepeatableSave>();
        s->m_key = ini.readString(section, kKey);
        s->m_caption = ini.readString(section, kCaption);
        s->m_identity = ini.readString(section, kIdentity);
        for (const QString &id : ini.readString(section, kIds).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // The server is asked an id as an Integer above 0: any other
            // could never be settled and would be kept for good.
            bool ok = false;
            const qint64 n = id.trimmed().toLongLong(&ok);
            if (ok && n > 0 && n <= std::numeric_limits<qint32>::max())
                s->m_ids.append(quint64(n));
            else
                logUnsettled(QStringLiteral("[%1] %2：请求编号“%3”无法查问，已舍弃").arg(section, s->m_caption, id.trimmed()));
        }
        if (s->unsure() && !s->m_identity.isEmpty())
            m_earlier.push_back(std::move(s));
        else
            logUnsettled(QStringLiteral("[%1] %2：没有可查问的请求编号或连接标识，已舍弃").arg(section, s->m_caption));
    }
}

RepeatableSaves::~RepeatableSaves() = default;

RepeatableSave &RepeatableSaves::forKey(const QString &key, const QString &caption)
{
    // Only saves whose outcome is unknown, or that are being made, are
    // worth keeping.
    for (auto it = m_saves.begin(); it != m_saves.end();)
        it = it->first != key && !it->second->unsure() && !it->second->m_settledBooked && it->second->m_holds == 0
                 ? m_saves.erase(it)
                 : std::next(it);
    std::unique_ptr<RepeatableSave> &slot = m_saves[key];
    if (!slot) {
        slot = std::make_unique<RepeatableSave>();
        slot->m_key = key;
    }
    if (!caption.isEmpty())
        slot->m_caption = caption;
    return *slot;
}

int RepeatableSaves::waiting() const
{
    int n = m_earlierTaken ? int(m_earlier.size()) : 0;
    for (const auto &[key, save] : m_saves)
        n += save->unsure() && save->m_holds == 0 ? 1 : 0;
    return n;
}

QVector<RepeatableSaves::Settled> RepeatableSaves::settle(TServerMethods1Client &server)
{
    QVector<Settled> settled;
    bool linkUp = true;
    // The outcome of one save, asked id by id; false while it stays unknown.
    const auto ask = [&](const RepeatableSave &s, bool earlier) {
        int booked = 0, unknown = 0;
        Settled out{s.m_key, s.m_caption.isEmpty() ? QStringLiteral("操作") : s.m_caption, earlier, SaveOutcome::NotBooked,
                    QString()};
        for (const quint64 id : s.m_ids) {
            if (!linkUp || id > quint64(std::numeric_limits<qint32>::max()))
                return false;
            QString r, answer;
            bool wasBooked = false;
            int answerStatus = 0;
            try {
                const int status = server.Settle_Request(r, s.m_identity, int(id), wasBooked, answer, answerStatus);
                if (status == methods::kSettleUnknown) {
                    ++unknown;
                    continue;
                }
                if (status != 0)
                    return false;
            } catch (const RpcError &) {
                linkUp = false;
                return false;
            }
            if (wasBooked) {
                ++booked;
                out.answer = answer;
            }
        }
        out.outcome = booked == s.m_ids.size() ? SaveOutcome::Booked : booked == 0 ? SaveOutcome::NotBooked : SaveOutcome::Partly;
        // An id whose record the server let go leaves the whole save unknown.
        if (unknown > 0)
            out.outcome = SaveOutcome::Unknown;
        settled.append(out);
        return true;
    };
    if (m_earlierTaken) {
        for (auto it = m_earlier.begin(); it != m_earlier.end();)
            it = ask(**it, true) ? m_earlier.erase(it) : std::next(it);
    }
    bool keptForAction = false;
    for (auto &[key, save] : m_saves) {
        if (!save->unsure() || save->m_holds != 0 || !ask(*save, false))
            continue;
        // Found booked (wholly or in part) during an action of the UI
        // thread: the action may be the operator's repeat of that very save,
        // which reads before it saves; it carries the ids and is answered
        // from the record instead of booked again. Ids found unbooked are
        // marked as never by the server, and a repeat books anew.
        const SaveOutcome found = settled.last().outcome;
        if ((found == SaveOutcome::Booked || found == SaveOutcome::Partly) && qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            && onUiThread()) {
            save->m_settledBooked = true;
            save->m_settledLevel = QThread::currentThread()->loopLevel();
            keptForAction = true;
        } else {
            save->m_ids.clear();
        }
    }
    if (keptForAction)
        scheduleSettledDrop();
    if (!settled.isEmpty())
        writeFile();
    return settled;
}

bool RepeatableSaves::dropSettled()
{
    bool waiting = false;
    for (auto &[key, save] : m_saves) {
        if (!save->m_settledBooked)
            continue;
        // Still inside the action: in a call of its own, held by a save
        // being made, or in a dialog it opened.
        if (save->m_holds != 0 || t_wait.depth > 0 || QThread::currentThread()->loopLevel() > save->m_settledLevel) {
            waiting = true;
            continue;
        }
        save->m_ids.clear();
        save->m_settledBooked = false;
    }
    return waiting;
}

QString RepeatableSaves::filePath()
{
    return apppaths::programFile(QStringLiteral(".unsettled.ini"));
}

void RepeatableSaves::writeFile() const
{
    std::vector<const RepeatableSave *> kept;
    for (const auto &s : m_earlier)
        kept.push_back(s.get());
    for (const auto &[key, save] : m_saves)
        if (save->unsure() && !save->m_identity.isEmpty())
            kept.push_back(save.get());
    const QString path = filePath();
    if (kept.empty()) {
        QFile::remove(path);
        return;
    }
    // Written whole beside the file, which it then replaces in one step:
    // nothing else the file held is carried on (lines no run reads, saves
    // of another program), and a run ended while writing leaves the
    // previous file whole.
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    // The identity is the desk's secret: the file is its owner's only.
    bool written = privatefile::ensure(fresh, QByteArray());
    IniFile ini(fresh);
    int n = 0;
    for (const RepeatableSave *s : kept) {
        if (!written)
            break;
        const QString section = QStringLiteral("save%1").arg(++n);
        QStringList ids;
        for (const quint64 id : s->m_ids)
            ids << QString::number(id);
        written = ini.writeString(section, kProgram, apppaths::programName())
            && ini.writeString(section, kKey, s->m_key) && ini.writeString(section, kCaption, s->m_caption)
            && ini.writeString(section, kIdentity, s->m_identity)
            && ini.writeString(section, kIds, ids.join(QLatin1Char(',')));
    }
    if (!written || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        logUnsettled(QStringLiteral("未能写入未查明的保存"));
    }
}

void SettleKeptSaves()
{
    if (!onKeptSavesThread())
        return;
    RepeatableSaves &kept = keptSaves();
    kept.takeEarlierRun();
    if (kept.waiting() == 0)
        return;
    QVector<RepeatableSaves::Settled> settled;
    {
        ServerWait waiting;
        std::lock_guard<std::recursive_mutex> g(callLock());
        if (Test_Net())
            settled = kept.settle(*_Server);
    }
    reportSettled(settled);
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
    // Every saving call goes out under the name of its save, or not at all.
    static const bool gated = (con1.setSavingGate(&keptsaves::checkNamed), true);
    (void)painted;
    (void)gated;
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

QString waitingText(qint64 waitedMs)
{
    if (waitedMs < kWaitWindowAfterMs)
        return QString();
    return QStringLiteral("正在连接服务器，请稍候……（已等待%1秒）").arg(waitedMs / 1000);
}

QDateTime serverWaitSince()
{
    return onUiThread() ? t_wait.since : QDateTime();
}

bool Load_Server(const QString &HostName, const QString &port)
{
    ServerWait waiting;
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
    // An open connection with nothing waiting on it needs no probe: a peer
    // that has gone (closed, restarted, killed) leaves a hang-up or an
    // error on the socket, so such a connection is probed and reopened
    // exactly as before. One that died without a word is found by the call
    // itself: a read is then sent again over a new connection, a save
    // settled as ever. Far from the server a probe costs a round trip.
    if (_Server && con.looksAlive())
        return true;
    try {
        if (!_Server)
            throw RpcError(QStringLiteral("no proxy"));
        _Server->EchoString(QString());
        return true;
    } catch (...) {
    }
    if (ServerWait::stopped())
        return false;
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
        if (ServerWait::stopped())
            return false;
    }
    return false;
}

namespace {

// Whether the call the link failed under may go out again: a read, which
// changes nothing. A statement sent as a look-up may still write (the
// server gives such a one the writer's turn): only a plain select counts.
bool sendsAgain(const RpcClient &con)
{
    const MethodSpec *m = methods::find(con.lastMethod());
    if (!m || m->writes)
        return false;
    if (qstrcmp(m->name, "GetSearchData") != 0)
        return true;
    const QVector<WireValue> &p = con.lastParams();
    const QString sql = p.size() > 1 ? p[1].text.trimmed().toLower() : QString();
    return sql.startsWith(QLatin1String("select ")) && !sql.contains(QLatin1Char(';')) && !sql.contains(QLatin1String(" into "));
}

} // namespace

void withServerConnection(const std::function<void(RpcClient &)> &f)
{
    // While this thread waits for a reply (painting), the connection is
    // that call's.
    if (t_paintingDepth > 0)
        return;
    std::lock_guard<std::recursive_mutex> g(callLock());
    f(serverConnection());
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
    QVector<RepeatableSaves::Settled> settled;
    bool settleAsked = !onKeptSavesThread();
    QString localError;
    bool failedLocally = false;
    bool unsure = false; // a saving call went out and its outcome is unknown
    int status = 0;
    QString text;
    {
        // The wait ends, and its window closes, before any box is shown: a
        // box under the window would sit there frozen, its text covered.
        ServerWait waiting;
        std::lock_guard<std::recursive_mutex> g(callLock());
        RpcClient &con = serverConnection();
        SameSave *save = SameSave::current();
        quint64 sentId = 0; // the id of a saving call whose link failed
        for (int attempt = 0;; ++attempt) {
            con.forgetRequestIds();
            failedLocally = false;
            try {
                if (!Test_Net())
                    throw RpcError(ServerWait::stopped() ? RpcClient::kStoppedText : QStringLiteral("连接服务器失败！"));
                // A call gets through: what kept saves became of is asked
                // first, so that no save made after it carries their ids.
                // Those being made again now are carried instead.
                if (!std::exchange(settleAsked, true) && keptSaves().waiting() > 0) {
                    settled = keptSaves().settle(*_Server);
                    if (!con.connected() && !Test_Net())
                        throw RpcError(ServerWait::stopped() ? RpcClient::kStoppedText : QStringLiteral("连接服务器失败！"));
                }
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
                // A read whose link failed is sent again over a new one.
                if (link && !sentId && !link->timedOut() && attempt == 0 && sendsAgain(con))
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
    reportSettled(settled);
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

bool Exec_SQL(const QString &SQL_Str, const Saving &)
{
    // The Saving alive at the call is the SameSave the call path carries.
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Exe_SQL(r, SQL_Str); }, wrapperOptions());
}

bool Exec_SQL(const QString &SQL_Str, const Saving &saving, const QList<columns::Typed> &typed)
{
    const QString refusal = columns::typedTextRefusal(typed);
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        return false;
    }
    return Exec_SQL(SQL_Str, saving);
}

bool deleteUnlessInUse(const QString &deleteSql, const Saving &saving, const QString &countSql, const QString &inUse)
{
    if (!Exec_SQL(deleteSql, saving))
        return false;
    DataSet left;
    if (!Select_SQL(countSql, left))
        return false;
    if (left.asInteger(QStringLiteral("n")) > 0) {
        msg::info(inUse);
        return false;
    }
    return true;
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
