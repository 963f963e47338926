#include "server/sql/MsSqlDialect.h"

#include <QHash>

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

// Desks send the same statements again and again (the settings, the
// lists behind a screen, a member's visits after a swipe), so translations
// are kept, keyed by the whole text with its literals: a text translates
// to one result whoever sends it. Each session's thread keeps its own, so
// that no lock is shared between sessions. Failures are not kept.
bool translateBatch(const QString &sql, QStringList *sqliteStatements, QString *error)
{
    struct Kept {
        QStringList statements;
        quint64 lastUse = 0;
    };
    constexpr int kKept = 256;
    constexpr qsizetype kLongestKept = 16 * 1024;
    thread_local QHash<QString, Kept> kept;
    thread_local quint64 clock = 0;
    const auto it = kept.find(sql);
    if (it != kept.end()) {
        it->lastUse = ++clock;
        if (sqliteStatements)
            *sqliteStatements = it->statements;
        return true;
    }
    QStringList out;
    const bool ok = translateAll(sql, &out, error);
    if (ok && sql.size() <= kLongestKept) {
        if (kept.size() >= kKept) {
            auto oldest = kept.begin();
            for (auto i = kept.begin(); i != kept.end(); ++i)
                if (i->lastUse < oldest->lastUse)
                    oldest = i;
            kept.erase(oldest);
        }
        kept.insert(sql, Kept{out, ++clock});
    }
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
