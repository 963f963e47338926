#pragma once
// The one path of every server call: probe the connection (reconnecting
// once), call the proxy under one lock, and report a failure with one of
// three messages. Callable from worker threads: their messages and cursor
// changes are handed to the UI thread.

#include "contract/ServerProxy.h"
#include "core/logic/sql/SqlQuote.h"
#include "platform/base/data/DataSet.h"

#include <QString>
#include <functional>
#include <memory>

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
// (Re)connects to host:port with the identity sGUID; false on any failure.
bool Load_Server(const QString &HostName, const QString &port);
// Probes the connection with EchoString and reconnects once.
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

// Runs one proxy call under the call pattern. `call` returns the status;
// it gets the caller's copy of the message text as its Result_Str.
// Returns true on success; *message (optional) receives the server's text.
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

bool Exec_SQL(const QString &SQL_Str);
bool Select_SQL(const QString &SQL_Str, DataSet &CDS_Select);
