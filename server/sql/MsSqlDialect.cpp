#include "server/sql/MsSqlDialect.h"

#include "platform/base/data/RecentlyUsed.h"

#include "server/sql/MsSqlEmitter.h"
#include "server/sql/MsSqlLexer.h"
#include "server/sql/MsSqlParser.h"

namespace mssql {

namespace {

bool translateAll(const QString &sql, QList<BoundStatement> *out, QString *error, bool bind)
{
    out->clear();
    QList<Token> tokens;
    if (!tokenize(sql, &tokens, error))
        return false;
    std::vector<Statement> statements;
    if (!parseStatements(tokens, &statements, error))
        return false;
    for (size_t i = 0; i < statements.size(); ++i) {
        BoundStatement one;
        QStringList values;
        QString why;
        if (!emitStatement(statements[i], &one.sql, &why, bind ? &values : nullptr)) {
            if (error)
                *error = statements.size() > 1 ? QStringLiteral("Statement %1: %2").arg(i + 1).arg(why) : why;
            out->clear();
            return false;
        }
        one.params.reserve(values.size());
        for (const QString &v : std::as_const(values))
            one.params.append(v);
        out->append(std::move(one));
    }
    return true;
}

} // namespace

bool translateBatch(const QString &sql, QStringList *sqliteStatements, QString *error)
{
    QList<BoundStatement> out;
    const bool ok = translateAll(sql, &out, error, false);
    if (sqliteStatements) {
        sqliteStatements->clear();
        for (const BoundStatement &s : std::as_const(out))
            sqliteStatements->append(s.sql);
    }
    return ok;
}

// Desks send the same statements again and again (the settings, the
// lists behind a screen, a member's visits after a swipe), so translations
// are kept, keyed by the whole text with its literals: a text translates
// to one result whoever sends it. Each worker thread keeps its own, so
// that no lock is shared between calls. Failures are not kept.
bool translateBatchBound(const QString &sql, QList<BoundStatement> *statements, QString *error)
{
    constexpr int kKept = 256;
    constexpr qsizetype kLongestKept = 16 * 1024;
    thread_local RecentlyUsed<QString, QList<BoundStatement>> kept(kKept);
    if (const QList<BoundStatement> *k = kept.find(sql)) {
        *statements = *k;
        return true;
    }
    QList<BoundStatement> out;
    const bool ok = translateAll(sql, &out, error, true);
    if (ok && sql.size() <= kLongestKept)
        kept.insert(sql, out);
    *statements = ok ? out : QList<BoundStatement>();
    return ok;
}

bool translate(const QString &statement, QString *sqlite, QString *error)
{
    QList<BoundStatement> out;
    if (!translateAll(statement, &out, error, false))
        return false;
    if (out.size() != 1) {
        if (error)
            *error = out.isEmpty() ? QStringLiteral("The statement is empty.")
                                   : QStringLiteral("Expected one statement, found %1.").arg(out.size());
        return false;
    }
    if (sqlite)
        *sqlite = out.front().sql;
    return true;
}

} // namespace mssql
