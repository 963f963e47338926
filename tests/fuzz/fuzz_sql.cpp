// libFuzzer harness for the SQL Server dialect layer: the clients' SQL text
// goes through the tokenizer, the parser and the emitter, and whatever
// translates is run, as the server runs it, on a small in-memory database
// with the registered functions, so that the functions meet the same text
// as well.

#include "server/sql/MsSqlDialect.h"

#include <QDateTime>
#include <QStringList>

#include <sqlite3.h>

namespace {

const char kSchema[] =
    "CREATE TABLE Member (ID INTEGER PRIMARY KEY AUTOINCREMENT, M_Hykh varchar(20) COLLATE NOCASE,"
    " M_Hymc varchar(30) COLLATE NOCASE, M_Hylx int, M_Cs int, M_Jf int, M_Money money, M_Dqrq varchar(10),"
    " M_Bz varchar(50));"
    "CREATE TABLE Hylx (Hylx_ID INTEGER PRIMARY KEY AUTOINCREMENT, Hylx_Mc varchar(20), Hylx_Sj money, Hylx_zt bit);"
    "INSERT INTO Hylx (Hylx_Mc, Hylx_Sj, Hylx_zt) VALUES ('年卡', 1200.5, 1);"
    "INSERT INTO Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Jf, M_Money, M_Dqrq, M_Bz) VALUES"
    " ('1001', '张三', 1, -1, 10, 100.25, '2024-12-31', NULL), ('1002', 'O''Brien', 1, 3, 0, 0, '', 'a;b');";

// Keeps a run on its own in-memory database: no files, no settings.
int authorize(void *, int action, const char *, const char *, const char *, const char *)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH || action == SQLITE_PRAGMA ? SQLITE_DENY : SQLITE_OK;
}

// Bounds the work of one statement (a recursive query or a huge replicate).
int progress(void *steps)
{
    return ++*static_cast<int *>(steps) > 2000 ? 1 : 0;
}

void runAll(const QList<mssql::BoundStatement> &statements)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    mssql::registerFunctions(db, [] { return QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5)); });
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(db, authorize, nullptr);
    int steps = 0;
    sqlite3_progress_handler(db, 100, progress, &steps);
    for (const mssql::BoundStatement &s : statements) {
        steps = 0;
        const QByteArray utf8 = s.sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
            for (int i = 0; i < s.params.size(); ++i) {
                const QByteArray v = s.params[i].toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
            for (int rows = 0; rows < 1000 && sqlite3_step(stmt) == SQLITE_ROW; ++rows)
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sqlite3_column_text(stmt, c);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList statements;
    QString error;
    if (!mssql::translateBatch(sql, &statements, &error))
        return 0;
    QString one;
    mssql::translate(sql, &one, &error);
    // What the server runs: the compared texts as parameters.
    QList<mssql::BoundStatement> bound;
    if (mssql::translateBatchBound(sql, &bound, &error))
        runAll(bound);
    return 0;
}
