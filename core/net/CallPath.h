#pragma once
// The one path of every server call: probe the connection (reconnecting
// once), call the proxy under one lock, and report a failure with one of
// three messages. Callable from worker threads: their messages and cursor
// changes are handed to the UI thread.

#include "contract/ColumnSizes.h"
#include "contract/ServerProxy.h"
#include "core/logic/sql/SqlQuote.h"
#include "platform/base/data/DataSet.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Connection state shared by every caller: references into
// appState().connection() (core/state/ConnectionState.h).
extern std::unique_ptr<TServerMethods1Client> &_Server;
extern QString &sGUID;
extern QString &Result_Str;
extern int &iRet;

// The connection to the application server (owned by the data module).
RpcClient &serverConnection();

// "vemrix-" + the 32 hexadecimal digits of a new GUID.
void GetGUID();
// Runs `f` with the one connection, under the lock every call holds (the
// reads sent ahead, core/net/ReadsAhead.h); not while this thread waits
// for a reply (from the window's painting): then the connection is that
// call's and `f` is not run.
void withServerConnection(const std::function<void(RpcClient &)> &f);
// (Re)connects to host:port with the identity sGUID; false on any failure.
bool Load_Server(const QString &HostName, const QString &port);
// Makes sure of the connection: one open with nothing waiting on it is
// taken as it is (a read that then finds it gone is sent again over a new
// one); one the peer hung up, or none, is probed with EchoString and made
// again (signing the operator in again); false when no connection could
// be made.
bool Test_Net();

struct CallOptions {
    QString refusalPrefix = QStringLiteral("服务器返回提示！");
    int alsoSuccess = 0; // a second status that counts as success (0 = none)
    bool showOkMessage = false; // show Result_Str on the extra success status
    bool quiet = false;         // a failure shows nothing (background work)
    // With quiet: receives a failure's message exactly as it would have
    // been shown ("本地提示：…" or the refusal prefix and the server's
    // text), for a caller that reports it otherwise (a list, a log).
    QString *unshown = nullptr;
};

// While one lives, server calls made by this thread show no messages: for
// background runs that end silently at their first failure.
class QuietServerCalls {
public:
    QuietServerCalls();
    ~QuietServerCalls();
    QuietServerCalls(const QuietServerCalls &) = delete;
    QuietServerCalls &operator=(const QuietServerCalls &) = delete;
};

// The request ids of one save that the operator may make again. A save
// whose link failed after it went out (and whose repeat by the call path
// failed as well) may have been booked: its ids are kept, so that the same
// save made again carries them and the server answers it with what it
// recorded instead of booking it a second time. Once a save is answered,
// done or refused, its ids are let go and the next one is new. Kept ids
// are settled as soon as a call gets through again: the desk asks the
// server what became of them, tells the operator, and lets them go; a
// save made after that is a new one.
class RepeatableSave {
public:
    // The last try's outcome is unknown.
    bool unsure() const { return !m_ids.isEmpty() && !m_settledBooked; }
    // What the operator is told the save was ("会员C01签到").
    QString caption() const { return m_caption; }

private:
    friend class SameSave;
    friend class HeldSave;
    friend class RepeatableSaves;
    QVector<quint64> m_ids;
    QString m_key;
    QString m_caption;
    QString m_identity; // the connection identity its ids were sent under
    int m_holds = 0;    // made (or about to be made) again right now: not settled
    // Found booked while the action that found it is still running (a
    // dialog's save pressed again reads before it saves): its ids stay for
    // that action's save, which the server answers from its record, and go
    // once the action is over (settledLevel: the event loop it ran in).
    bool m_settledBooked = false;
    int m_settledLevel = 0;
};

// What became of a kept save, once settled.
// Unknown: the server no longer keeps the record of (some of) its ids, so
// nobody can tell; the operator checks the records.
enum class SaveOutcome { Booked, NotBooked, Partly, Unknown };

// The saves kept for the same action for the same member (a key such as
// "checkin:" + card number), for screens that make a save anew each time.
// Those whose outcome is unknown are also kept, with the identity and the
// program's name, in a file beside the program (<program>.unsettled.ini):
// a desk closed or killed meanwhile settles them after its next log-on.
// Only the program's own are taken from it (one that names no program, of
// the previous version, is the program's whose file name it has); an id
// that cannot be asked is dropped with a line in the log.
class RepeatableSaves {
public:
    RepeatableSaves();
    RepeatableSaves(const RepeatableSaves &) = delete;
    RepeatableSaves &operator=(const RepeatableSaves &) = delete;
    ~RepeatableSaves();

    // `caption` names the save for the operator; without one, the title of
    // the window the save is made from names it. A save stays where it is
    // while it is held (a save made inside another's, a check-in's checks).
    RepeatableSave &forKey(const QString &key, const QString &caption = QString());

    // The outcome of one kept save, once the server was asked.
    struct Settled {
        QString key;
        QString caption;
        bool earlierRun = false; // left by the program's previous run
        SaveOutcome outcome = SaveOutcome::NotBooked;
        QString answer; // what the server answered the save, when booked
    };
    // Asks `server` about every kept save but those being made again now;
    // what was settled is let go and returned. A failure of the link leaves
    // the rest kept (the connection is then closed).
    QVector<Settled> settle(TServerMethods1Client &server);
    // Lets go of the ids of saves found booked whose action is over; true
    // while one still waits for its action to end.
    bool dropSettled();
    // Saves of the previous run are settled once the operator has logged on.
    void takeEarlierRun() { m_earlierTaken = true; }
    // Kept saves waiting to be settled.
    int waiting() const;
    // The file of unsettled saves, written whenever they change.
    static QString filePath();
    void writeFile() const;

private:
    std::map<QString, std::unique_ptr<RepeatableSave>> m_saves;
    std::vector<std::unique_ptr<RepeatableSave>> m_earlier; // from the file
    bool m_earlierTaken = false;
};

