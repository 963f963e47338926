#pragma once
// Routines that the start-up and the main window call but that other parts
// of the client provide (the text-message log-in, the birthday messages,
// the goods-class tree, the front desk's grid layouts...). Each is a slot
// that does nothing until its owner fills it, so the shell runs before
// every screen exists. Fill them once at start-up, before the splash runs.
// System parameters are not pushed through here: frames follow them through
// SystemParams::changed() (core/state/SystemParams.h).

#include "core/public/U_Record.h"
#include "core/sms/SmsRecord.h"

#include <QString>
#include <functional>

class QObject;

namespace shell {

struct Hooks {
    // Start sequence, step 4: log in to the text-message gateway when set up.
    std::function<void()> SMS_dl;
    // Reads the goods categories the program holds (goodsClassTree()).
    std::function<void()> LoadTree_Splx;
    // Server housekeeping of the start sequence. Empty: the server methods
    // are called directly through the call path.
    std::function<void()> Update_Hydq;
    std::function<void()> Update_Ygdq;
    // Timer_Hysr fired: starts the birthday messages. Called on the UI
    // thread; the owner runs the work on a worker of its own.
    std::function<void()> Send_Hysr;

    // Grid layouts of the front desk at the main window's show and close
    // (the list-page kit's Grid.ini routines).
    std::function<void()> restoreFrontDeskGrids;
    std::function<void()> saveFrontDeskGrids;
    // After a shift change: closes the tab pages that the operator now
    // signed in may not open. Set by the desk's main window while it exists.
    std::function<void()> closePagesNotAllowed;

    // The windows the call path and the widget-free logic show, which core
    // fills (shell::wireScreenHooks, core/shell/ScreenHooks.h) in a program
    // with widgets; empty, none is shown.
    // The call path's waiting window on the UI thread: shown, or its text
    // changed, with `text`; `stop` runs when the operator presses "停止等待".
    std::function<void(const QString &text, std::function<void()> stop)> showWaitWindow;
    std::function<void()> closeWaitWindow;
    // Whether `watched` is the waiting window or belongs to it.
    std::function<bool(QObject *watched)> ofWaitWindow;
    // The title of the window the operator works in, the active dialog
    // first; empty when there is none.
    std::function<QString()> activeWindowTitle;
    // The send dialog of a templated text message `rec` filled to `text`,
    // on the UI thread; `ask` false sends it at once, as its "发送" does.
    std::function<void(const Thyxx_SMS &rec, const QString &text, bool ask)> smsSendDialog;
    // The check-in ticket on the receipt printer.
    std::function<void(const TPrint_Jsdj &ticket)> printCheckinTicket;
};

Hooks &hooks();

// Ends the process at once with the exit code (a dialog left at start-up).
// Tests replace the handler to observe the exit; when the handler returns,
// the caller goes on as if the dialog had been cancelled.
void terminateProgram(int code = 0);
void setTerminateHandler(std::function<void(int)> handler); // empty restores the default

// Blocking waits of the start sequence; tests shorten them.
void pause(int ms);
void setPauseScale(double factor); // 0 skips the waits

} // namespace shell

// The main window's status panes (0 = operator, 1 = branch, 2 = reader
// hint, 3 = text-message account). Safe to call before the window exists:
// the text is kept and shown when it appears.
void SetStatusPaneText(int pane, const QString &text);
QString StatusPaneText(int pane);
// Used by the main window to receive the pane texts (called at once with
// the texts kept so far). Empty detaches it.
void setStatusPaneSink(std::function<void(int, const QString &)> sink);
