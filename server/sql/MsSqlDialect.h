#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

struct sqlite3;

// The clients speak Microsoft SQL Server's dialect; the server stores its
// data in SQLite. This layer translates their statements into SQLite SQL
// and registers the functions that give the translated text SQL Server's
// meaning (string +, datediff, convert styles, str, ...).
namespace mssql {

// Splits a batch into statements (on ';' outside literals, quoted names and
// comments, or where one statement simply follows another), drops empty
// statements and translates each. Returns false with a readable *error when
// a statement cannot be parsed or translated; *sqliteStatements is then empty.
bool translateBatch(const QString &sql, QStringList *sqliteStatements, QString *error);

// A translated statement whose text literals in its conditions are
// parameters (see emitStatement), with their values: look-ups that differ
// only in the card or the date they ask for share one prepared statement.
struct BoundStatement {
    QString sql;
    QVariantList params;
};
// translateBatch in that form, for running; translations are kept.
bool translateBatchBound(const QString &sql, QList<BoundStatement> *statements, QString *error);

// Translates exactly one statement (a trailing ';' is allowed).
bool translate(const QString &statement, QString *sqlite, QString *error);

// Registers on one SQLite connection every function the translated SQL
// calls. `now` gives the server's current local time (tests fix it); an
// empty function means the system clock.
bool registerFunctions(sqlite3 *db, std::function<QDateTime()> now);

} // namespace mssql
