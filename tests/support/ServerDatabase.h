#pragma once
// For tests that link the server library: a second connection to a test
// server's database file, to set a trap (a trigger that makes a statement
// fail) that no client could set. Header only.

#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <memory>

inline std::unique_ptr<Database> openServerDatabase(const TestServer &server)
{
    auto db = std::make_unique<Database>();
    QString error;
    if (!db->open(server.databasePath(), [] { return QDateTime::currentDateTime(); }, &error))
        qWarning("%s", qPrintable(error));
    return db;
}
