#pragma once
// For tests that link the server library: a second connection to a test
// server's database file, to set a trap (a trigger that makes a statement
// fail) that no client could set. Header only.

#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <memory>
#include <sqlite3.h>

// A test's own connection to a running server's file leaves the
// write-ahead log and its index in place when it closes: closed while the
// server had no connection of its own open, it would otherwise check the
// log in and delete both files just as the server's next session opens
// them, and that session would read a short file ("disk I/O error").
inline void keepLogOnClose(Database &db)
{
    int persist = 1;
    if (db.handle())
        sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

inline std::unique_ptr<Database> openServerDatabase(const TestServer &server)
{
    auto db = std::make_unique<Database>();
    QString error;
    if (!db->open(server.databasePath(), [] { return QDateTime::currentDateTime(); }, &error))
        qWarning("%s", qPrintable(error));
    keepLogOnClose(*db);
    return db;
}
