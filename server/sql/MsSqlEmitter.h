#pragma once

#include "server/sql/MsSqlAst.h"

#include <QString>
#include <QStringList>

namespace mssql {

// Writes one parsed statement as SQLite SQL. The functions it calls are the
// ones registerFunctions() puts on the connection. Returns false with a
// readable *error for a construct that has no SQLite form here.
//
// With `bound`, the text literals of the statement's conditions (WHERE, ON,
// HAVING, outside any result column) are written as numbered parameters
// and their values put in *bound, in the order of their numbers.
bool emitStatement(const Statement &statement, QString *sqlite, QString *error, QStringList *bound = nullptr);

} // namespace mssql
