/*
 * Builds syntax trees from the tokens of tokenize by recursive descent. parseStatements runs a
 * Parser over the list; parseAll splits it into statements, and the statement methods call down
 * into queries, table references and expressions, where each precedence level calls the next
 * tighter one. The methods share one cursor, m_pos, and one nesting counter, m_depth, which small
 * guard objects raise and give back. Errors are thrown as ParseError from any depth and turned
 * into a false result at the entry point. Some SQL Server spellings are reduced on the way to one
 * common form, so later stages have fewer cases to handle.
 */
#include "server/sql/MsSqlParser.h"

#include <QSet>

namespace mssql {

// Frees a deep tree in a loop. The default destructor would recurse once per level, and a long
// a+b+c... chain, which parseAdditive does not count against the depth limit, could exhaust the
// stack. For ((a+b)+c)+d the node (a+b)+c is moved to the list, then a+b, and each is freed once
// its own deep arguments have been taken out.
Expr::~Expr()
{
    std::vector<ExprPtr> pending;
    // Arguments without arguments of their own stay in place, since destroying them goes no deeper
    // along args. Moving leaves a null pointer behind, hence the null test.
    for (ExprPtr &a : args)
        if (a && !a->args.empty())
            pending.push_back(std::move(a));
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        for (ExprPtr &a : e->args)
            if (a && !a->args.empty())
                pending.push_back(std::move(a));
        // `e` goes here, holding only arguments without arguments of their own.
    }
}

namespace {

// Used inside the parser only; parseStatements catches it, so it does not reach callers.
struct ParseError {
    QString message;
};

// Words that end an expression or a list, so they are never taken as an
// implicit alias or a column name.
const QSet<QString> &reservedWords()
{
    // Entries must be lower case, because isReserved lowers the token before the lookup. Each word
    // that startsStatement knows has to be here too: in "select 1 delete from t" the word delete
    // would otherwise become the alias of 1.
    static const QSet<QString> words = {
        QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("where"), QStringLiteral("group"),
        QStringLiteral("having"), QStringLiteral("order"), QStringLiteral("union"), QStringLiteral("except"),
        QStringLiteral("intersect"), QStringLiteral("join"), QStringLiteral("inner"), QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("full"), QStringLiteral("cross"), QStringLiteral("outer"),
        QStringLiteral("on"), QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
        QStringLiteral("as"), QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
        QStringLiteral("set"), QStringLiteral("values"), QStringLiteral("into"), QStringLiteral("when"),
        QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("end"), QStringLiteral("is"),
        QStringLiteral("in"), QStringLiteral("like"), QStringLiteral("between"), QStringLiteral("top"),
        QStringLiteral("distinct"), QStringLiteral("all"), QStringLiteral("with"), QStringLiteral("exists"),
        QStringLiteral("case"), QStringLiteral("null"), QStringLiteral("asc"), QStringLiteral("desc"),
        QStringLiteral("by"), QStringLiteral("escape"), QStringLiteral("truncate"), QStringLiteral("if"),
        QStringLiteral("begin"), QStringLiteral("option"), QStringLiteral("percent"), QStringLiteral("default"),
        QStringLiteral("create"), QStringLiteral("drop"), QStringLiteral("alter"), QStringLiteral("exec"),
        QStringLiteral("execute"), QStringLiteral("declare"), QStringLiteral("go"),
    };
    return words;
}

// A quoted name is not reserved, so [order] can serve as a column or table name.
bool isReserved(const Token &t)
{
    return t.kind == TokKind::Ident && reservedWords().contains(t.text.toLower());
}

// The words taken as first argument of datediff, dateadd, datepart and datename. They are matched
// in lower case, and the abbreviations are passed on as they are, not folded into the long form.
const QSet<QString> &datePartWords()
{
    static const QSet<QString> words = {
        QStringLiteral("year"), QStringLiteral("yy"), QStringLiteral("yyyy"), QStringLiteral("quarter"),
        QStringLiteral("qq"), QStringLiteral("q"), QStringLiteral("month"), QStringLiteral("mm"),
        QStringLiteral("m"), QStringLiteral("dayofyear"), QStringLiteral("dy"), QStringLiteral("y"),
        QStringLiteral("day"), QStringLiteral("dd"), QStringLiteral("d"), QStringLiteral("week"),
        QStringLiteral("wk"), QStringLiteral("ww"), QStringLiteral("weekday"), QStringLiteral("dw"),
        QStringLiteral("w"), QStringLiteral("hour"), QStringLiteral("hh"), QStringLiteral("minute"),
        QStringLiteral("mi"), QStringLiteral("n"), QStringLiteral("second"), QStringLiteral("ss"),
        QStringLiteral("s"), QStringLiteral("millisecond"), QStringLiteral("ms"),
    };
    return words;
}

// Bounds the depth of the syntax tree, so that neither the parser nor the
// emitter can run out of stack on hostile input. Each nesting level of
// parentheses costs a few units, each link of an operator chain one.
constexpr int kMaxDepth = 1000;

// Serves for one run over one token list. A method starts with the cursor on its first token and
// leaves it on the first token it did not use, so the caller decides whether what follows is
// allowed.
class Parser
{
public:
    explicit Parser(const QList<Token> &tokens) : m_tokens(tokens) {}

