#include "server/sql/MsSqlDialect.h"

#include "server/sql/MsSqlEmitter.h"
#include "server/sql/MsSqlLexer.h"
#include "server/sql/MsSqlParser.h"

namespace mssql {

namespace {

bool translateAll(const QString &sql, QStringList *out, QString *error)
{
    out->clear();
    QList<Token> tokens;
    if (!tokenize(sql, &tokens, error))
        return false;
    std::vector<Statement> statements;
    if (!parseStatements(tokens, &statements, error))
        return false;
    for (size_t i = 0; i < statements.size(); ++i) {
        QString text;
        QString why;
        if (!emitStatement(statements[i], &text, &why)) {
            if (error)
                *error = statements.size() > 1 ? QStringLiteral("Statement %1: %2").arg(i + 1).arg(why) : why;
            out->clear();
            return false;
        }
        out->append(text);
    }
    return true;
}

} // namespace

bool translateBatch(const QString &sql, QStringList *sqliteStatements, QString *error)
{
    QStringList out;
    const bool ok = translateAll(sql, &out, error);
    if (sqliteStatements)
        *sqliteStatements = ok ? out : QStringList();
    return ok;
}

bool translate(const QString &statement, QString *sqlite, QString *error)
{
    QStringList out;
    if (!translateAll(statement, &out, error))
        return false;
    if (out.size() != 1) {
        if (error)
            *error = out.isEmpty() ? QStringLiteral("The statement is empty.")
                                   : QStringLiteral("Expected one statement, found %1.").arg(out.size());
        return false;
    }
    if (sqlite)
        *sqlite = out.front();
    return true;
}

} // namespace mssql
