/*
 * Turns SQL text into the flat token list that the parser walks by index. tokenize makes one pass
 * with a cursor i: it skips blanks and comments, then lets the first character pick a branch that
 * reads ahead to the token's end and moves the cursor there. The order of the branches matters,
 * since N before a quote and the two comment marks would otherwise be read as names or operators.
 * A successful run ends with an End token, on which the parser's lookahead depends.
 */
#include "server/sql/MsSqlLexer.h"

namespace mssql {

namespace {

// '@' is left out because it opens a variable, which tokenize reads in a branch of its own; digits
// are left out because they open a number.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#';
}

// Once a name has begun, digits, '$' and '@' may follow, so a@b is one identifier and not a name
// followed by a variable.
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

// Gives error messages up to 20 characters of context; mid() stops by itself at the end of the
// text.
QString near(const QString &sql, int pos)
{
    return sql.mid(pos, 20);
}

} // namespace

// tokens must not be null, while error may be. After a failure the list still holds the tokens
// read so far and has no End token, so it must not be parsed.
bool tokenize(const QString &sql, QList<Token> *tokens, QString *error)
{
    tokens->clear();
    const int n = int(sql.size());
    int i = 0;
    auto fail = [&](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The newline that ends the comment stays unread and is skipped as a blank in the next
        // round; a comment on the last line simply runs to the end of the text.
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            // SQL Server block comments nest.
            const int start = i;
            int depth = 0;
            while (i < n) {
                if (sql.at(i) == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql.at(i) == u'*' && i + 1 < n && sql.at(i + 1) == u'/') {
                    --depth;
                    i += 2;
                    if (depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                return fail(QStringLiteral("Missing end comment mark '*/' (comment starts at %1).").arg(start));
            continue;
        }

        Token t;
        t.pos = i;
        // The quote must follow the N directly. This is tested ahead of identifiers, or N'abc'
        // would come out as a name N and a string.
        const bool national = (c == u'N' || c == u'n') && i + 1 < n && sql.at(i + 1) == u'\'';
        if (c == u'\'' || national) {
            int j = national ? i + 2 : i + 1;
            QString body;
            bool closed = false;
            while (j < n) {
                if (sql.at(j) == u'\'') {
                    if (j + 1 < n && sql.at(j + 1) == u'\'') {
                        // Both quotes are kept, so 'it''s' yields it''s. Code that needs the plain
                        // value has to undouble them, as the parser does for aliases.
                        body += QLatin1String("''");
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                body += sql.at(j);
                ++j;
            }
            if (!closed)
                return fail(QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(near(sql, i)));
            t.kind = TokKind::String;
            t.text = body;
            i = j;
        } else if (c == u'[' || c == u'"') {
            // Unlike strings, names are undoubled here: [a]]b] gives a]b and "a""b" gives a"b.
            const QChar close = c == u'[' ? u']' : u'"';
            int j = i + 1;
            QString name;
            bool closed = false;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (j + 1 < n && sql.at(j + 1) == close) {
                        name += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                name += sql.at(j);
                ++j;
            }
            if (!closed)
                return fail(QStringLiteral("Unclosed quoted name near '%1'.").arg(near(sql, i)));
            if (name.isEmpty())
                return fail(QStringLiteral("An empty quoted name is not allowed (at %1).").arg(i));
            t.kind = TokKind::QuotedIdent;
            t.text = name;
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            int j = i;
            while (j < n && sql.at(j).isDigit())
                ++j;
            if (j < n && sql.at(j) == u'.') {
                ++j;
                while (j < n && sql.at(j).isDigit())
                    ++j;
            }
            if (j < n && (sql.at(j) == u'e' || sql.at(j) == u'E')) {
                // The exponent is read with a trial index, and j moves on only if a digit follows.
                // 1e+5 is one number; in 2e the j stays on the e, which the check below then
                // rejects.
                int k = j + 1;
                if (k < n && (sql.at(k) == u'+' || sql.at(k) == u'-'))
                    ++k;
                if (k < n && sql.at(k).isDigit()) {
                    while (k < n && sql.at(k).isDigit())
                        ++k;
                    j = k;
                }
            }
            // Without this, 12abc would split into the number 12 and a name that the parser could
            // take as an alias.
            if (j < n && isIdentStart(sql.at(j)))
                return fail(QStringLiteral("Incorrect syntax near '%1'.").arg(near(sql, i)));
            t.kind = TokKind::Number;
            t.text = sql.mid(i, j - i);
            // .5 becomes 0.5, so the text of a number begins with a digit.
            if (t.text.startsWith(u'.'))
                t.text.prepend(u'0');
            i = j;
        } else if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(sql.at(j)))
                ++j;
            t.kind = TokKind::Ident;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == u'@') {
            int j = i + 1;
            if (j < n && sql.at(j) == u'@')
                ++j;
            // Marks the place after @ or @@, so that a bare sign with no name behind it can be
            // told apart and refused.
            const int nameStart = j;
            while (j < n && isIdentPart(sql.at(j)))
                ++j;
            if (j == nameStart)
                return fail(QStringLiteral("Incorrect syntax near '@' (at %1).").arg(i));
            t.kind = TokKind::Variable;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            // Pairs are tried before single characters, or <= would split into < and =. A pair not
            // listed here, such as +=, arrives as two tokens, and parseUpdate counts on that.
            static const char *const twoChar[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
            QString op;
            if (i + 1 < n) {
                const QString two = sql.mid(i, 2);
                for (const char *candidate : twoChar)
                    if (two == QLatin1String(candidate))
                        op = two;
            }
            if (op.isEmpty()) {
                if (QStringLiteral("(),.;+-*/%=<>~&|^").contains(c))
                    op = QString(c);
                else
                    return fail(QStringLiteral("Incorrect syntax near '%1'.").arg(near(sql, i)));
            }
            t.kind = TokKind::Op;
            t.text = op;
            i += int(op.size());
        }
        tokens->append(t);
    }
    // Closes the list even for empty input, so the parser has at least one token to look at.
    Token end;
    end.kind = TokKind::End;
    end.pos = n;
    tokens->append(end);
    return true;
}

} // namespace mssql
