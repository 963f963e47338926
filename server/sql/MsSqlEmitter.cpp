#include "server/sql/MsSqlEmitter.h"

#include "server/db/Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace mssql {

namespace {

struct EmitError {
    QString message;
};

struct FunctionMap {
    const char *target; // SQLite function to call
    int minArgs;
    int maxArgs;        // -1: no upper bound
};

// SQL Server functions whose meaning differs from SQLite's (or that SQLite
// lacks) go to a registered ms_* function; the rest map to the SQLite
// built-in of the same meaning. This is the whole list: any other name
// (SQLite's own functions, the server's helpers) is refused, so that a
// client reaches nothing but the dialect.
const QHash<QString, FunctionMap> &functionMap()
{
    static const QHash<QString, FunctionMap> map = {
        {QStringLiteral("left"), {"ms_left", 2, 2}},
        {QStringLiteral("right"), {"ms_right", 2, 2}},
        {QStringLiteral("len"), {"ms_len", 1, 1}},
        {QStringLiteral("getdate"), {"ms_getdate", 0, 0}},
        {QStringLiteral("sysdatetime"), {"ms_getdate", 0, 0}},
        {QStringLiteral("isnull"), {"ifnull", 2, 2}},
        {QStringLiteral("str"), {"ms_str", 1, 3}},
        {QStringLiteral("datediff"), {"ms_datediff", 3, 3}},
        {QStringLiteral("dateadd"), {"ms_dateadd", 3, 3}},
        {QStringLiteral("datepart"), {"ms_datepart", 2, 2}},
        {QStringLiteral("datename"), {"ms_datename", 2, 2}},
        {QStringLiteral("charindex"), {"ms_charindex", 2, 3}},
        {QStringLiteral("substring"), {"ms_substring", 3, 3}},
        {QStringLiteral("replace"), {"ms_replace", 3, 3}},
        {QStringLiteral("upper"), {"upper", 1, 1}},
        {QStringLiteral("lower"), {"lower", 1, 1}},
        {QStringLiteral("ltrim"), {"ltrim", 1, 1}},
        {QStringLiteral("rtrim"), {"rtrim", 1, 1}},
        {QStringLiteral("round"), {"ms_round", 2, 3}},
        {QStringLiteral("abs"), {"abs", 1, 1}},
        {QStringLiteral("ceiling"), {"ms_ceiling", 1, 1}},
        {QStringLiteral("floor"), {"ms_floor", 1, 1}},
        {QStringLiteral("space"), {"ms_space", 1, 1}},
        {QStringLiteral("replicate"), {"ms_replicate", 2, 2}},
        {QStringLiteral("reverse"), {"ms_reverse", 1, 1}},
        {QStringLiteral("isnumeric"), {"ms_isnumeric", 1, 1}},
        {QStringLiteral("ident_current"), {"ms_ident_current", 1, 1}},
        {QStringLiteral("coalesce"), {"coalesce", 2, -1}},
        {QStringLiteral("nullif"), {"nullif", 2, 2}},
        {QStringLiteral("count"), {"count", 1, 1}},
        {QStringLiteral("sum"), {"sum", 1, 1}},
        {QStringLiteral("avg"), {"ms_avg", 1, 1}},
        {QStringLiteral("min"), {"min", 1, 1}},
        {QStringLiteral("max"), {"max", 1, 1}},
        {QStringLiteral("char"), {"char", 1, 1}},
        {QStringLiteral("string_agg"), {"group_concat", 2, 2}},
        // Not SQL Server's, but harmless, and the server's own probes use it.
        {QStringLiteral("group_concat"), {"group_concat", 1, 2}},
    };
    return map;
}

const QSet<QString> &aggregates()
{
    static const QSet<QString> names = {QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("avg"),
                                        QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("string_agg"),
                                        QStringLiteral("group_concat")};
    return names;
}

// Functions whose result is always a number (or NULL).
const QSet<QString> &numericFunctions()
{
    static const QSet<QString> names = {
        QStringLiteral("count"),     QStringLiteral("sum"),      QStringLiteral("avg"),
        QStringLiteral("abs"),       QStringLiteral("round"),    QStringLiteral("len"),
        QStringLiteral("charindex"), QStringLiteral("datediff"), QStringLiteral("datepart"),
        QStringLiteral("year"),      QStringLiteral("month"),    QStringLiteral("day"),
        QStringLiteral("ceiling"),   QStringLiteral("floor"),    QStringLiteral("isnumeric"),
        QStringLiteral("ident_current"),
    };
    return names;
}

const QSet<QString> &numericTypes()
{
    static const QSet<QString> names = {
        QStringLiteral("int"),     QStringLiteral("integer"), QStringLiteral("bigint"),  QStringLiteral("smallint"),
        QStringLiteral("tinyint"), QStringLiteral("bit"),     QStringLiteral("money"),   QStringLiteral("smallmoney"),
        QStringLiteral("decimal"), QStringLiteral("numeric"), QStringLiteral("float"),   QStringLiteral("real"),
    };
    return names;
}

const QSet<QString> &knownTypes()
{
    static const QSet<QString> names = [] {
        QSet<QString> s = numericTypes();
        for (const char *t : {"char", "varchar", "nchar", "nvarchar", "text", "ntext", "datetime", "smalldatetime",
                              "datetime2", "date", "time", "uniqueidentifier"})
            s.insert(QString::fromLatin1(t));
        return s;
    }();
    return names;
}

// Canonical datepart names, as the registered functions expect them.
QString canonicalDatePart(const QString &part)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("yy"), QStringLiteral("year")},       {QStringLiteral("yyyy"), QStringLiteral("year")},
        {QStringLiteral("qq"), QStringLiteral("quarter")},    {QStringLiteral("q"), QStringLiteral("quarter")},
        {QStringLiteral("mm"), QStringLiteral("month")},      {QStringLiteral("m"), QStringLiteral("month")},
        {QStringLiteral("dy"), QStringLiteral("dayofyear")},  {QStringLiteral("y"), QStringLiteral("dayofyear")},
        {QStringLiteral("dd"), QStringLiteral("day")},        {QStringLiteral("d"), QStringLiteral("day")},
        {QStringLiteral("wk"), QStringLiteral("week")},       {QStringLiteral("ww"), QStringLiteral("week")},
        {QStringLiteral("dw"), QStringLiteral("weekday")},    {QStringLiteral("w"), QStringLiteral("weekday")},
        {QStringLiteral("hh"), QStringLiteral("hour")},       {QStringLiteral("mi"), QStringLiteral("minute")},
        {QStringLiteral("n"), QStringLiteral("minute")},      {QStringLiteral("ss"), QStringLiteral("second")},
        {QStringLiteral("s"), QStringLiteral("second")},      {QStringLiteral("ms"), QStringLiteral("millisecond")},
    };
    const QString lower = part.toLower();
    return map.value(lower, lower);
}