    // Semicolons are optional between statements and may be repeated. After a statement the next
    // token must be the end, a semicolon or a word that starts another one: "select 1 a b" takes a
    // as alias and fails at b.
    void parseAll(std::vector<Statement> *out)
    {
        while (at().kind != TokKind::End) {
            if (at().isOp(";")) {
                ++m_pos;
                continue;
            }
            out->push_back(parseStatement());
            const Token &t = at();
            if (!(t.kind == TokKind::End || t.isOp(";") || startsStatement(t)))
                fail(t);
        }
    }

private:
    // Held by reference, so the list must outlive the parser and stay unchanged. That is also why
    // methods can keep a reference to a token while m_pos moves on.
    const QList<Token> &m_tokens;
    int m_pos = 0;
    // Units of nesting in use at this moment, raised and lowered by the two guards below; it is
    // not a total for the statement.
    int m_depth = 0;

    // Holds one unit for as long as the enclosing scope lasts. Methods that can call themselves
    // again, directly or through others, need one on that path.
    struct DepthGuard {
        explicit DepthGuard(Parser *p) : parser(p)
        {
            if (++parser->m_depth > kMaxDepth)
                throw ParseError{QStringLiteral("The statement is nested too deeply.")};
        }
        ~DepthGuard() { --parser->m_depth; }
        Parser *parser;
    };

    // A chain a+b+c... builds a left-deep tree: every link is one level.
    struct ChainGuard {
        explicit ChainGuard(Parser *p) : parser(p) {}
        // Call it before parsing the right-hand operand, so that the operand is counted as lying
        // under the links made so far.
        void step()
        {
            // Counted before the check, so that the destructor gives back the right number even
            // when this call throws.
            ++links;
            if (++parser->m_depth > kMaxDepth)
                throw ParseError{QStringLiteral("The statement is nested too deeply.")};
        }
        ~ChainGuard() { parser->m_depth -= links; }
        Parser *parser;
        int links = 0;
    };

    // Looking past the end gives the last token again, so at(1) and at(2) need no bounds check.
    // This requires a non-empty list whose last token is End.
    const Token &at(int ahead = 0) const
    {
        const int i = std::min<int>(m_pos + ahead, int(m_tokens.size()) - 1);
        return m_tokens.at(i);
    }

    // Puts the quotes or brackets back that the lexer removed, so the message resembles the
    // source. The End token has no text to show and gets its own wording.
    [[noreturn]] void fail(const Token &t) const
    {
        if (t.kind == TokKind::End)
            throw ParseError{QStringLiteral("Incorrect syntax near the end of the statement.")};
        QString shown = t.text;
        if (t.kind == TokKind::String)
            shown = QLatin1Char('\'') + t.text + QLatin1Char('\'');
        else if (t.kind == TokKind::QuotedIdent)
            shown = QLatin1Char('[') + t.text + QLatin1Char(']');
        throw ParseError{QStringLiteral("Incorrect syntax near '%1'.").arg(shown)};
    }

    // For SQL that is recognised but refused, so the user learns which feature is missing and does
    // not get a plain syntax error.
    [[noreturn]] void unsupported(const QString &what) const
    {
        throw ParseError{QStringLiteral("%1 is not supported by this server.").arg(what)};
    }

