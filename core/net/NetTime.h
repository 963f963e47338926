#pragma once
// Network time: our own SNTP client, used once per start to set the PC
// clock when the attendance rules ask for it, and a time-protocol (RFC 868)
// client for the staff sign-in's moment. Every failure is silent.

#include <QDateTime>
#include <QString>

// The time server's host (deployment setting, "pool.ntp.org" by default).
QString TimeServerHost();
constexpr int kTimeServerTimeoutMs = 150000;

// One SNTP exchange. True with the server's current time (UTC) in *now.
bool SntpQuery(const QString &host, quint16 port, int timeoutMs, QDateTime *now);

// One time-protocol (RFC 868) exchange over TCP: the server sends the
// seconds since 1900-01-01 00:00 UTC as four bytes and closes. True with
// that moment (UTC) in *now; false on any failure or after timeoutMs.
bool TimeProtocolQuery(const QString &host, quint16 port, int timeoutMs, QDateTime *now);

// The staff sign-in's moment as "yyyy-MM-dd hh:mm:ss" (local time): from
// the time-protocol server of the deployment settings when `network`,
// from Clock::now() otherwise and whenever the server fails (silently).
QString PunchTimeText(bool network);

// Get true: the server's time as "YYYY-MM-DD HH:NN:SS:ZZZ" (local time) in
// result, the clock untouched. Get false: sets the PC clock to the server's
// time; without the right to do so nothing changes. On any failure result
// stays empty. Returns whether it succeeded.
bool Update_Time(bool Get, QString &result);

// Starts the clock worker: a detached thread that calls Update_Time(false)
// and ends. The caller never waits for it.
void StartClockWorker();
// How often StartClockWorker ran in this process (tests).
int ClockWorkerStarts();
