#pragma once
// Bounds on what one statement of a connection may cost: a time limit
// (each statement's own, counted from its start), a limit on the whole
// time a transaction holds the write lock (however many statements it
// runs), a stop when the client it serves has gone, and a cap on the size
// of one value and of one result. A statement stopped by them fails with a
// readable text; the caller rolls its transaction back as for any failed
// statement.

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>

struct sqlite3;

struct StatementLimitSettings {
    int timeoutMs = 0;     // 0: no time limit
    qint64 resultCap = 0;  // bytes of one result (and of one value); 0: none
    int writeLockMs = 0;   // a writing transaction's whole time; 0: no limit
};

class StatementLimits {
public:
    // Installs the limits on the connection; called again it replaces them.
    void install(sqlite3 *db, const StatementLimitSettings &settings);
    // The flag is set by another thread when the statement under way must
    // stop at once; nullptr: none.
    void setInterruptFlag(const std::atomic<bool> *flag) { m_interrupt.store(flag); }
    qint64 resultCap() const { return m_settings.resultCap; }
    // The write lock was taken (a writing transaction began) or given back.
    void lockTaken();
    void lockReleased() { m_lockDeadline = std::chrono::steady_clock::time_point::max(); }
    // True, with the refusal in *error, once the transaction under way has
    // held the write lock past its limit: no further statement may start.
    bool lockOverdue(QString *error) const;
    // The refusal of a result that outgrew the cap.
    QString resultTooLarge() const;

    // The error of the last failed call on `db`, worded for the operator
    // when one of the limits stopped it.
    static QString errorText(sqlite3 *db);

private:
    static int onProgress(void *self);
    static int onTrace(unsigned type, void *self, void *statement, void *text);

    StatementLimitSettings m_settings;
    std::atomic<const std::atomic<bool> *> m_interrupt{nullptr};
    std::chrono::steady_clock::time_point m_deadline{};
    std::chrono::steady_clock::time_point m_lockDeadline = std::chrono::steady_clock::time_point::max();
};
