#pragma once

#include "server/sql/MsSqlAst.h"

#include <QString>

namespace mssql {

// Writes one parsed statement as SQLite SQL. The functions it calls are the
// ones registerFunctions() puts on the connection. Returns false with a
// readable *error for a construct that has no SQLite form here.
bool emitStatement(const Statement &statement, QString *sqlite, QString *error);

} // namespace mssql
