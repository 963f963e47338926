#pragma once

#include "server/sql/MsSqlAst.h"
#include "server/sql/MsSqlLexer.h"

#include <QList>
#include <QString>

#include <vector>

namespace mssql {

// Parses a token list (from tokenize) into statements. Statements are
// separated by ';' or simply follow one another, as SQL Server allows.
// Returns false with a readable *error on anything it cannot parse.
bool parseStatements(const QList<Token> &tokens, std::vector<Statement> *statements, QString *error);

} // namespace mssql
