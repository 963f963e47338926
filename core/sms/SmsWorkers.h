#pragma once
// What happens between a confirmed message and the gateway: the send
// worker (one per message), the send log, the start-up load of the
// text-message settings with its gateway log-in, and the birthday messages.
//
// Workers never touch windows, message boxes or the cursor; their server
// calls go through the call path and their gateway calls through the
// gateway lock. All of them end when the program quits: a running send
// finishes its message, the birthday run stops at its next pause.

#include "core/sms/SmsRecord.h"

#include <QString>
#include <functional>

class SmsWorkers
{
public:
    // A send worker with its own copies of phone, text and kind (and of the
    // operator's name, for the log row).
    static void startSend(const QString &tel, const QString &content, const QString &kind);
    // The birthday worker; once per run of the program. False when it ran
    // already or the program is quitting.
    static bool startBirthdayRun(const QString &operatorName);

    // Waits until no worker runs (-1: without limit); false on time-out.
    static bool waitForIdle(int timeoutMs = -1);
    // Asks every worker to stop, waits for them, and refuses new ones.
    // Connected to the application's aboutToQuit when the first worker starts.
    static void shutdown();
    static bool stopRequested();
    // Sleeps up to ms; false when the wait ended because the program quits.
    static bool pause(int ms);

    // The wait between two birthday messages (5,000 ms).
    static void setBirthdayPause(int ms);
    static int birthdayPause();
    // Tests: accept workers again after shutdown() and allow another
    // birthday run.
    static void resetForTests();
};

// One send with its log row: checks the trimmed text at the gateway (which
// logs in afresh), sends it to the trimmed phone when the check passes, and
// writes the row (Tel, nr, M_Name empty, zt the result text, sl 1, bz the
// kind) with the operator's name. Returns the result text; *logged tells
// whether the row was written.
QString SendSms(const QString &Tel, const QString &Content, const QString &Bz, const QString &operatorName,
                bool *logged = nullptr);

// Writes one SMS_Record row; the operator is U_Name, or the one given.
bool Update_SMS(const TUpdate_SMS &Rec_SMS);
bool Update_SMS(const TUpdate_SMS &Rec_SMS, const QString &operatorName);

// What the start-up load needs of the main window.
struct SmsStartupHooks {
    // Sets the text of the status pane of the text-message account.
    std::function<void(const QString &)> setStatusText;
    // Enables (true) or leaves off the one-shot birthday timer Timer_Hysr.
    std::function<void(bool)> setBirthdayTimerEnabled;
};

// The start-up load: reads the SMS_SYS row into the globals, the address
// list from key Net of section SMS of "Sys_Setup.ini", enables the birthday
// timer when birthday messages are on and, when an account is set and
// automatic log-in is on, logs in and shows the result in the status pane.
void SMS_dl(const SmsStartupHooks &hooks);
// Its first part alone: the SMS_SYS row and the address list into the
// globals. False when the query failed; *autoLogin = the row's Auto_dl.
bool LoadSmsSettings(bool *autoLogin = nullptr);

// What the main window does when Timer_Hysr fires (after disabling it):
// starts the birthday worker when birthday messages are still on. Before an
// operator has logged in it tries again every second, so that the log rows
// carry the operator's name. Call on the UI thread.
void Timer_HysrTimer();

// The birthday messages of today: members whose solar or lunar birthday is
// today and who were not greeted this year, each sent its message, then
// (after the pause) marked with this year. Ends silently at the first
// server error. Returns the number of messages handed to the gateway.
int Send_Hysr(const QString &operatorName);