QString quoteIdent(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString ident(const Name &name)
{
    bool plain = !name.quoted && !name.text.isEmpty() && !name.text.at(0).isDigit();
    for (QChar c : name.text)
        plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    if (plain) {
        const QByteArray latin = name.text.toLatin1();
        if (!sqlite3_keyword_check(latin.constData(), int(latin.size())))
            return name.text;
    }
    return quoteIdent(name.text);
}

// Table sources SQLite provides itself (its schema tables, the pragma and
// JSON table functions, the page and statement views) and the tables the
// server keeps for itself (Srv_*: who is signed in from where) are not the
// studio's data: a client may name none of them.
void checkTableSource(const std::vector<Name> &names)
{
    const QString name = names.back().text.toLower();
    static const QSet<QString> builtIn = {QStringLiteral("json_each"),  QStringLiteral("json_tree"),
                                          QStringLiteral("dbstat"),     QStringLiteral("generate_series"),
                                          QStringLiteral("carray"),     QStringLiteral("fts3tokenize"),
                                          QStringLiteral("fts4aux"),    QStringLiteral("fts5vocab"),
                                          QStringLiteral("zipfile"),    QStringLiteral("fsdir")};
    if (name.startsWith(QLatin1String("sqlite_")) || name.startsWith(QLatin1String("pragma_")) || name.startsWith(QLatin1String("srv_"))
        || builtIn.contains(name))
        throw EmitError{QStringLiteral("不支持的表：%1").arg(names.back().text.left(64))};
}

QString qualified(const std::vector<Name> &names)
{
    QStringList parts;
    for (const Name &n : names)
        parts << ident(n);
    return parts.join(QLatin1Char('.'));
}

QString literal(const QString &text)
{
    // Only for texts the emitter makes itself (type and datepart names);
    // literals of the statement keep their own quoting.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

const QSet<QString> &arithmeticOperators()
{
    static const QSet<QString> ops = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                      QStringLiteral("/"), QStringLiteral("%"), QStringLiteral("&"),
                                      QStringLiteral("|"), QStringLiteral("^")};
    return ops;
}

class Emitter
{
public:
    explicit Emitter(QStringList *bound) : m_bound(bound) {}

    QString statement(const Statement &s)
    {
        switch (s.kind) {
        case Statement::Select:
            return query(*s.query);
        case Statement::Insert:
            return insert(s);
        case Statement::Update:
            return update(s);
        case Statement::Delete: {
            checkTableSource(s.table);
            QString out = QStringLiteral("DELETE FROM ") + qualified(s.table);
            if (s.where)
                out += QStringLiteral(" WHERE ") + condition(*s.where);
            return out;
        }
        }
        return QString();
    }

private:
    // Text literals become parameters only where they are compared: a
    // result column's name is its text (a parameter would rename it), and
    // ORDER BY and GROUP BY keep what they were given.
    QStringList *m_bound = nullptr;
    int m_conditions = 0;
    int m_resultColumns = 0;

    struct Nesting {
        int &depth;
        explicit Nesting(int &d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    };

    QString condition(const Expr &e)
    {
        Nesting in(m_conditions);
        return expr(e);
    }

    // Outside every condition: ORDER BY and GROUP BY items.
    QString plain(const Expr &e)
    {
        const int conditions = m_conditions;
        m_conditions = 0;
        QString out = expr(e);
        m_conditions = conditions;
        return out;
    }

    QString insert(const Statement &s)
    {
        checkTableSource(s.table);
        QString out = QStringLiteral("INSERT INTO ") + qualified(s.table);
        if (!s.columns.empty()) {
            QStringList cols;
            for (const Name &c : s.columns)
                cols << ident(c);
            out += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (s.defaultValues) {
            out += QStringLiteral(" DEFAULT VALUES");
        } else if (s.query) {
            out += QLatin1Char(' ') + query(*s.query);
        } else {
            QStringList rows;
            for (const auto &row : s.rows) {
                QStringList values;
                for (const auto &v : row)
                    values << expr(*v);
                rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            out += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
        }
        return out;
    }

    static void collectTableNames(const TableRef &ref, QStringList *names)
    {
        if (ref.kind == TableRef::Table) {
            names->append(ref.name.back().text.toLower());
            if (!ref.alias.isEmpty())
                names->append(ref.alias.toLower());
        } else if (ref.kind == TableRef::Derived) {
            names->append(ref.alias.toLower());
        } else {
            collectTableNames(*ref.left, names);
            collectTableNames(*ref.right, names);
        }
    }

    QString update(const Statement &s)
    {
        if (!s.from.empty()) {
            // SQL Server takes a FROM entry that names the target as the
            // target itself; SQLite would join a second copy of the table.
            QStringList names;
            for (const auto &ref : s.from)
                collectTableNames(*ref, &names);
            if (names.contains(s.table.back().text.toLower()))
                throw EmitError{QStringLiteral(
                    "UPDATE ... FROM that names the updated table again in FROM is not supported by this server; "
                    "use a sub-query in SET or WHERE.")};
        }
        checkTableSource(s.table);
        QStringList sets;
        for (const Assignment &a : s.set)
            sets << ident(a.column) + QStringLiteral(" = ") + expr(*a.value);
        QString out = QStringLiteral("UPDATE ") + qualified(s.table) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (!s.from.empty())
            out += QStringLiteral(" FROM ") + fromList(s.from);
        if (s.where)
            out += QStringLiteral(" WHERE ") + condition(*s.where);
        return out;
    }

    QString query(const Query &q)
    {
        if (q.cores.size() == 1) {
            const SelectCore &core = q.cores.front();
            if (core.nested) {
                QString out = QStringLiteral("SELECT * FROM (") + query(*core.nested) + QLatin1Char(')');
                out += orderBy(q, false);
                return out;
            }
            QString out = selectCore(core) + orderBy(q, false);
            if (core.top)
                out += QStringLiteral(" LIMIT ") + expr(*core.top);
            return out;
        }
        QString out;
        for (size_t i = 0; i < q.cores.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(' ') + q.setOps[i - 1] + QLatin1Char(' ');
            const SelectCore &core = q.cores[i];
            // A member with its own TOP or ORDER BY is a sub-query in SQLite.
            if (core.nested)
                out += QStringLiteral("SELECT * FROM (") + query(*core.nested) + QLatin1Char(')');
            else if (core.top)
                out += QStringLiteral("SELECT * FROM (") + selectCore(core) + QStringLiteral(" LIMIT ") + expr(*core.top)
                       + QLatin1Char(')');
            else
                out += selectCore(core);
        }
        out += orderBy(q, true);
        return out;
    }

    QString orderBy(const Query &q, bool compound)
    {
        if (q.orderBy.empty())
            return QString();
        QStringList items;
        for (const OrderItem &item : q.orderBy) {
            QString e;
            // The ORDER BY of a UNION names result columns; SQLite refuses
            // a table qualifier there, SQL Server ignores it.
            if (compound && item.expr->kind == ExprKind::Column)
                e = ident(item.expr->names.back());
            else
                e = plain(*item.expr);
            items << e + (item.descending ? QStringLiteral(" DESC") : QString());
        }
        return QStringLiteral(" ORDER BY ") + items.join(QStringLiteral(", "));
    }

    QString selectCore(const SelectCore &core)
    {
        QString out = QStringLiteral("SELECT ");
        if (core.distinct)
            out += QStringLiteral("DISTINCT ");
        QStringList items;
        for (const SelectItem &item : core.items) {
            Nesting column(m_resultColumns);
            QString e = expr(*item.expr);
            if (!item.alias.isEmpty())
                e += QStringLiteral(" AS ") + quoteIdent(item.alias);
            items << e;
        }
        out += items.join(QStringLiteral(", "));
        if (!core.from.empty())
            out += QStringLiteral(" FROM ") + fromList(core.from);
        if (core.where)
            out += QStringLiteral(" WHERE ") + condition(*core.where);
        if (!core.groupBy.empty()) {
            QStringList groups;
            for (const auto &g : core.groupBy)
                groups << plain(*g);
            out += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        }
        if (core.having)
            out += QStringLiteral(" HAVING ") + condition(*core.having);
        return out;
    }

    QString fromList(const std::vector<TableRefPtr> &list)
    {
        QStringList refs;
        for (const auto &ref : list)
            refs << tableRef(*ref);
        return refs.join(QStringLiteral(", "));
    }

    QString tableRef(const TableRef &ref)
    {
        switch (ref.kind) {
        case TableRef::Table: {
            checkTableSource(ref.name);
            QString out = qualified(ref.name);
            if (!ref.alias.isEmpty())
                out += QStringLiteral(" AS ") + quoteIdent(ref.alias);
            return out;
        }
        case TableRef::Derived:
            return QLatin1Char('(') + query(*ref.derived) + QStringLiteral(") AS ") + quoteIdent(ref.alias);
        case TableRef::Join: {
            QString right = tableRef(*ref.right);
            if (ref.right->kind == TableRef::Join)
                right = QLatin1Char('(') + right + QLatin1Char(')');
            QString out = tableRef(*ref.left) + QLatin1Char(' ') + ref.joinType + QStringLiteral(" JOIN ") + right;
            if (ref.on)
                out += QStringLiteral(" ON ") + condition(*ref.on);
            return out;
        }
        }
        return QString();
    }

    static bool isNumeric(const Expr &top)
    {
        // Along the left side of an operator chain in a loop, however long.
        const Expr *left = &top;
        while (left->kind == ExprKind::Binary && arithmeticOperators().contains(left->text)) {
            if (!isNumeric(*left->args[1]))
                return false;
            left = left->args[0].get();
        }
        const Expr &e = *left;
        switch (e.kind) {
        case ExprKind::Number:
        case ExprKind::Identity:
            return true;
        case ExprKind::Unary:
            return (e.text == QLatin1String("-") || e.text == QLatin1String("+")) && isNumeric(*e.args[0]);
        case ExprKind::Func:
            return numericFunctions().contains(e.text.toLower());
        case ExprKind::Convert:
            return numericTypes().contains(e.type.name);
        default:
            return false;
        }
    }

    // SQL Server's default collation compares texts without letter case
    // and trailing blanks; text columns carry that collation (NOCASE, as
    // the dialect registers it), but an expression without a column, such
    // as upper(col) or a literal, would compare as bytes: it is given the
    // column's collation. Compared with a column, the column's stands, so
    // that the column's index serves the condition.
    static QString collated(const QString &sql) { return sql + QStringLiteral(" COLLATE NOCASE"); }

    static bool isColumn(const Expr &e) { return e.kind == ExprKind::Column; }
    // An expression given its collation by the statement keeps it.
    static bool isCollated(const Expr &e) { return e.kind == ExprKind::Unary && e.text.startsWith(QLatin1String("COLLATE ")); }

    static schema::ColumnType columnType(const Expr &e)
    {
        return isColumn(e) ? schema::columnType(e.names.back().text) : schema::ColumnType::Unknown;
    }

    // A number on one side and a text on the other compare as numbers in
    // SQL Server (the text converts, or the statement fails); SQLite
    // would compare a text column's text with the number's text instead.
    static bool isNumberSide(const Expr &e) { return isNumeric(e) || columnType(e) == schema::ColumnType::Number; }
    static bool isTextSide(const Expr &e) { return e.kind == ExprKind::String || columnType(e) == schema::ColumnType::Text; }

    QString asNumber(const Expr &e) { return call("ms_num", {expr(e)}); }

    // Both sides of a comparison: a text opposite a number becomes the
    // number, and two sides without a column are compared as a column is.
    std::pair<QString, QString> comparedPair(const Expr &l, const Expr &r)
    {
        if (isNumberSide(l) && isTextSide(r))
            return {expr(l), asNumber(r)};
        if (isTextSide(l) && isNumberSide(r))
            return {asNumber(l), expr(r)};
        QString a = expr(l);
        const QString b = expr(r);
        if (!isColumn(l) && !isColumn(r) && !isCollated(l) && !isCollated(r) && !(isNumeric(l) && isNumeric(r)))
            a = collated(a);
        return {a, b};
    }

    // The value an IN list or a BETWEEN tests, and what it is tested
    // against: as the two sides of a comparison.
    QString testedValue(const Expr &tested, bool numbersOpposite)
    {
        if (numbersOpposite && isTextSide(tested))
            return asNumber(tested);
        if (!isColumn(tested) && !isCollated(tested) && !isNumberSide(tested))
            return collated(expr(tested));
        return expr(tested);
    }
    QString opposite(const Expr &tested, const Expr &item)
    {
        return isNumberSide(tested) && isTextSide(item) ? asNumber(item) : expr(item);
    }

    static bool isComparison(const QString &op)
    {
        static const QSet<QString> ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("<"),  QStringLiteral("<="), QStringLiteral(">"),
                                          QStringLiteral(">=")};
        return ops.contains(op);
    }

    QString call(const char *name, const QStringList &args)
    {
        return QString::fromLatin1(name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // left(col, n) compared with a date or time literal of n characters is
    // written as a range on col itself, so that an index on col serves it.
    // The results are the same: the first n characters of col compare with
    // such a literal as col does, except that every col beginning with the
    // literal equals it, and those are the texts from the literal up to the
    // literal followed by the byte 0xFF (which no UTF-8 text holds). Digits,
    // '-', ':' and ' ' sort below every letter in either letter case, so the
    // column's case-insensitive collation orders them as the function's
    // binary comparison does. Date columns hold texts; a literal with a '-'
    // is never read as a number, so a column of numbers is no concern.
    static const Expr *leftColumn(const Expr &e)
    {
        if (e.kind != ExprKind::Func || e.distinct || e.args.size() != 2 || e.text.compare(QLatin1String("left"), Qt::CaseInsensitive) != 0)
            return nullptr;
        if (e.args[0]->kind != ExprKind::Column || e.args[1]->kind != ExprKind::Number)
            return nullptr;
        return e.args[0].get();
    }

    static bool isDatePrefix(const Expr &literal, const Expr &leftCall)
    {
        static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}(-\\d{2}( \\d{2}(:\\d{2}(:\\d{2})?)?)?)?$"));
        if (literal.kind != ExprKind::String)
            return false;
        bool ok = false;
        const int n = leftCall.args[1]->text.toInt(&ok);
        return ok && n == literal.text.size() && re.match(literal.text).hasMatch();
    }

    QString prefixEnd(const Expr &literal) { return QStringLiteral("(") + leaf(literal) + QStringLiteral(" || x'ff')"); }

    QString leftPrefixRange(const Expr &e)
    {
        static const QSet<QString> comparisons = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                                  QStringLiteral(">"), QStringLiteral(">=")};
        if (!comparisons.contains(e.text))
            return QString();
        QString op = e.text;
        const Expr *call = e.args[0].get(), *literal = e.args[1].get();
        if (!leftColumn(*call)) {
            std::swap(call, literal); // 'L' op left(col, n): turn it round
            if (op.startsWith(QLatin1Char('<')))
                op.replace(0, 1, QLatin1Char('>'));
            else if (op.startsWith(QLatin1Char('>')))
                op.replace(0, 1, QLatin1Char('<'));
        }
        const Expr *column = leftColumn(*call);
        if (!column || !isDatePrefix(*literal, *call))
            return QString();
        const QString c = expr(*column);
        const QString from = leaf(*literal);
        if (op == QLatin1String(">="))
            return QLatin1Char('(') + c + QStringLiteral(" >= ") + from + QLatin1Char(')');
        if (op == QLatin1String("<"))
            return QLatin1Char('(') + c + QStringLiteral(" < ") + from + QLatin1Char(')');
        if (op == QLatin1String("<="))
            return QLatin1Char('(') + c + QStringLiteral(" < ") + prefixEnd(*literal) + QLatin1Char(')');
        if (op == QLatin1String(">"))
            return QLatin1Char('(') + c + QStringLiteral(" >= ") + prefixEnd(*literal) + QLatin1Char(')');
        return QLatin1Char('(') + c + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + c + QStringLiteral(" < ")
               + prefixEnd(*literal) + QLatin1Char(')');
    }

    // One level of an expression. Each kind that nests is written by a
    // function of its own, kept out of line, so that a deep expression
    // costs a small frame per level (the parser allows a thousand levels).
    QString expr(const Expr &e)
    {
        switch (e.kind) {
        case ExprKind::String:
        case ExprKind::Number:
        case ExprKind::Null:
        case ExprKind::Column:
        case ExprKind::Star:
        case ExprKind::Identity:
        case ExprKind::DatePart:
            return leaf(e);
        case ExprKind::Unary:
            return unary(e);
        case ExprKind::Binary:
            return binary(e);
        case ExprKind::Func:
            return function(e);
        case ExprKind::Convert:
            return convert(e);
        case ExprKind::Case:
            return caseExpr(e);
        case ExprKind::SubQuery:
            return subQuery(e, "(");
        case ExprKind::Exists:
            return subQuery(e, "EXISTS (");
        case ExprKind::In:
            return in(e);
        case ExprKind::Between:
            return between(e);
        case ExprKind::Like:
            return like(e);
        case ExprKind::IsNull:
            return isNull(e);
        }
        return QString();
    }

    Q_NEVER_INLINE QString leaf(const Expr &e)
    {
        switch (e.kind) {
        case ExprKind::String:
            if (m_bound && m_conditions > 0 && m_resultColumns == 0) {
                // Numbered: the pieces of an expression are not written in
                // the order they stand.
                m_bound->append(QString(e.text).replace(QLatin1String("''"), QLatin1String("'")));
                return QLatin1Char('?') + QString::number(m_bound->size());
            }
            return QLatin1Char('\'') + e.text + QLatin1Char('\'');
        case ExprKind::Number:
            return e.text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + e.text + QLatin1Char(')') : e.text;
        case ExprKind::Null:
            return QStringLiteral("NULL");
        case ExprKind::Column:
            return qualified(e.names);
        case ExprKind::Star:
            return e.names.empty() ? QStringLiteral("*") : qualified(e.names) + QStringLiteral(".*");
        case ExprKind::Identity:
            return QStringLiteral("last_insert_rowid()");
        case ExprKind::DatePart:
            return literal(canonicalDatePart(e.text));
        default:
            return QString();
        }
    }

    Q_NEVER_INLINE QString unary(const Expr &e)
    {
        const QString operand = expr(*e.args[0]);
        if (e.text == QLatin1String("NOT"))
            return QStringLiteral("(NOT ") + operand + QLatin1Char(')');
        if (e.text == QLatin1String("~"))
            return call("ms_bitnot", {operand});
        if (e.text == QLatin1String("+"))
            return operand;
        if (isCollated(e))
            return QLatin1Char('(') + operand + QLatin1Char(' ') + e.text + QLatin1Char(')');
        return QStringLiteral("(- ") + operand + QLatin1Char(')');
    }

    Q_NEVER_INLINE QString binary(const Expr &e)
    {
        if (const QString range = leftPrefixRange(e); !range.isEmpty())
            return range;
        if (isComparison(e.text)) {
            const auto [a, b] = comparedPair(*e.args[0], *e.args[1]);
            return QLatin1Char('(') + a + QLatin1Char(' ') + e.text + QLatin1Char(' ') + b + QLatin1Char(')');
        }
        if (e.text == QLatin1String("+") || e.text == QLatin1String("-"))
            return additive(e);
        const QString a = expr(*e.args[0]);
        const QString b = expr(*e.args[1]);
        if (e.text == QLatin1String("^"))
            return call("ms_bitxor", {a, b});
        if (e.text == QLatin1String("/"))
            return call("ms_div", {a, b});
        if (e.text == QLatin1String("%"))
            return call("ms_mod", {a, b});
        return QLatin1Char('(') + a + QLatin1Char(' ') + e.text + QLatin1Char(' ') + b + QLatin1Char(')');
    }

    // A chain a + b - c ...: written along the chain in a loop, with no
    // level of nesting per link, so that neither this nor SQLite's parser
    // runs out of stack on a line of many fields joined. A short chain of
    // numbers keeps SQLite's own + and -. Otherwise SQL Server's
    // + also joins texts, and both move a date by days: the operands are
    // folded from the left, in one call for a short chain of + and in
    // lists joined in a shallow tree for any other.
    Q_NEVER_INLINE QString additive(const Expr &top)
    {
        std::vector<const Expr *> links; // from the last link down to the first
        const Expr *first = &top;
        bool numeric = true;
        bool minus = false;
        while (first->kind == ExprKind::Binary && (first->text == QLatin1String("+") || first->text == QLatin1String("-"))) {
            links.push_back(first);
            numeric = numeric && isNumeric(*first->args[1]);
            minus = minus || first->text == QLatin1String("-");
            first = first->args[0].get();
        }
        numeric = numeric && isNumeric(*first);
        QStringList operands{expr(*first)};
        QStringList signs{QStringLiteral("0")};
        operands.reserve(qsizetype(links.size()) + 1);
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            operands << expr(*(*it)->args[1]);
            signs << ((*it)->text == QLatin1String("-") ? QStringLiteral("1") : QStringLiteral("0"));
        }
        // SQLite's own chain is a tree as deep as it is long, within its
        // limit of depth: a long one is folded like the others.
        if (numeric && operands.size() <= kMostArguments) {
            QString out = QLatin1Char('(') + operands.first();
            for (qsizetype i = 1; i < operands.size(); ++i)
                out += (signs[i] == QLatin1String("1") ? QStringLiteral(" - ") : QStringLiteral(" + ")) + operands[i];
            return out + QLatin1Char(')');
        }
        if (!minus && operands.size() <= kMostArguments)
            return call("ms_add", operands);
        if (operands.size() == 2)
            return call("ms_sub", operands);
        // Lists of (sign, value) pairs, then lists of lists, each call
        // within SQLite's count of arguments.
        QStringList level;
        for (qsizetype i = 0; i < operands.size(); i += kMostArguments / 2) {
            QStringList pairs;
            for (qsizetype j = i; j < qMin(operands.size(), i + kMostArguments / 2); ++j)
                pairs << signs[j] << operands[j];
            level << call("ms_list", pairs);
        }
        while (level.size() > 1) {
            QStringList up;
            for (qsizetype i = 0; i < level.size(); i += kMostArguments)
                up << call("ms_lists", level.mid(i, kMostArguments));
            level = up;
        }
        return call("ms_fold", level);
    }
    // Arguments SQLite takes in one call of a function.
    static constexpr qsizetype kMostArguments = 126;

    Q_NEVER_INLINE QString convert(const Expr &e)
    {
        if (!knownTypes().contains(e.type.name))
            throw EmitError{QStringLiteral("Type %1 is not a defined system type.").arg(e.type.name)};
        QStringList args{literal(e.type.spelled()), expr(*e.args[0])};
        if (e.args.size() > 1)
            args << expr(*e.args[1]);
        return call("ms_convert", args);
    }

    Q_NEVER_INLINE QString caseExpr(const Expr &e)
    {
        QString out = QStringLiteral("CASE");
        size_t i = 0;
        if (e.hasOperand)
            out += QLatin1Char(' ') + expr(*e.args[i++]);
        const size_t pairsEnd = e.hasElse ? e.args.size() - 1 : e.args.size();
        for (; i + 1 < pairsEnd; i += 2)
            out += QStringLiteral(" WHEN ") + expr(*e.args[i]) + QStringLiteral(" THEN ") + expr(*e.args[i + 1]);
        if (e.hasElse)
            out += QStringLiteral(" ELSE ") + expr(*e.args.back());
        return out + QStringLiteral(" END");
    }

    Q_NEVER_INLINE QString subQuery(const Expr &e, const char *opening)
    {
        return QLatin1String(opening) + query(*e.query) + QLatin1Char(')');
    }

    Q_NEVER_INLINE QString in(const Expr &e)
    {
        const Expr &tested = *e.args[0];
        QString inner;
        bool numbersInList = false;
        if (e.query) {
            inner = query(*e.query);
        } else {
            QStringList items;
            for (size_t i = 1; i < e.args.size(); ++i) {
                const Expr &item = *e.args[i];
                numbersInList = numbersInList || isNumberSide(item);
                items << opposite(tested, item);
            }
            inner = items.join(QStringLiteral(", "));
        }
        return QLatin1Char('(') + testedValue(tested, numbersInList) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + inner
               + QStringLiteral("))");
    }

    Q_NEVER_INLINE QString between(const Expr &e)
    {
        // left(col, n) BETWEEN two n-character dates: col from the first to
        // the end of the second.
        if (!e.negated) {
            const Expr *column = leftColumn(*e.args[0]);
            if (column && isDatePrefix(*e.args[1], *e.args[0]) && isDatePrefix(*e.args[2], *e.args[0])) {
                const QString c = expr(*column);
                return QStringLiteral("(") + c + QStringLiteral(" >= ") + leaf(*e.args[1]) + QStringLiteral(" AND ") + c
                       + QStringLiteral(" < ") + prefixEnd(*e.args[2]) + QLatin1Char(')');
            }
        }
        const Expr &tested = *e.args[0];
        const QString low = opposite(tested, *e.args[1]), high = opposite(tested, *e.args[2]);
        const QString value = testedValue(tested, isNumberSide(*e.args[1]) || isNumberSide(*e.args[2]));
        return QLatin1Char('(') + value + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + low
               + QStringLiteral(" AND ") + high + QLatin1Char(')');
    }

    Q_NEVER_INLINE QString like(const Expr &e)
    {
        // SQLite's LIKE knows no [...] classes; a pattern written with one
        // is matched by SQL Server's rules. Other patterns keep SQLite's
        // LIKE (the same matches), which an index serves for a prefix.
        const Expr &pattern = *e.args[1];
        if (pattern.kind == ExprKind::String && pattern.text.contains(QLatin1Char('['))) {
            QStringList args{expr(*e.args[0]), expr(pattern)};
            if (e.args.size() > 2)
                args << expr(*e.args[2]);
            const QString match = call("ms_like", args);
            return e.negated ? QStringLiteral("(NOT ") + match + QLatin1Char(')') : match;
        }
        QString out = QLatin1Char('(') + expr(*e.args[0]) + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
                      + expr(*e.args[1]);
        if (e.args.size() > 2)
            out += QStringLiteral(" ESCAPE ") + expr(*e.args[2]);
        return out + QLatin1Char(')');
    }

    Q_NEVER_INLINE QString isNull(const Expr &e)
    {
        return QLatin1Char('(') + expr(*e.args[0]) + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
    }

    QString function(const Expr &e)
    {
        const QString lower = e.text.toLower();
        QStringList args;
        for (const auto &a : e.args)
            args << expr(*a);
        if (lower == QLatin1String("year") || lower == QLatin1String("month") || lower == QLatin1String("day")) {
            if (args.size() != 1)
                throw EmitError{QStringLiteral("The %1 function requires 1 argument(s).").arg(lower)};
            return call("ms_datepart", {literal(lower), args.front()});
        }
        const auto it = functionMap().constFind(lower);
        if (it == functionMap().constEnd())
            throw EmitError{QStringLiteral("不支持的函数：%1").arg(e.text.left(64))};
        const FunctionMap &f = it.value();
        const int n = int(args.size());
        if (n < f.minArgs || (f.maxArgs >= 0 && n > f.maxArgs)) {
            const QString count = f.minArgs == f.maxArgs ? QString::number(f.minArgs)
                                  : f.maxArgs < 0        ? QStringLiteral("at least %1").arg(f.minArgs)
                                                         : QStringLiteral("%1 to %2").arg(f.minArgs).arg(f.maxArgs);
            throw EmitError{QStringLiteral("The %1 function requires %2 argument(s).").arg(lower, count)};
        }
        if (e.args.size() == 1 && e.args.front()->kind == ExprKind::Star && lower != QLatin1String("count"))
            throw EmitError{QStringLiteral("'*' is allowed only in COUNT.")};
        if (e.distinct) {
            if (!aggregates().contains(lower))
                throw EmitError{QStringLiteral("DISTINCT is allowed only in an aggregate, not in %1.").arg(e.text)};
            return QString::fromLatin1(f.target) + QStringLiteral("(DISTINCT ") + args.join(QStringLiteral(", "))
                   + QLatin1Char(')');
        }
        return call(f.target, args);
    }
};

} // namespace

bool emitStatement(const Statement &statement, QString *sqlite, QString *error, QStringList *bound)
{
    // A long IN list stays as it was written: one shape per list anyway.
    constexpr qsizetype kMostBound = 200;
    try {
        if (bound) {
            bound->clear();
            *sqlite = Emitter(bound).statement(statement);
            if (bound->size() <= kMostBound)
                return true;
            bound->clear();
        }
        *sqlite = Emitter(nullptr).statement(statement);
    } catch (const EmitError &e) {
        if (error)
            *error = e.message;
        return false;
    }
    return true;
}

} // namespace mssql