    // Moves on only on a match; otherwise the cursor stays and the caller can try another word.
    // Optional words such as INTO or OUTER are skipped by ignoring the result.
    bool acceptWord(const char *w)
    {
        if (at().isWord(w)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool acceptOp(const char *op)
    {
        if (at().isOp(op)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void expectWord(const char *w)
    {
        if (!acceptWord(w))
            fail(at());
    }

    void expectOp(const char *op)
    {
        if (!acceptOp(op))
            fail(at());
    }

    // An opening parenthesis is not listed although parseStatement accepts one, so a parenthesised
    // query that follows another statement needs a semicolon before it.
    static bool startsStatement(const Token &t)
    {
        return t.isWord("select") || t.isWord("insert") || t.isWord("update") || t.isWord("delete")
               || t.isWord("truncate");
    }

    bool atName() const
    {
        return at().kind == TokKind::QuotedIdent || (at().kind == TokKind::Ident && !isReserved(at()));
    }

    // Keeps whether the name was quoted, as the second member of Name. A reserved word is accepted
    // only in its quoted form.
    Name parseName()
    {
        const Token &t = at();
        if (t.kind == TokKind::QuotedIdent) {
            ++m_pos;
            return Name{t.text, true};
        }
        if (t.kind == TokKind::Ident && !isReserved(t)) {
            ++m_pos;
            return Name{t.text, false};
        }
        fail(t);
    }

    // [server.][database.][schema.]object; only the object matters to SQLite,
    // and "dbo" is the one schema the studio database has.
    std::vector<Name> parseObjectName()
    {
        std::vector<Name> parts{parseName()};
        while (at().isOp(".")) {
            ++m_pos;
            parts.push_back(parseName());
        }
        // Every part before the last must be dbo in any case: dbo.Orders becomes Orders, while
        // studio.dbo.Orders is refused. The result thus holds exactly one name.
        if (parts.size() > 1) {
            for (size_t i = 0; i + 1 < parts.size(); ++i)
                if (parts[i].text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
                    unsupported(QStringLiteral("A table name with a database or server part"));
            parts.erase(parts.begin(), parts.end() - 1);
        }
        return parts;
    }

    // Optional alias: [AS] name, also 'text' where SQL Server allows it.
    QString parseAlias(bool allowString)
    {
        // After AS a name is required, so "select a as from t" fails at from. Without AS a missing
        // alias is normal and gives an empty string.
        const bool hadAs = acceptWord("as");
        const Token &t = at();
        if (t.kind == TokKind::QuotedIdent || (t.kind == TokKind::Ident && !isReserved(t))
            || (allowString && t.kind == TokKind::String)) {
            ++m_pos;
            // The lexer leaves doubled quotes in string text, so they are reduced here: 'it''s'
            // names the column it's.
            if (t.kind == TokKind::String)
                return QString(t.text).replace(QLatin1String("''"), QLatin1String("'"));
            return t.text;
        }
        if (hadAs)
            fail(t);
        return QString();
    }

    // ---- statements ----

    Statement parseStatement()
    {
        const Token &t = at();
        if (t.isWord("select") || t.isOp("(")) {
            Statement s;
            s.kind = Statement::Select;
            s.query = parseQuery();
            return s;
        }
        if (t.isWord("insert"))
            return parseInsert();
        if (t.isWord("update"))
            return parseUpdate();
        if (t.isWord("delete"))
            return parseDelete();
        // TRUNCATE TABLE becomes a Delete without a condition, the same tree as DELETE FROM with
        // no WHERE.
        if (t.isWord("truncate")) {
            ++m_pos;
            expectWord("table");
            Statement s;
            s.kind = Statement::Delete;
            s.table = parseObjectName();
            return s;
        }
        // Reserved words are identifiers for the lexer, so CREATE or DROP also gets this message
        // and not the syntax error below.
        if (t.kind == TokKind::Ident)
            unsupported(QStringLiteral("The statement '%1'").arg(t.text.toUpper()));
        fail(t);
    }

    // Accepts three sources after the optional column list: rows of VALUES, DEFAULT VALUES, or a
    // query. Anything else fails.
    Statement parseInsert()
    {
        expectWord("insert");
        acceptWord("into");
        Statement s;
        s.kind = Statement::Insert;
        s.table = parseObjectName();
        // A parenthesis here can open the column list or a query. The token after it decides:
        // "insert t (a, b) ..." has columns, "insert t (select ...)" has none.
        if (at().isOp("(") && !at(1).isWord("select")) {
            ++m_pos;
            do
                s.columns.push_back(parseName());
            while (acceptOp(","));
            expectOp(")");
        }
        if (acceptWord("values")) {
            do {
                expectOp("(");
                std::vector<ExprPtr> row;
                do
                    row.push_back(parseExpr());
                while (acceptOp(","));
                expectOp(")");
                // The width is compared only when columns were named; without them the parser does
                // not know how many the table has.
                if (!s.columns.empty() && row.size() != s.columns.size())
                    throw ParseError{QStringLiteral(
                        "There are fewer or more values in the VALUES clause than columns in the INSERT statement.")};
                s.rows.push_back(std::move(row));
            } while (acceptOp(","));
        } else if (acceptWord("default")) {
            expectWord("values");
            s.defaultValues = true;
        } else if (at().isWord("select") || at().isOp("(")) {
            s.query = parseQuery();
        } else {
            fail(at());
        }
        return s;
    }

    Statement parseUpdate()
    {
        expectWord("update");
        Statement s;
        s.kind = Statement::Update;
        s.table = parseObjectName();
        expectWord("set");
        do {
            Assignment a;
            // A qualified target such as t.price is accepted, but only the last part, price, is
            // kept, since the table is already known from the statement.
            std::vector<Name> target = {parseName()};
            while (acceptOp("."))
                target.push_back(parseName());
            a.column = target.back();
            if (!acceptOp("=")) {
                // The lexer delivers += and -= as two tokens, so the pair is looked for here to
                // give a clearer message.
                if (at().kind == TokKind::Op && (at().text == "+" || at().text == "-") && at(1).isOp("="))
                    unsupported(QStringLiteral("A compound assignment"));
                fail(at());
            }
            a.value = parseExpr();
            s.set.push_back(std::move(a));
        } while (acceptOp(","));
        if (acceptWord("from"))
            s.from = parseFromList();
        if (acceptWord("where"))
            s.where = parseExpr();
        return s;
    }

    Statement parseDelete()
    {
        expectWord("delete");
        acceptWord("from");
        Statement s;
        s.kind = Statement::Delete;
        s.table = parseObjectName();
        // The first FROM was consumed above, so one found after the table name starts a second
        // source list.
        if (at().isWord("from"))
            unsupported(QStringLiteral("DELETE with a second FROM clause"));
        if (acceptWord("where"))
            s.where = parseExpr();
        return s;
    }

    // ---- queries ----

    std::unique_ptr<Query> parseQuery()
    {
        // Subqueries, derived tables and parenthesised queries come back through this method, so
        // each of them costs a unit of depth here.
        DepthGuard guard(this);
        auto q = std::make_unique<Query>();
        // The parts of a set operation are kept as a flat list in source order: setOps[i] stands
        // between cores[i] and cores[i + 1], so there is one more core than there are operators.
        q->cores.push_back(parseCoreOrNested());
        for (;;) {
            QString op;
            if (acceptWord("union"))
                op = acceptWord("all") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            else if (acceptWord("except"))
                op = QStringLiteral("EXCEPT");
            else if (acceptWord("intersect"))
                op = QStringLiteral("INTERSECT");
            else
                break;
            q->setOps.push_back(op);
            q->cores.push_back(parseCoreOrNested());
        }
        // Read after the last core, so in "select a from t union select b from u order by 1" the
        // sorting belongs to the whole query and not to the second SELECT.
        if (acceptWord("order")) {
            expectWord("by");
            do {
                OrderItem item;
                item.expr = parseExpr();
                if (acceptWord("desc"))
                    item.descending = true;
                else
                    acceptWord("asc");
                q->orderBy.push_back(std::move(item));
            } while (acceptOp(","));
        }
        return q;
    }

    // For a parenthesised query only the nested member is filled, which keeps an inner ORDER BY or
    // set operation together as one operand.
    SelectCore parseCoreOrNested()
    {
        if (at().isOp("(")) {
            ++m_pos;
            SelectCore core;
            core.nested = parseQuery();
            expectOp(")");
            return core;
        }
        return parseSelectCore();
    }

    // Takes a bare number or any expression in parentheses.
    ExprPtr parseTop()
    {
        ExprPtr n;
        if (acceptOp("(")) {
            n = parseExpr();
            expectOp(")");
        } else if (at().kind == TokKind::Number) {
            // The bare count is read as a single token. Through parseExpr, "top 5 -x" would turn
            // into the subtraction 5 - x and swallow the first column.
            n = std::make_unique<Expr>();
            n->kind = ExprKind::Number;
            n->text = at().text;
            ++m_pos;
        } else {
            fail(at());
        }
        if (at().isWord("percent"))
            unsupported(QStringLiteral("TOP ... PERCENT"));
        if (at().isWord("with") && at(1).isWord("ties"))
            unsupported(QStringLiteral("TOP ... WITH TIES"));
        return n;
    }

    SelectCore parseSelectCore()
    {
        expectWord("select");
        SelectCore core;
        // DISTINCT, ALL and TOP are taken in any order. ALL is the default and changes nothing. A
        // second TOP ends the loop and then fails as a select item, because the word is reserved.
        for (;;) {
            if (acceptWord("distinct"))
                core.distinct = true;
            else if (acceptWord("all"))
                ;
            else if (!core.top && acceptWord("top"))
                core.top = parseTop();
            else
                break;
        }
        do
            core.items.push_back(parseSelectItem());
        while (acceptOp(","));
        // The clauses are tried in one fixed order. A clause word out of place is left unread, and
        // the caller stops at it.
        if (at().isWord("into"))
            unsupported(QStringLiteral("SELECT ... INTO"));
        if (acceptWord("from"))
            core.from = parseFromList();
        if (acceptWord("where"))
            core.where = parseExpr();
        if (acceptWord("group")) {
            expectWord("by");
            do
                core.groupBy.push_back(parseExpr());
            while (acceptOp(","));
        }
        if (acceptWord("having"))
            core.having = parseExpr();
        return core;
    }

    SelectItem parseSelectItem()
    {
        SelectItem item;
        // A bare star takes no alias. The qualified form t.* does not come this way; parsePrimary
        // builds it.
        if (at().isOp("*")) {
            ++m_pos;
            item.expr = std::make_unique<Expr>();
            item.expr->kind = ExprKind::Star;
            return item;
        }
        // alias = expression
        const Token &t = at();
        // In a select list a name directly before = is an alias, not a comparison: "total = price
        // * 2" names the product total. With a qualified name, as in t.a = 1, the second token is
        // a dot, so that stays a comparison.
        if ((t.kind == TokKind::QuotedIdent || t.kind == TokKind::String || (t.kind == TokKind::Ident && !isReserved(t)))
            && at(1).isOp("=")) {
            item.alias = t.kind == TokKind::String ? QString(t.text).replace(QLatin1String("''"), QLatin1String("'"))
                                                   : t.text;
            m_pos += 2;
            item.expr = parseExpr();
            return item;
        }
        item.expr = parseExpr();
        item.alias = parseAlias(true);
        return item;
    }

    std::vector<TableRefPtr> parseFromList()
    {
        std::vector<TableRefPtr> list;
        do
            list.push_back(parseJoined());
        while (acceptOp(","));
        return list;
    }

    // Builds a left-deep tree: "a join b on ... left join c on ..." becomes Join(Join(a, b), c),
    // with the table read first at the bottom.
    TableRefPtr parseJoined()
    {
        DepthGuard guard(this);
        TableRefPtr left = parseTablePrimary();
        for (;;) {
            QString type;
            if (acceptWord("join")) {
                type = QStringLiteral("INNER");
            } else if (at().isWord("inner") && at(1).isWord("join")) {
                // INNER and CROSS are consumed only together with JOIN. Alone they stay unread,
                // and the caller fails at them.
                m_pos += 2;
                type = QStringLiteral("INNER");
            } else if (at().isWord("cross") && at(1).isWord("join")) {
                m_pos += 2;
                type = QStringLiteral("CROSS");
            } else if (at().isWord("left") || at().isWord("right") || at().isWord("full")) {
                type = at().text.toUpper();
                ++m_pos;
                acceptWord("outer");
                expectWord("join");
            } else {
                break;
            }
            auto join = std::make_unique<TableRef>();
            join->kind = TableRef::Join;
            join->joinType = type;
            join->left = std::move(left);
            // The right side is a single table or a parenthesised group, so its ON has to follow
            // at once; a join nested on the right needs parentheses.
            join->right = parseTablePrimary();
            // CROSS is the one type without a condition; for the others a missing ON is an error.
            if (type != QLatin1String("CROSS")) {
                expectWord("on");
                join->on = parseExpr();
            }
            left = std::move(join);
        }
        return left;
    }

    void skipTableHints()
    {
        // WITH (NOLOCK) and the older (NOLOCK): locking hints mean nothing to SQLite.
        const bool withWord = at().isWord("with") && at(1).isOp("(");
        // The old form has no WITH to mark it, so its shape is checked first: a parenthesis, one
        // word, then a closing parenthesis or a comma. Nothing is consumed if that does not fit.
        if (!(withWord || (at().isOp("(") && at(1).kind == TokKind::Ident && (at(2).isOp(")") || at(2).isOp(",")))))
            return;
        if (withWord)
            ++m_pos;
        expectOp("(");
        // Any word is accepted as a hint and dropped; a hint with arguments of its own fails at
        // its parenthesis.
        do {
            if (at().kind != TokKind::Ident)
                fail(at());
            ++m_pos;
        } while (acceptOp(","));
        expectOp(")");
    }

    TableRefPtr parseTablePrimary()
    {
        DepthGuard guard(this);
        auto ref = std::make_unique<TableRef>();
        if (at().isOp("(")) {
            // SELECT or a second parenthesis after the first means a derived table; otherwise the
            // parentheses group a join.
            if (at(1).isWord("select") || at(1).isOp("(")) {
                ++m_pos;
                ref->kind = TableRef::Derived;
                ref->derived = parseQuery();
                expectOp(")");
                ref->alias = parseAlias(false);
                if (ref->alias.isEmpty())
                    throw ParseError{QStringLiteral("A derived table needs a correlation name (alias).")};
                return ref;
            }
            ++m_pos;
            // The grouped join is returned without a node for the parentheses, since the shape of
            // the tree already carries the grouping.
            TableRefPtr inner = parseJoined();
            expectOp(")");
            return inner;
        }
        ref->kind = TableRef::Table;
        ref->name = parseObjectName();
        // Hints may stand before or after the alias, as in "t (nolock) a" and "t a with (nolock)",
        // hence the two calls.
        skipTableHints();
        ref->alias = parseAlias(false);
        skipTableHints();
        return ref;
    }

    // ---- expressions ----

    static ExprPtr make(ExprKind kind, const QString &text = QString())
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->text = text;
        return e;
    }

    // args[0] is the left operand and args[1] the right one; the chain loops pass the tree built
    // so far as a, which makes the chains lean left.
    static ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b)
    {
        auto e = make(ExprKind::Binary, op);
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // Entry to the operator levels, loosest first: OR, AND, NOT, predicates, additive,
    // multiplicative, unary, primary. It stops at the first token none of them can use. A pair of
    // parentheses costs two units of depth, one here and one in parsePrimary.
    ExprPtr parseExpr()
    {
        DepthGuard guard(this);
        return parseOr();
    }

    ExprPtr parseOr()
    {
        ExprPtr left = parseAnd();
        ChainGuard chain(this);
        // The comma expression runs step() only after an OR was accepted, and before the right
        // operand is parsed.
        while (acceptWord("or") && (chain.step(), true))
            left = binary(QStringLiteral("OR"), std::move(left), parseAnd());
        return left;
    }

    ExprPtr parseAnd()
    {
        ExprPtr left = parseNot();
        ChainGuard chain(this);
        while (acceptWord("and") && (chain.step(), true))
            left = binary(QStringLiteral("AND"), std::move(left), parseNot());
        return left;
    }

    // NOT sits above the comparisons, so "not a = 1" means not (a = 1). It calls itself for
    // repeated NOTs, which is why it takes a guard.
    ExprPtr parseNot()
    {
        if (acceptWord("not")) {
            DepthGuard guard(this);
            auto e = make(ExprKind::Unary, QStringLiteral("NOT"));
            e->args.push_back(parseNot());
            return e;
        }
        return parsePredicate();
    }

    // Parses one operand, then wraps it in comparisons and IS, BETWEEN, LIKE or IN tests for as
    // long as such an operator follows.
    ExprPtr parsePredicate()
    {
        ExprPtr left = parseAdditive();
        ChainGuard chain(this);
        for (;;) {
            // Runs once before any operator is seen, so a round that finds none also costs a unit
            // until the method returns.
            chain.step();
            const Token &t = at();
            if (t.kind == TokKind::Op
                && (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "<" || t.text == ">"
                    || t.text == "<=" || t.text == ">=" || t.text == "!<" || t.text == "!>")) {
                ++m_pos;
                QString op = t.text;
                // Brings the alternative spellings to one form: != to <>, !< to >= and !> to <=.
                // Later stages then meet six comparison operators, not nine.
                if (op == "!=")
                    op = QStringLiteral("<>");
                else if (op == "!<")
                    op = QStringLiteral(">=");
                else if (op == "!>")
                    op = QStringLiteral("<=");
                left = binary(op, std::move(left), parseAdditive());
                continue;
            }
            if (t.isWord("is")) {
                ++m_pos;
                auto e = make(ExprKind::IsNull);
                e->negated = acceptWord("not");
                expectWord("null");
                e->args.push_back(std::move(left));
                left = std::move(e);
                continue;
            }
            bool negated = false;
            // NOT is consumed only if IN, LIKE or BETWEEN comes next, so once it is taken one of
            // the branches below is certain to match.
            if (t.isWord("not") && (at(1).isWord("in") || at(1).isWord("like") || at(1).isWord("between"))) {
                negated = true;
                ++m_pos;
            }
            if (acceptWord("between")) {
                auto e = make(ExprKind::Between);
                e->negated = negated;
                e->args.push_back(std::move(left));
                // Both bounds are read below the AND level. In "x between 1 and 5 and y = 2" the
                // first AND separates the bounds, and the second is left for parseAnd.
                e->args.push_back(parseAdditive());
                expectWord("and");
                e->args.push_back(parseAdditive());
                left = std::move(e);
            } else if (acceptWord("like")) {
                auto e = make(ExprKind::Like);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->args.push_back(parseAdditive());
                // A third argument is present only when ESCAPE was given, so its presence can be
                // told from the size of args.
                if (acceptWord("escape"))
                    e->args.push_back(parseAdditive());
                left = std::move(e);
            } else if (acceptWord("in")) {
                auto e = make(ExprKind::In);
                e->negated = negated;
                // args[0] is the tested value. The candidates are either the arguments after it or
                // the query, never both. An empty list fails, because parseExpr needs an operand.
                e->args.push_back(std::move(left));
                expectOp("(");
                if (at().isWord("select")) {
                    e->query = parseQuery();
                } else {
                    do
                        e->args.push_back(parseExpr());
                    while (acceptOp(","));
                }
                expectOp(")");
                left = std::move(e);
            } else {
                break;
            }
        }
        return left;
    }

    // Joins + - & | ^ from left to right at equal rank, so a - b + c is (a - b) + c.
    ExprPtr parseAdditive()
    {
        // A chain of + and - costs no level of the depth: everything that
        // walks it (the emitter, the tree's end) goes along it in a loop,
        // so a line of any number of fields joined is taken. Other links
        // of the same rank are a level each.
        ExprPtr left = parseMultiplicative();
        ChainGuard chain(this);
        for (;;) {
            const Token &t = at();
            if (t.kind == TokKind::Op && (t.text == "+" || t.text == "-" || t.text == "&" || t.text == "|" || t.text == "^")) {
                // t still refers to the operator after this step, because it is bound to the list
                // element and not to the cursor.
                ++m_pos;
                if (t.text != "+" && t.text != "-")
                    chain.step();
                left = binary(t.text, std::move(left), parseMultiplicative());
            } else {
                return left;
            }
        }
    }

    // Every link holds a unit until the whole product has been read: a * b * c holds two while c
    // is parsed, and both are given back on return.
    ExprPtr parseMultiplicative()
    {
        ExprPtr left = parseUnary();
        ChainGuard chain(this);
        for (;;) {
            const Token &t = at();
            if (t.kind == TokKind::Op && (t.text == "*" || t.text == "/" || t.text == "%")) {
                ++m_pos;
                chain.step();
                left = binary(t.text, std::move(left), parseUnary());
            } else {
                return left;
            }
        }
    }

    ExprPtr parseUnary()
    {
        const Token &t = at();
        if (t.kind == TokKind::Op && (t.text == "-" || t.text == "+" || t.text == "~")) {
            // Signs can be stacked, as in - - -x, and each one recurses, so each takes a unit.
            DepthGuard guard(this);
            ++m_pos;
            // The lexer has no negative numbers. The minus is merged here, so -5 becomes the
            // single Number "-5", while -x stays a Unary node. In "a -5" parseAdditive has already
            // taken the minus as a subtraction.
            if (t.text == "-" && at().kind == TokKind::Number) {
                auto n = make(ExprKind::Number, QLatin1Char('-') + at().text);
                ++m_pos;
                return n;
            }
            auto e = make(ExprKind::Unary, t.text);
            e->args.push_back(parseUnary());
            return e;
        }
        ExprPtr value = parsePrimary();
        // COLLATE binds to the operand directly before it: in "a + b collate ..." it applies to b
        // alone.
        if (acceptWord("collate"))
            value = collated(std::move(value));
        return value;
    }

    // expr COLLATE name: SQL Server's binary and case-sensitive collations
    // compare as bytes, its case-insensitive ones as the text columns do.
    ExprPtr collated(ExprPtr value)
    {
        const Token &name = at();
        if (name.kind != TokKind::Ident)
            fail(name);
        const QString n = name.text.toUpper();
        QString collation;
        // Decided by parts of the name: Latin1_General_BIN2 and Latin1_General_CS_AS give BINARY,
        // Latin1_General_CI_AS gives NOCASE. A name with none of these marks is refused, as its
        // way of comparing is not known.
        if (n.contains(QLatin1String("_BIN")) || n.contains(QLatin1String("_CS")))
            collation = QStringLiteral("BINARY");
        else if (n.contains(QLatin1String("_CI")))
            collation = QStringLiteral("NOCASE");
        else
            unsupported(QStringLiteral("The collation '%1'").arg(name.text.left(64)));
        ++m_pos;
        // Represented as a Unary node whose text is the whole operator, for example "COLLATE
        // NOCASE", so no separate node kind is needed.
        auto e = make(ExprKind::Unary, QStringLiteral("COLLATE ") + collation);
        e->args.push_back(std::move(value));
        return e;
    }

    // The name is lowered but not checked against a list of types. Length and scale stay as text:
    // decimal(10, 2) gives "10" and "2", and varchar(max) gives "max".
    TypeName parseType()
    {
        const Token &t = at();
        if (t.kind != TokKind::Ident && t.kind != TokKind::QuotedIdent)
            fail(t);
        ++m_pos;
        TypeName type;
        type.name = t.text.toLower();
        if (type.name == QLatin1String("national")) { // national char varying ...
            // The remaining words of the type are skipped up to the parenthesis or whatever ends
            // it, so "national char varying(20)" becomes nvarchar with length 20.
            while (at().kind == TokKind::Ident && !isReserved(at()))
                ++m_pos;
            type.name = QStringLiteral("nvarchar");
        }
        if (acceptOp("(")) {
            if (at().kind == TokKind::Number || at().isWord("max")) {
                type.length = at().text.toLower();
                ++m_pos;
            } else {
                fail(at());
            }
            if (acceptOp(",")) {
                if (at().kind != TokKind::Number)
                    fail(at());
                type.scale = at().text;
                ++m_pos;
            }
            expectOp(")");
        }
        return type;
    }

    // Expects the opening parenthesis to be consumed already and consumes the closing one. A call
    // without arguments gives an empty list.
    std::vector<ExprPtr> parseArgs()
    {
        std::vector<ExprPtr> args;
        if (acceptOp(")"))
            return args;
        do
            args.push_back(parseExpr());
        while (acceptOp(","));
        expectOp(")");
        return args;
    }

    // Reads one operand: a literal, a parenthesised expression or subquery, a special form such as
    // CASE or CAST, a function call, or a column. The first switch settles all but the names and
    // words; fail and unsupported do not return, so no case runs into the next.
    ExprPtr parsePrimary()
    {
        DepthGuard guard(this);
        const Token t = at();
        switch (t.kind) {
        case TokKind::String: {
            ++m_pos;
            return make(ExprKind::String, t.text);
        }
        case TokKind::Number:
            ++m_pos;
            return make(ExprKind::Number, t.text);
        case TokKind::Variable:
            ++m_pos;
            // @@identity is the one variable with a meaning here and yields the same node as
            // scope_identity().
            if (t.text.compare(QLatin1String("@@identity"), Qt::CaseInsensitive) == 0)
                return make(ExprKind::Identity);
            unsupported(QStringLiteral("The variable '%1'").arg(t.text));
        case TokKind::Op:
            if (t.text == "(") {
                ++m_pos;
                ExprPtr e;
                // Only a SELECT directly after the parenthesis makes a subquery. Otherwise the
                // inner expression is returned as it is, and the tree keeps the grouping without a
                // node for the parentheses.
                if (at().isWord("select")) {
                    e = make(ExprKind::SubQuery);
                    e->query = parseQuery();
                } else {
                    e = parseExpr();
                }
                expectOp(")");
                return e;
            }
            fail(t);
        case TokKind::End:
            fail(t);
        case TokKind::Ident:
        case TokKind::QuotedIdent:
            break;
        }

        // The special words are tested for plain identifiers only, so [null] or [case] goes on to
        // be read as a column.
        if (t.kind == TokKind::Ident) {
            if (t.isWord("null")) {
                ++m_pos;
                return make(ExprKind::Null);
            }
            if (t.isWord("case"))
                return parseCase();
            if (t.isWord("exists")) {
                ++m_pos;
                expectOp("(");
                auto e = make(ExprKind::Exists);
                e->query = parseQuery();
                expectOp(")");
                return e;
            }
            // Written without parentheses in SQL, so it is turned into the getdate function here
            // and does not end up as a column name.
            if (t.isWord("current_timestamp")) {
                ++m_pos;
                return make(ExprKind::Func, QStringLiteral("getdate"));
            }
            // The parenthesis is required, so a column that happens to be called cast still works.
            // The TRY_ form yields the same node as the plain one.
            if ((t.isWord("cast") || t.isWord("try_cast")) && at(1).isOp("(")) {
                m_pos += 2;
                auto e = make(ExprKind::Convert);
                e->args.push_back(parseExpr());
                expectWord("as");
                e->type = parseType();
                expectOp(")");
                return e;
            }
            // Here the type comes first, the reverse of CAST, but the node is the same with the
            // value in args[0]. A style, if given, follows as args[1].
            if ((t.isWord("convert") || t.isWord("try_convert")) && at(1).isOp("(")) {
                m_pos += 2;
                auto e = make(ExprKind::Convert);
                e->type = parseType();
                expectOp(",");
                e->args.push_back(parseExpr());
                if (acceptOp(","))
                    e->args.push_back(parseExpr());
                expectOp(")");
                return e;
            }
            // LEFT and RIGHT are reserved for joins but are also string functions; a parenthesis
            // after the word marks the function.
            if (isReserved(t) && !(at(1).isOp("(") && (t.isWord("left") || t.isWord("right"))))
                fail(t);
        }

        // name, qualified name, or function call
        std::vector<Name> names;
        // parseName would refuse these two as reserved, so the name is built by hand. The check
        // above has made sure that a parenthesis follows.
        if (t.kind == TokKind::Ident && (t.isWord("left") || t.isWord("right"))) {
            names.push_back(Name{t.text, false});
            ++m_pos;
        } else {
            names.push_back(parseName());
        }
        while (at().isOp(".")) {
            ++m_pos;
            // For t.* the parts read so far become the qualifier in names; a Star without names
            // stands for all tables.
            if (at().isOp("*")) {
                ++m_pos;
                auto e = make(ExprKind::Star);
                e->names = std::move(names);
                return e;
            }
            names.push_back(parseName());
        }
        if (at().isOp("(")) {
            ++m_pos;
            if (names.size() > 1)
                unsupported(QStringLiteral("A schema-qualified function"));
            const QString fname = names.back().text.toLower();
            // Takes no arguments, so the closing parenthesis must come at once.
            if (fname == QLatin1String("scope_identity")) {
                expectOp(")");
                return make(ExprKind::Identity);
            }
            auto e = make(ExprKind::Func, names.back().text);
            // The first argument of these functions is a unit and not a value. Through parseExpr,
            // the day in datediff(day, a, b) would become a column, so it is taken as a DatePart,
            // written either bare or as a string.
            if (fname == QLatin1String("datediff") || fname == QLatin1String("dateadd")
                || fname == QLatin1String("datepart") || fname == QLatin1String("datename")) {
                const Token &p = at();
                if (p.kind == TokKind::Ident && datePartWords().contains(p.text.toLower()))
                    e->args.push_back(make(ExprKind::DatePart, p.text.toLower()));
                else if (p.kind == TokKind::String && datePartWords().contains(p.text.toLower()))
                    e->args.push_back(make(ExprKind::DatePart, p.text.toLower()));
                else
                    throw ParseError{QStringLiteral("Invalid parameter 1 specified for %1.").arg(fname)};
                ++m_pos;
                // At least one value must follow the date part, so datepart(year) alone is an
                // error.
                if (!acceptOp(",")) fail(at());
                do
                    e->args.push_back(parseExpr());
                while (acceptOp(","));
                expectOp(")");
                return e;
            }
            // For count(*) and the like. The closing parenthesis is checked as well, and the star
            // becomes the only argument.
            if (at().isOp("*") && at(1).isOp(")")) {
                m_pos += 2;
                e->args.push_back(make(ExprKind::Star));
                return e;
            }
            // Has to be taken before parseArgs, because DISTINCT and ALL are reserved and would
            // fail as the start of an expression.
            if (acceptWord("distinct"))
                e->distinct = true;
            else
                acceptWord("all");
            e->args = parseArgs();
            return e;
        }
        auto e = make(ExprKind::Column);
        e->names = std::move(names);
        return e;
    }

    // Stores all parts in one flat list: the operand if there is one, then WHEN and THEN in pairs,
    // then ELSE. "case x when 1 then 'a' else 'b' end" gives x, 1, 'a', 'b'; hasOperand and
    // hasElse tell how to read the two ends.
    ExprPtr parseCase()
    {
        expectWord("case");
        auto e = make(ExprKind::Case);
        if (!at().isWord("when")) {
            e->hasOperand = true;
            e->args.push_back(parseExpr());
        }
        // Demands at least one WHEN, also after an operand; the loop below would otherwise accept
        // a CASE without branches.
        if (!at().isWord("when"))
            fail(at());
        while (acceptWord("when")) {
            e->args.push_back(parseExpr());
            expectWord("then");
            e->args.push_back(parseExpr());
        }
        if (acceptWord("else")) {
            e->hasElse = true;
            e->args.push_back(parseExpr());
        }
        expectWord("end");
        return e;
    }
};

} // namespace

// All or nothing: if any statement fails, those parsed before it are dropped too. The tokens must
// come from a successful tokenize. Input with no statements succeeds with an empty result, and
// error, which may be null, is left untouched on success.
bool parseStatements(const QList<Token> &tokens, std::vector<Statement> *statements, QString *error)
{
    statements->clear();
    try {
        Parser parser(tokens);
        parser.parseAll(statements);
    } catch (const ParseError &e) {
        if (error)
            *error = e.message;
        statements->clear();
        return false;
    }
    return true;
}

} // namespace mssql