// The save of the run kept under `key`: the same action for the same member.
RepeatableSave &keptSave(const QString &key, const QString &caption = QString());

// The operator's words for a settled save: "刚才的会员C01签到已经保存", ...
QString settledText(const RepeatableSaves::Settled &s);

// Settles every kept save now (the connection made first), tells the
// operator, and takes in the previous run's: after the operator's log-on.
void SettleKeptSaves();

// Tells screens that a kept save was settled, on the UI thread, after the
// operator was told: a screen showing it shows it as it now stands (a
// dialog whose save was booked closes as saved).
class SavesSettled : public QObject {
    Q_OBJECT
public:
    static SavesSettled &instance();
signals:
    void settled(const QString &key, SaveOutcome outcome);
};

// While one lives, the kept save is being made again (its dialog's save
// pressed again, the same member's action run again): it is carried, not
// settled, by the calls made meanwhile.
class HeldSave {
public:
    explicit HeldSave(RepeatableSave &save) : m_save(save) { ++m_save.m_holds; }
    ~HeldSave() { --m_save.m_holds; }
    HeldSave(const HeldSave &) = delete;
    HeldSave &operator=(const HeldSave &) = delete;

private:
    RepeatableSave &m_save;
};

// While one lives, the saving calls this thread makes belong to `save`:
// the n-th of them carries the save's n-th kept id, or a new one it keeps.
// Screens open it through the name of their save, Saving
// (core/net/KeptSaves.h), without which no saving call is sent.
class SameSave {
public:
    explicit SameSave(RepeatableSave &save);
    ~SameSave();
    SameSave(const SameSave &) = delete;
    SameSave &operator=(const SameSave &) = delete;

    // The save the calls of this thread belong to now, or nullptr.
    static SameSave *current();
    // For the call path: the id the next saving call is to carry (0: a new
    // one), the id a saving call carried, and that its outcome is unknown.
    quint64 nextId() const;
    void carried(quint64 id);
    // Keeps the save's ids, and writes the file of unsettled saves, at
    // once: before the operator is told, so that a desk ended meanwhile
    // still settles the save at its next log-on.
    void markUnsure();

private:
    void keep();

    RepeatableSave &m_save;
    HeldSave m_held;
    SameSave *m_outer;
    int m_next = 0;
    bool m_unsure = false;
};

// A call (or a reconnect) that has waited this long shows the waiting
// window "正在连接服务器，请稍候……（已等待N秒）" with "停止等待": stopped, a
// save's outcome is unknown (kept and settled as above), a read fails with
// RpcClient::kStoppedText. The bound of the wait stays the server's.
constexpr qint64 kWaitWindowAfterMs = 1000;
// The window's text after `waitedMs` (by the program's clock), or empty
// while it is not shown yet.
QString waitingText(qint64 waitedMs);
// Since when the UI thread waits for the server (invalid: it does not).
QDateTime serverWaitSince();

// Runs one proxy call under the call pattern. `call` returns the status;
// it gets the caller's copy of the message text as its Result_Str.
// Returns true on success; *message (optional) receives the server's text.
// A saving call whose link fails under way is sent once more, with the
// same request id, over a new connection; when that fails too the
// operator is told the save may have gone through. A call made while the
// thread waits for another's reply (from the window's painting) fails
// without a message.
bool CallServer(const std::function<int(TServerMethods1Client &, QString &)> &call,
                const CallOptions &options = {}, QString *message = nullptr);

// A call whose refusals of the rules come back with `refusedStatus`: such
// a refusal is not shown but handed to the caller in *refusal (to show,
// to list, to put the focus where it belongs); any other failure is shown
// as CallServer shows it.
enum class CallOutcome { Done, Refused, Failed };
CallOutcome CallServerRefusable(const std::function<int(TServerMethods1Client &, QString &)> &call, int refusedStatus,
                                QString *refusal);

// The options of the shared wrappers (Exec_SQL, Select_SQL and the shared
// readers and housekeeping calls): their refusal wording is a setting of
// the program (the door terminal words it "服务器返回错误！"); routines
// that call the server inline keep the default.
CallOptions wrapperOptions();
void setWrapperRefusalPrefix(const QString &prefix);

// A statement runs as the save `saving` names (core/net/KeptSaves.h): a
// statement sent without a name would carry no kept id, so there is none.
class Saving;
bool Exec_SQL(const QString &SQL_Str, const Saving &saving);
bool Exec_SQL(const QString &SQL_Str) = delete;
// A statement that writes texts the operator typed: each is held to its
// column's declared size (contract/ColumnSizes.h) before anything is sent;
// the first over-long one is shown by its box's caption, in the words the
// server refuses it with, and nothing is sent.
bool Exec_SQL(const QString &SQL_Str, const Saving &saving, const QList<columns::Typed> &typed);
bool Select_SQL(const QString &SQL_Str, DataSet &CDS_Select);
// A delete whose statement keeps a row still in use ("... and not exists
// (...)"): runs it, then counts the row by `countSql` (a "count(*) as n"
// query). True when the row is gone; when it stayed, shows `inUse` and
// answers false, as after a failed call (which has told why).
bool deleteUnlessInUse(const QString &deleteSql, const Saving &saving, const QString &countSql, const QString &inUse);
