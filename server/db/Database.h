#pragma once
// One SQLite connection of the server. Each client connection gets its
// own, so nothing here is shared between threads.

#include "platform/base/data/Packet.h"
#include "platform/base/data/RecentlyUsed.h"
#include "platform/base/wire/Frame.h"
#include "server/db/StatementLimits.h"
#include "server/sql/MsSqlDialect.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // How much of the database file a connection reads through memory
    // mapped from the system's cache instead of copying it page by page
    // with a call each: a year's report reads hundreds of thousands of
    // pages, and those calls took a third of its time on a virtual
    // machine. Pages are mapped for a connection only as it reads them,
    // but each page it has read keeps an entry in the process's page
    // tables for as long as the map stays: see afterCall().
    static constexpr const char *kMapPragma = "PRAGMA mmap_size=2147418112;";
    // Told after each call of the session, with the time it took. Once
    // the calls since the map was made have taken kMapWorkUs (20 ms), the
    // map is dropped (and made again as the next statement reads), at most
    // once in kMapKeepMs: a long report leaves none behind, and an idle
    // session holds the entries of what its last second of calls read, not
    // those of the whole file. 200 sessions that each had read a 2 GB file
    // through their maps would keep 800 MB of page tables. Made again
    // after every long list, the map cost the list a tenth of its time;
    // once a second, a long list run back to back pays that on one call
    // in ten or so.
    static constexpr qint64 kMapWorkUs = 20000;
    static constexpr qint64 kMapKeepMs = 1000;
    void afterCall(qint64 elapsedUs);
    // Opens (and creates) the file, sets WAL, the mapping and the busy
    // time-out and registers the dialect functions. `now` is the server's
    // clock.
    bool open(const QString &path, std::function<QDateTime()> now, QString *error);
    void close();
    sqlite3 *handle() const { return m_db; }
    // Bounds on every statement of this connection (time, result size);
    // none until set. Set after open().
    void setLimits(const StatementLimitSettings &limits);
    // Set by another thread when the statement under way must stop.
    void setInterruptFlag(const std::atomic<bool> *flag) { m_limits.setInterruptFlag(flag); }

    // Native SQLite statements with bound parameters, for the server's own
    // business methods. Parameters bind by position ("?").
    bool exec(const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
    bool query(const QString &sql, const QVariantList &params, Packet *out, QString *error = nullptr);
    // Steps the statement and hands each result row to `row`, for a method
    // that folds many rows into a few itself (without a sort SQLite would
    // need for the same GROUP BY). The connection's time limit holds.
    bool eachRow(const QString &sql, const QVariantList &params, const std::function<void(sqlite3_stmt *)> &row,
                 QString *error = nullptr);
    // First column of the first row into *out (invalid when there is no
    // row); false when the statement failed.
    bool value(const QString &sql, const QVariantList &params, QVariant *out, QString *error = nullptr);
    // The same where a failure needs no answer of its own (start-up probes,
    // tests): an invalid QVariant for no row and for a failure alike.
    QVariant scalar(const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
    qint64 lastInsertId() const;
    int changes() const;

    // Statements sent by the clients in the SQL Server dialect. A batch of
    // several statements runs in one transaction, all or nothing. For a
    // query the last result set is returned.
    bool execClientSql(const QString &mssql, QString *error);
    bool queryClientSql(const QString &mssql, Packet *out, QString *error);
    // The same, with the result already in its wire form (a CBOR packet),
    // written straight from the database rows.
    bool queryClientSqlEncoded(const QString &mssql, frame::Body *out, QString *error);
    bool queryEncoded(const QString &sql, const QVariantList &params, frame::Body *out, QString *error);
    // Translates a client's batch now, before its call waits for the write
    // lock, for the next call on this connection that runs the same text:
    // within the lock a long text then costs only its run, which the lock's
    // time limit bounds.
    void translateAhead(const QString &mssql);

    // Whether this connection may write now. Where it may not (a call on a
    // worker, which must never wait for the write lock), a transaction is
    // opened for reading only and a statement that would write is not run:
    // it fails and wantedToWrite() says so until the next change.
    void allowWrites(bool allowed)
    {
        m_writesAllowed = allowed;
        m_wantedToWrite = false;
    }
    bool wantedToWrite() const { return m_wantedToWrite; }

    // Transactions nest by counting; only the outermost one commits. Where
    // writes are allowed the outermost takes the write lock at once, and
    // holds it no longer than the limits allow.
    bool begin(QString *error = nullptr);
    bool commit(QString *error = nullptr);
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

private:
    bool prepare(const QString &sql, const QVariantList &params, sqlite3_stmt **stmt, QString *error);
    // Hands a statement from prepare() back: a kept one is reset, any
    // other finalized.
    void release(sqlite3_stmt *stmt);
    bool runClientBatch(const QString &mssql, Packet *out, frame::Body *encoded, QString *error);
    // The batch's statements: those translated ahead for it, or a new translation.
    bool translated(const QString &mssql, QList<mssql::BoundStatement> *statements, QString *error);
    struct TranslatedAhead {
        QString text;
        QList<mssql::BoundStatement> statements;
        QString error;
        bool ok = false;
    };
    std::optional<TranslatedAhead> m_ahead;

    sqlite3 *m_db = nullptr;
    static constexpr int kKeptStatements = 64;
    RecentlyUsed<QString, sqlite3_stmt *> m_statements{kKeptStatements}; // key: the statement's text
    // The same statements, to know one handed back, each with the bytes of
    // its last result: the next result's buffer is made that large at
    // once, not grown (and copied) from a small one step by step.
    QHash<sqlite3_stmt *, qsizetype> m_kept;
    QSet<sqlite3_stmt *> m_inUse; // handed out and not yet handed back
    int m_depth = 0;
    qint64 m_mappedWorkUs = 0; // calls' time since the map was last dropped
    std::chrono::steady_clock::time_point m_mapDroppedAt{};
    bool m_failed = false;
    bool m_writesAllowed = true;
    bool m_wantedToWrite = false;
    StatementLimits m_limits;
};

// Runs `body` inside one transaction: commits when it returns true, rolls
// back otherwise (and on an exception, which is re-thrown).
bool inTransaction(Database &db, const std::function<bool()> &body, QString *error);

// The field type a declared column type maps to ("varchar(20)", "money"...).
FieldDef fieldForDeclType(const QString &name, const QString &declType);

// Replaces quoted literals and numbers in a statement by "?", so that a
// failed statement can be logged without the values in it.
QString maskLiterals(const QString &sql);
// The same for the text of an error, which may quote a value with a quote
// of its own inside.
QString maskErrorText(const QString &error);
