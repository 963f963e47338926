#pragma once
// For client tests that need rows the server's own rules would no longer
// let a client write, as an older database may hold them (an operator who
// names a group that has no row): the statements run on the test server's
// database file directly, with every trigger set aside meanwhile and put
// back after. Header only; the test links the server library.

#include "server/db/Database.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QStringList>

inline bool execRaw(const TestServer &server, const QStringList &statements, QString *error = nullptr)
{
    Database db;
    if (!db.open(server.databasePath(), [] { return QDateTime::currentDateTime(); }, error))
        return false;
    keepLogOnClose(db);
    Packet triggers;
    if (!db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'"), {}, &triggers, error))
        return false;
    bool ok = db.begin(error);
    for (const PacketRow &t : triggers.rows)
        ok = ok && db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(t.at(0).toString()), {}, error);
    for (const QString &sql : statements)
        ok = ok && db.exec(sql, {}, error);
    for (const PacketRow &t : triggers.rows)
        ok = ok && db.exec(t.at(1).toString(), {}, error);
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit(error);
}
