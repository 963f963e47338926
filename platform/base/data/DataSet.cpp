/*
 * Holds a table in memory with a cursor, one editable row at a time, sorting and filtering. Rows
 * live in m_rows; m_view lists the storage numbers of the visible ones in display order, and m_cur
 * is a position in m_view, not in m_rows. Rows that arrive undecoded in m_wire are decoded by
 * stored() when first needed. An edit runs from edit, insert or append through setValue to post or
 * cancel, and navigation posts an open one first. Filter text is parsed once into a tree, which is
 * then evaluated row by row.
 */
#include "platform/base/data/DataSet.h"

#include "platform/base/wire/PacketFrame.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char *const kNotEditing = "Dataset not in edit or insert mode";

// Boolean is left out, so compareValues() has to test for it separately.
bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Float || t == FieldType::Currency;
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// Text order of the grids: Chinese collation (pinyin for ideographs),
// letter case ignored. One collator per thread, as QCollator is not
// meant to be shared between threads.
int compareText(const QString &a, const QString &b)
{
    thread_local QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    const int r = collator.compare(a, b);
    if (r != 0)
        return r;
    // A tie in the collation is settled by a plain comparison. Texts that differ only in letter
    // case still give 0, and the stable sort then leaves them in storage order.
    return a.compare(b, Qt::CaseInsensitive);
}

// Order of two non-NULL canonical values of one field type.
int compareTyped(FieldType type, const QVariant &a, const QVariant &b)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const int x = a.toInt(), y = b.toInt();
        // Compared rather than subtracted, since x - y can overflow when the signs differ.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean:
        // False sorts before true: 0 - 1 = -1.
        return int(a.toBool()) - int(b.toBool());
    case FieldType::Blob: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case FieldType::String:
    case FieldType::Memo:
        return compareText(a.toString(), b.toString());
    }
    return 0;
}

// Reads the point notation first and the system locale's second, so "1.5" means the same on each
// machine and "1,5" is accepted where the comma is the decimal sign. The order matters: where the
// point groups thousands, "1.234" is still read as 1.234, not 1234. On failure *out is left alone.
bool parseNumber(const QString &text, double *out)
{
    bool ok = false;
    const QString t = text.trimmed();
    double d = t.toDouble(&ok);
    if (!ok) {
        // Numbers typed with the locale's separator are accepted too.
        d = QLocale::system().toDouble(t, &ok);
    }
    if (ok && out)
        *out = d;
    return ok;
}

// Fifteen significant digits hide binary rounding noise: the sum 0.1 + 0.2 is shown as 0.3, not
// 0.30000000000000004.
QString generalNumber(double d)
{
    return QString::number(d, 'g', 15);
}

} // namespace

// ---------------------------------------------------------------------------
// Filter language

namespace datasetfilter {

enum class Kind { Or, And, Not, Compare, Like, IsNull, Field, Literal };

// One node of a parsed filter. Or, And, Compare and Like have both children, Not and IsNull have
// only a, Field and Literal have none, so code that walks the tree must test b before following
// it.
struct Node {
    Kind kind = Kind::Literal;
    QString op;          // Compare: = <> < > <= >=
    QString name;        // Field
    QVariant literal;    // Literal: QString, double or bool
    bool negate = false; // Like, IsNull
    std::unique_ptr<Node> a, b;
    // A literal LIKE pattern compiled once per letter-case mode.
    mutable QRegularExpression reCase, reNoCase;
    mutable bool reCaseReady = false, reNoCaseReady = false;
};

// A default Token has type End, which advance() relies on to report the end of the text.
struct Token {
    enum Type { End, Name, Text, Number, Op, LParen, RParen } type = End;
    QString text;
};

// A recursive descent parser with one token of look-ahead. Each parse method expects tok to be the
// first token of its construct and leaves tok on the first token behind it. The methods call each
// other from the loosest binding to the tightest: parseOr, parseAnd, parseNot, parseComparison,
// parseOperand.
class Parser
{
public:
    explicit Parser(const QString &src) : s(src) {}

    std::unique_ptr<Node> parse()
    {
        advance();
        auto n = parseOr();
        // parseOr() stops at the first token it cannot use. Without this test the rest of the text
        // would be dropped silently, as in "a = 1 b = 2".
        if (tok.type != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(tok.text));
        return n;
    }

private:
    [[noreturn]] void fail(const QString &why)
    {
        throw DataSetError(QStringLiteral("Invalid filter expression \"%1\": %2").arg(s, why));
    }

    // Replaces tok with the next token and leaves pos just behind it. At the end of the text tok
    // stays the default End token, however often this is called.
    void advance()
    {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
        tok = Token();
        if (pos >= s.size())
            return;
        const QChar c = s[pos];
        if (c == u'\'') {
            QString out;
            ++pos;
            for (;;) {
                if (pos >= s.size())
                    fail(QStringLiteral("unterminated text"));
                // Inside text a doubled quote stands for one quote: 'it''s' gives it's. A quote
                // that is not doubled ends the text.
                if (s[pos] == u'\'') {
                    if (pos + 1 < s.size() && s[pos + 1] == u'\'') {
                        out += u'\'';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                out += s[pos++];
            }
            tok = {Token::Text, out};
            return;
        }
        // Brackets allow names with spaces or signs that would end a plain name. The name runs to
        // the first closing bracket, which itself cannot be escaped.
        if (c == u'[') {
            const int end = s.indexOf(u']', pos + 1);
            if (end < 0)
                fail(QStringLiteral("unterminated field name"));
            tok = {Token::Name, s.mid(pos + 1, end - pos - 1)};
            pos = end + 1;
            return;
        }
        if (c == u'(') { ++pos; tok = {Token::LParen, QStringLiteral("(")}; return; }
        if (c == u')') { ++pos; tok = {Token::RParen, QStringLiteral(")")}; return; }
        if (c == u'=' ) { ++pos; tok = {Token::Op, QStringLiteral("=")}; return; }
        if (c == u'<' || c == u'>' || c == u'!') {
            QString op(c);
            ++pos;
            // Takes a second character for <=, >=, != and <>. The spelling != is then stored as
            // <>, so that evalBool() needs to know one form of "not equal".
            if (pos < s.size() && (s[pos] == u'=' || (c == u'<' && s[pos] == u'>'))) {
                op += s[pos];
                ++pos;
            }
            if (op == QLatin1String("!"))
                fail(QStringLiteral("unexpected '!'"));
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            tok = {Token::Op, op};
            return;
        }
        // A minus sign is taken as part of a number when a digit or point follows; there is no
        // arithmetic in the language. Digits and points are gathered unchecked, so 1.2.3 becomes
        // one token, which parseOperand() then refuses as a bad number.
        if (c.isDigit() || ((c == u'-' || c == u'.') && pos + 1 < s.size() && (s[pos + 1].isDigit() || s[pos + 1] == u'.'))) {
            const int start = pos++;
            while (pos < s.size() && (s[pos].isDigit() || s[pos] == u'.'))
                ++pos;
            tok = {Token::Number, s.mid(start, pos - start)};
            return;
        }
        if (c.isLetter() || c == u'_') {
            const int start = pos++;
            while (pos < s.size() && (s[pos].isLetterOrNumber() || s[pos] == u'_'))
                ++pos;
            tok = {Token::Name, s.mid(start, pos - start)};
            return;
        }
        fail(QStringLiteral("unexpected '%1'").arg(c));
    }

    // Keywords are plain names to advance() and are recognised here, in any letter case, at the
    // places where the grammar allows them.
    bool isKeyword(const char *kw) const
    {
        return tok.type == Token::Name && tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<Node> binary(Kind k, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // Builds a left-leaning chain of ORs. Since each side is a whole parseAnd(), AND binds
    // tighter: "a = 1 or b = 2 and c = 3" becomes Or(a = 1, And(b = 2, c = 3)).
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isKeyword("or")) {
            advance();
            left = binary(Kind::Or, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isKeyword("and")) {
            advance();
            left = binary(Kind::And, std::move(left), parseNot());
        }
        return left;
    }

    // NOT covers the whole comparison behind it but no AND: "not a = 1 and b = 2" reads as (not (a
    // = 1)) and (b = 2). Calling itself allows repeated NOTs.
    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword("not")) {
            advance();
            return binary(Kind::Not, parseNot(), nullptr);
        }
        return parseComparison();
    }

    // Reads one operand and at most one comparison, LIKE or IS test behind it. Comparisons do not
    // chain: in "a = b = c" the second = is left over and parse() reports it. An operand without
    // any test is returned as it is and later judged by truthy().
    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseOperand();
        if (tok.type == Token::Op) {
            const QString op = tok.text;
            advance();
            auto n = binary(Kind::Compare, std::move(left), parseOperand());
            n->op = op;
            return n;
        }
        bool negate = false;
        // A NOT behind an operand can only open NOT LIKE; the prefix form has already been taken
        // by parseNot().
        if (isKeyword("not")) {
            advance();
            if (!isKeyword("like"))
                fail(QStringLiteral("LIKE expected after NOT"));
            negate = true;
        }
        if (isKeyword("like")) {
            advance();
            auto n = binary(Kind::Like, std::move(left), parseOperand());
            n->negate = negate;
            return n;
        }
        if (isKeyword("is")) {
            advance();
            bool neg = false;
            if (isKeyword("not")) {
                neg = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("NULL expected after IS"));
            advance();
            auto n = binary(Kind::IsNull, std::move(left), nullptr);
            n->negate = neg;
            return n;
        }
        return left;
    }

    // Reads a literal, a field name or a bracketed expression. A bracket starts again at
    // parseOr(), so a whole condition can stand where a value is expected, as in "(a = 1) = true";
    // evalValue() then turns it into a bool.
    std::unique_ptr<Node> parseOperand()
    {
        auto n = std::make_unique<Node>();
        switch (tok.type) {
        case Token::LParen: {
            advance();
            auto inner = parseOr();
            if (tok.type != Token::RParen)
                fail(QStringLiteral("')' expected"));
            advance();
            return inner;
        }
        case Token::Text:
            n->kind = Kind::Literal;
            n->literal = tok.text;
            break;
        case Token::Number: {
            bool ok = false;
            const double d = tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(tok.text));
            n->kind = Kind::Literal;
            n->literal = d;
            break;
        }
        case Token::Name:
            if (isKeyword("true") || isKeyword("false")) {
                n->kind = Kind::Literal;
                n->literal = isKeyword("true");
            } else if (isKeyword("null")) {
                n->kind = Kind::Literal;
                // NULL is kept as an invalid variant. compareValues() cannot order it, so "x =
                // null" and "x <> null" are both false for any x; IS NULL is the test to use.
                n->literal = QVariant();
            } else if (isKeyword("and") || isKeyword("or") || isKeyword("not") || isKeyword("like") || isKeyword("is")) {
                fail(QStringLiteral("operand expected before '%1'").arg(tok.text));
            } else {
                n->kind = Kind::Field;
                n->name = tok.text;
            }
            break;
        default:
            fail(tok.type == Token::End ? QStringLiteral("unexpected end") : QStringLiteral("unexpected '%1'").arg(tok.text));
        }
        advance();
        return n;
    }

    QString s;
    int pos = 0;
    Token tok;
};

// What one evaluation needs. It holds references, so it must not outlive the field list and the
// row; rowVisible() builds a new one for each row.
struct Context {
    const QVector<FieldDef> &fields;
    const PacketRow &row;
    bool caseSensitive;
};

// A value with the type it came from: a field's type, or none for literals.
struct Value {
    QVariant v;
    bool fromField = false;
    FieldType type = FieldType::String;
};

Value evalValue(const Node &n, const Context &c);
bool evalBool(const Node &n, const Context &c);

// Bool counts as a number so that it can be compared as 1 or 0.
bool isNumberVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Gives numbers and bools directly and parses anything else as text. False means that no number
// came out, and *out is then not to be used.
bool toNumber(const Value &x, double *out)
{
    if (isNumberVariant(x.v)) {
        *out = x.v.toDouble();
        return true;
    }
    return parseNumber(x.v.toString(), out);
}

// -2 when the values cannot be ordered (NULL, or text against a number that
// does not parse).
int compareValues(const Value &x, const Value &y, bool caseSensitive)
{
    if (!x.v.isValid() || !y.v.isValid())
        return -2;
    // One numeric or Boolean side is enough to compare as numbers. A text field holding "10" is
    // thus greater than the literal 9, while against the literal '9' it is compared as text and
    // comes first.
    const bool numeric = (x.fromField && isNumericType(x.type)) || (y.fromField && isNumericType(y.type))
        || (!x.fromField && isNumberVariant(x.v)) || (!y.fromField && isNumberVariant(y.v))
        || (x.fromField && x.type == FieldType::Boolean) || (y.fromField && y.type == FieldType::Boolean);
    const bool bothText = x.v.typeId() == QMetaType::QString && y.v.typeId() == QMetaType::QString;
    if (numeric && !bothText) {
        double a = 0, b = 0;
        // Text against a Boolean goes through the Boolean form, because a word would not parse as
        // a number. The other side is judged by its field type, or by the variant itself when it
        // is a literal.
        if (x.v.typeId() == QMetaType::QString && (y.fromField ? y.type == FieldType::Boolean : y.v.typeId() == QMetaType::Bool)) {
            // 'True' / 'False' against a Boolean
            const QVariant bx = normaliseFieldValue(FieldType::Boolean, x.v);
            a = bx.toBool() ? 1 : 0;
        } else if (!toNumber(x, &a)) {
            // Text that is no number has no order against one, so the row fails the comparison
            // instead of being treated as 0.
            return -2;
        }
        if (y.v.typeId() == QMetaType::QString && (x.fromField ? x.type == FieldType::Boolean : x.v.typeId() == QMetaType::Bool)) {
            const QVariant by = normaliseFieldValue(FieldType::Boolean, y.v);
            b = by.toBool() ? 1 : 0;
        } else if (!toNumber(y, &b)) {
            return -2;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Filters compare text by character code, not by the collation that sortView() uses, so a
    // range such as "name < 'm'" need not match the sorted order.
    const int r = x.v.toString().compare(y.v.toString(), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Turns a LIKE pattern into a regular expression that has to match the whole text: 'a%_' becomes
// \A(?:a.*.)\z. Both % and * stand for any run of characters, _ for one character.
QRegularExpression likePattern(const QString &pattern, bool caseSensitive)
{
    QString rx = QStringLiteral("\\A(?:");
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern[i];
        // A backslash takes the next character literally, which is what filterLikeContains()
        // relies on. A backslash at the very end has nothing to escape and stands for itself.
        if (ch == u'\\' && i + 1 < pattern.size()) {
            rx += QRegularExpression::escape(QString(pattern[++i]));
        } else if (ch == u'%' || ch == u'*') {
            rx += QStringLiteral(".*");
        } else if (ch == u'_') {
            rx += u'.';
        } else {
            rx += QRegularExpression::escape(QString(ch));
        }
    }
    rx += QStringLiteral(")\\z");
    // The dot must match line breaks too, or % would stop at the first line end of a memo.
    QRegularExpression::PatternOptions opts = QRegularExpression::DotMatchesEverythingOption;
    if (!caseSensitive)
        opts |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(rx, opts);
}

Value evalValue(const Node &n, const Context &c)
{
    Value out;
    switch (n.kind) {
    case Kind::Field: {
        // The name is looked up for each row. A field that the dataset lacks gives NULL, which can
        // happen when the filter was set before the fields were known or when a later packet has
        // other fields.
        const int idx = fieldIndexIn(c.fields, n.name);
        if (idx >= 0) {
            out.v = idx < c.row.size() ? c.row[idx] : QVariant();
            out.fromField = true;
            out.type = c.fields[idx].type;
        }
        return out;
    }
    case Kind::Literal:
        out.v = n.literal;
        return out;
    // A condition used as a value, for example in brackets, gives its bool.
    default:
        out.v = evalBool(n, c);
        return out;
    }
}

// Decides a value that stands alone as a condition. NULL is false, text is read as a Boolean word,
// and a number is true when it is not zero.
bool truthy(const Value &x)
{
    if (!x.v.isValid())
        return false;
    if (x.v.typeId() == QMetaType::QString)
        return normaliseFieldValue(FieldType::Boolean, x.v).toBool();
    return x.v.toBool();
}

// Logic here has two values, not three. A comparison with NULL is plainly false, so for a row
// where a is NULL "a <> 1" is false but "not (a = 1)" is true. Or and And stop at the first side
// that decides.
bool evalBool(const Node &n, const Context &c)
{
    switch (n.kind) {
    case Kind::Or:
        return evalBool(*n.a, c) || evalBool(*n.b, c);
    case Kind::And:
        return evalBool(*n.a, c) && evalBool(*n.b, c);
    case Kind::Not:
        return !evalBool(*n.a, c);
    case Kind::Compare: {
        const int r = compareValues(evalValue(*n.a, c), evalValue(*n.b, c), c.caseSensitive);
        // The code -2 must be caught before the operators are tried, since it would otherwise pass
        // as "less than" and "not equal".
        if (r == -2)
            return false;
        if (n.op == QLatin1String("="))
            return r == 0;
        if (n.op == QLatin1String("<>"))
            return r != 0;
        if (n.op == QLatin1String("<"))
            return r < 0;
        if (n.op == QLatin1String(">"))
            return r > 0;
        if (n.op == QLatin1String("<="))
            return r <= 0;
        if (n.op == QLatin1String(">="))
            return r >= 0;
        return false;
    }
    case Kind::Like: {
        const Value x = evalValue(*n.a, c);
        const Value p = evalValue(*n.b, c);
        // NULL on either side fails both LIKE and NOT LIKE, as the return comes before negate is
        // applied.
        if (!x.v.isValid() || !p.v.isValid())
            return false;
        QString text = x.v.toString();
        // Floating values are matched in the same 15-digit form that asString() gives, so that a
        // pattern typed from what is displayed fits.
        if (x.fromField && (x.type == FieldType::Float || x.type == FieldType::Currency))
            text = generalNumber(x.v.toDouble());
        bool match;
        // A literal pattern is the same for each row, so it is compiled at first use and kept in
        // the node, in one slot for each letter-case mode. A pattern taken from a field can change
        // with the row and is compiled each time.
        if (n.b->kind == Kind::Literal) {
            QRegularExpression &re = c.caseSensitive ? n.reCase : n.reNoCase;
            bool &ready = c.caseSensitive ? n.reCaseReady : n.reNoCaseReady;
            if (!ready) {
                re = likePattern(p.v.toString(), c.caseSensitive);
                ready = true;
            }
            match = re.match(text).hasMatch();
        } else {
            match = likePattern(p.v.toString(), c.caseSensitive).match(text).hasMatch();
        }
        return match != n.negate;
    }
    case Kind::IsNull:
        return (!evalValue(*n.a, c).v.isValid()) != n.negate;
    case Kind::Field:
    case Kind::Literal:
        return truthy(evalValue(n, c));
    }
    return false;
}

// Gathers the field names of a tree, repeats included, so that setFilter() can check them before
// any row is evaluated.
void collectFields(const Node &n, QStringList *out)
{
    if (n.kind == Kind::Field)
        out->append(n.name);
    if (n.a)
        collectFields(*n.a, out);
    if (n.b)
        collectFields(*n.b, out);
}

} // namespace datasetfilter

// ---------------------------------------------------------------------------

DataSetError::DataSetError(const QString &message) : std::runtime_error(message.toStdString()) {}

// Reads the row handed to the filter predicate, not the one at the cursor. An unknown field
// throws; a row shorter than the field list gives NULL.
QVariant DataSetRecord::value(const QString &field) const
{
    const int i = m_ds.requireField(field);
    return i < m_row.size() ? m_row[i] : QVariant();
}

QString DataSetRecord::asString(const QString &field) const
{
    const QVariant v = value(field);
    // value() has already thrown for an unknown field, so the index cannot be -1 here.
    const FieldType t = m_ds.m_fields[m_ds.fieldIndex(field)].type;
    if (!v.isValid())
        return QString();
    if (t == FieldType::Float || t == FieldType::Currency)
        return generalNumber(v.toDouble());
    return v.toString();
}

double DataSetRecord::asFloat(const QString &field) const
{
    const QVariant v = value(field);
    return v.isValid() ? v.toDouble() : 0.0;
}

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet() = default;

void DataSet::letRowsGo()
{
    // A long list decoded cell by cell holds millions of small blocks:
    // freeing them took longer than fetching the rows that replace them,
    // and the operator waited for it. Many rows are freed on a pool thread
    // instead (what they hold is shared by counts that any thread may drop).
    constexpr qsizetype kFreeApart = 4096;
    if (m_rows.size() < kFreeApart) {
        m_rows.clear();
        m_wire.reset();
        return;
    }
    QThreadPool::globalInstance()->start([rows = std::move(m_rows), wire = std::move(m_wire)]() mutable {
        rows = QVector<PacketRow>();
        wire.reset();
    });
    // Nothing may rely on what a move leaves behind, so both members are emptied explicitly before
    // the dataset is used again.
    m_rows = QVector<PacketRow>();
    m_wire.reset();
}

// --- structure -------------------------------------------------------------

void DataSet::createDataSet(const QVector<FieldDef> &fields)
{
    // Listeners are told before the first member changes, and endReset() comes when rows, view,
    // cursor and state agree again. An open edit is dropped, not posted. The view needs no
    // computing as there are no rows.
    beginReset();
    m_fields = fields;
    letRowsGo();
    m_view.clear();
    m_pending = -1;
    m_saved.clear();
    pruneIndexes();
    m_cur = -1;
    m_eof = m_bof = true;
    setState(State::Browse);
    endReset();
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

void DataSet::createDataSet()
{
    // Empties the dataset and opens it with the fields it already has; the copy keeps the argument
    // apart from m_fields, which the called method assigns.
    createDataSet(QVector<FieldDef>(m_fields));
}

// Drops rows, view and any open edit but keeps the field list, the indexes and the filter, so
// createDataSet() without arguments can open the same structure again.
void DataSet::close()
{
    if (m_state == State::Inactive)
        return;
    beginReset();
    letRowsGo();
    m_view.clear();
    m_pending = -1;
    m_saved.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    setState(State::Inactive);
    endReset();
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

namespace {
// True when a value already has the form normaliseFieldValue would give it,
// so that large packets from the codec load without a copy per cell.
bool isCanonical(FieldType type, const QVariant &v)
{
    // NULL has one form, the invalid variant, whatever the field type.
    if (!v.isValid())
        return true;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return v.typeId() == QMetaType::QString;
    case FieldType::Integer:
    case FieldType::AutoInc: return v.typeId() == QMetaType::Int;
    case FieldType::Float: return v.typeId() == QMetaType::Double;
    case FieldType::Currency: return false; // rounding to four decimals decides
    case FieldType::Boolean: return v.typeId() == QMetaType::Bool;
    case FieldType::Blob: return v.typeId() == QMetaType::QByteArray;
    }
    return false;
}
} // namespace

void DataSet::loadPacket(const Packet &packet)
{
    loadPacket(Packet(packet));
}

// Takes over the packet's contents. Decoded rows are brought to the width of the field list and to
// canonical form at once. With a wire buffer m_rows is filled with empty rows as placeholders, and
// stored() decodes each when it is asked for. An edit that is still open is lost.
void DataSet::loadPacket(Packet &&packet)
{
    beginReset();
    m_fields = std::move(packet.fields);
    letRowsGo();
    // This has to follow letRowsGo(), which resets m_wire together with the old rows.
    m_wire = std::move(packet.wire);
    if (m_wire)
        m_rows = QVector<PacketRow>(m_wire->rowCount());
    else
        m_rows = std::move(packet.rows);
    const int width = m_fields.size();
    for (PacketRow &row : m_rows) {
        if (m_wire)
            break; // each row is brought into form when it is decoded
        if (row.size() != width)
            row.resize(width);
        for (int i = 0; i < width; ++i)
            if (!isCanonical(m_fields[i].type, row[i]))
                row[i] = normaliseFieldValue(m_fields[i].type, row[i]);
    }
    // The pending number belongs to the old rows and must go before computeView(), which would let
    // that row past the filter. Indexes are pruned first as well, so that the view is not sorted
    // by fields that are gone.
    m_pending = -1;
    m_saved.clear();
    pruneIndexes();
    setState(State::Browse);
    m_view = computeView();
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    endReset();
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

// Gives the row with storage number s, decoding it on first use and keeping the result in m_rows.
// The reference points into m_rows, so it must not be held across an insert or removal of rows.
const PacketRow &DataSet::stored(int s) const
{
    PacketRow &row = m_rows[s];
    // An empty row means "not decoded yet". Rows appended after loading have numbers beyond the
    // wire's count and must not be looked up there.
    if (m_wire && row.isEmpty() && s < m_wire->rowCount()) {
        row = m_wire->row(s);
        for (int i = 0; i < row.size(); ++i)
            if (!isCanonical(m_fields[i].type, row[i]))
                row[i] = normaliseFieldValue(m_fields[i].type, row[i]);
    }
    return row;
}

// Decodes what is left and drops the wire buffer. This must run before rows are inserted into or
// removed from the middle of m_rows, because wire rows are found by storage number: after a shift
// row 5 would be decoded from the data of another row.
void DataSet::decodeAll()
{
    if (!m_wire)
        return;
    for (int s = 0; s < m_rows.size(); ++s)
        stored(s);
    m_wire.reset();
}

// Copies the rows in storage order, with hidden ones included, and gives only posted data: a row
// being inserted is left out, and a row being edited is given with its values from before the
// edit.
Packet DataSet::toPacket() const
{
    Packet p;
    p.fields = m_fields;
    p.rows.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i == m_pending && m_state == State::Insert)
            continue;
        if (i == m_pending && m_state == State::Edit)
            p.rows.append(m_saved);
        else
            p.rows.append(stored(i));
    }
    return p;
}

void DataSet::cloneFrom(const DataSet &other)
{
    loadPacket(other.toPacket());
}

void DataSet::emptyDataSet()
{
    requireActive();
    beginReset();
    letRowsGo();
    m_view.clear();
    m_pending = -1;
    m_saved.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    setState(State::Browse);
    endReset();
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const FieldDef &f : m_fields)
        out << f.name;
    return out;
}

// Blanks around the name are ignored, so lists such as "a; b" work once they are split. Returns -1
// for an unknown name; requireField() throws instead.
int DataSet::fieldIndex(const QString &name) const
{
    return fieldIndexIn(m_fields, QStringView(name).trimmed());
}

const FieldDef *DataSet::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &m_fields[i];
}

int DataSet::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

void DataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::requireEditing() const
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataSetError(QString::fromLatin1(kNotEditing));
}

// Posts an open edit before the cursor moves or the view is rebuilt. Posting may itself re-sort or
// filter the rows, so positions taken earlier can be out of date afterwards.
void DataSet::checkBrowse()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

// --- navigation ------------------------------------------------------------

void DataSet::setCurrent(int row)
{
    // Staying on the same row sends no signal. Methods that put another row at the same position
    // therefore emit currentChanged themselves.
    if (row == m_cur)
        return;
    m_cur = row;
    if (notifying())
        emit currentChanged(m_cur);
}

void DataSet::first()
{
    checkBrowse();
    // For an empty view the cursor is -1, and both end flags are set.
    setCurrent(m_view.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void DataSet::last()
{
    checkBrowse();
    setCurrent(m_view.size() - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

// On the last row the cursor stays where it is and only m_eof is set, so a loop "while not eof:
// read, next" sees that row once and then stops. With two rows, the first call moves from 0 to 1
// and the second sets m_eof.
void DataSet::next()
{
    checkBrowse();
    if (m_cur + 1 < m_view.size()) {
        setCurrent(m_cur + 1);
        m_eof = m_bof = false;
    } else {
        m_eof = true;
    }
}

// The mirror of next(): on the first row the cursor stays and m_bof is set.
void DataSet::prior()
{
    checkBrowse();
    if (m_cur > 0) {
        setCurrent(m_cur - 1);
        m_eof = m_bof = false;
    } else {
        m_bof = true;
    }
}

bool DataSet::moveTo(int row)
{
    if (row < 0 || row >= m_view.size())
        return false;
    // Moving to the row that is already current does not post, so an edit in progress there goes
    // on.
    if (row != m_cur)
        checkBrowse();
    // Posting may have re-sorted or filtered the rows.
    if (row >= m_view.size())
        return false;
    setCurrent(row);
    m_eof = m_bof = false;
    return true;
}

// Searches the visible rows from the top and moves to the first that matches in all the fields.
// When nothing matches the cursor is not moved by the search, though an open edit has been posted.
bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != values.size())
        throw DataSetError(QStringLiteral("Locate needs one value for each of the fields '%1'").arg(fieldNames));
    QVector<int> idx;
    QVector<QVariant> keys;
    // The keys are converted before checkBrowse(), so an unknown field or an unusable value throws
    // while an open edit is still untouched. Text fields take the key as text; for the others it
    // gets the same conversion as a value being stored.
    for (int k = 0; k < names.size(); ++k) {
        const int f = requireField(names[k]);
        idx << f;
        const QVariant &raw = values[k];
        if (isTextType(m_fields[f].type) || !raw.isValid())
            keys << (raw.isValid() ? QVariant(raw.toString()) : QVariant());
        else
            keys << convertForField(f, raw);
    }
    checkBrowse();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = 0; r < m_view.size(); ++r) {
        const PacketRow &row = stored(m_view[r]);
        bool ok = true;
        for (int k = 0; ok && k < idx.size(); ++k) {
            const QVariant &have = row[idx[k]];
            const QVariant &want = keys[k];
            // NULL matches only NULL. Since a blank text key for a numeric field is converted to
            // NULL, it finds the rows without a number.
            if (!want.isValid() || !have.isValid()) {
                ok = !want.isValid() && !have.isValid();
            } else if (isTextType(m_fields[idx[k]].type)) {
                const QString h = have.toString(), w = want.toString();
                // A partial key applies to text fields alone: "ab" finds "abc", while for a number
                // 1 does not find 10.
                ok = options.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                ok = compareTyped(m_fields[idx[k]].type, have, want) == 0;
            }
        }
        if (ok) {
            setCurrent(r);
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

bool DataSet::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    return locate(fieldName, QVariantList{value}, options);
}

// --- values ------------------------------------------------------------------

const PacketRow *DataSet::currentRowData() const
{
    if (m_cur < 0 || m_cur >= m_view.size())
        return nullptr;
    return &stored(m_view[m_cur]);
}

// Without a current row the value is NULL; a field index out of range is an error of the caller
// and throws.
QVariant DataSet::value(int field) const
{
    if (field < 0 || field >= m_fields.size())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
    const PacketRow *row = currentRowData();
    return row && field < row->size() ? row->at(field) : QVariant();
}

QVariant DataSet::value(const QString &field) const
{
    return value(requireField(field));
}

// Takes a position in the view. In contrast to value(), numbers out of range give NULL instead of
// throwing.
QVariant DataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    const PacketRow &r = stored(m_view[row]);
    return field < r.size() ? r[field] : QVariant();
}

QString DataSet::asString(const QString &field) const
{
    const int f = requireField(field);
    const QVariant v = value(f);
    if (!v.isValid())
        return QString();
    switch (m_fields[f].type) {
    case FieldType::Float:
    case FieldType::Currency:
        return generalNumber(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

int DataSet::asInteger(const QString &field) const
{
    const int f = requireField(field);
    const QVariant v = value(f);
    if (!v.isValid())
        return 0;
    switch (m_fields[f].type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toInt();
    case FieldType::Float:
    case FieldType::Currency:
        // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
        // -3.
        return int(std::llround(v.toDouble()));
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default: {
        // Blank text counts as 0, like NULL, but other text that is no whole number throws, "2.5"
        // included.
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const int i = t.toInt(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        return i;
    }
    }
}

// NULL and blank text give 0, text that is no number throws. Since NULL cannot be told from 0
// here, callers that care must look at value().
double DataSet::asFloat(const QString &field) const
{
    const int f = requireField(field);
    const QVariant v = value(f);
    if (!v.isValid())
        return 0.0;
    if (isTextType(m_fields[f].type)) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0.0;
        double d = 0;
        if (!parseNumber(t, &d))
            throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return d;
    }
    if (m_fields[f].type == FieldType::Boolean)
        return v.toBool() ? 1.0 : 0.0;
    return v.toDouble();
}

double DataSet::asCurrency(const QString &field) const
{
    // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::round(asFloat(field) * 10000.0) / 10000.0;
}

bool DataSet::asBoolean(const QString &field) const
{
    const int f = requireField(field);
    const QVariant v = value(f);
    if (!v.isValid())
        return false;
    if (isTextType(m_fields[f].type))
        return normaliseFieldValue(FieldType::Boolean, v).toBool();
    if (isNumericType(m_fields[f].type))
        return v.toDouble() != 0.0;
    return v.toBool();
}

// Brings a value into the form in which the field stores it. Blank text for a numeric field
// becomes NULL, not 0. setValue() and locate() share this, so that search keys and stored values
// are comparable.
QVariant DataSet::convertForField(int field, const QVariant &v) const
{
    const FieldType t = m_fields[field].type;
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (isNumericType(t) && v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        double d = 0;
        if (t == FieldType::Integer || t == FieldType::AutoInc) {
            bool ok = false;
            // Text for a whole-number field must be a whole number, so "3.7" throws, whereas the
            // double 3.7 is rounded to 4 further down.
            const int i = text.toInt(&ok);
            if (!ok)
                throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            return i;
        }
        if (!parseNumber(text, &d))
            throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return normaliseFieldValue(t, d);
    }
    if ((t == FieldType::Integer || t == FieldType::AutoInc) && v.typeId() == QMetaType::Double)
        return int(std::llround(v.toDouble()));
    return normaliseFieldValue(t, v);
}

void DataSet::setValue(int field, const QVariant &v)
{
    requireEditing();
    if (field < 0 || field >= m_fields.size())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
    const QVariant canonical = convertForField(field, v);
    // m_pending is valid whenever requireEditing() passes. The row can be written directly,
    // because edit() has decoded it through stored() and a new row is created at full width.
    PacketRow &row = m_rows[m_pending];
    // Setting the same value again sends no signal. Validity is compared as well, so that NULL and
    // a value are not taken for the same.
    if (row[field] == canonical && row[field].isValid() == canonical.isValid())
        return;
    row[field] = canonical;
    changed(m_cur);
}

void DataSet::setValue(const QString &field, const QVariant &v)
{
    requireEditing();
    setValue(requireField(field), v);
}

// --- editing -----------------------------------------------------------------

void DataSet::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    if (notifying())
        emit stateChanged(s);
}

// Adds an empty row at the end of storage and view and leaves it open in Insert state. The wire
// buffer can stay, since no existing row changes its storage number.
void DataSet::append()
{
    requireActive();
    checkBrowse();
    const int storage = m_rows.size();
    const int pos = m_view.size();
    beginInsert(pos);
    m_rows.append(PacketRow(m_fields.size()));
    m_view.append(storage);
    m_pending = storage;
    m_saved.clear();
    m_cur = pos;
    m_eof = true;
    m_bof = false;
    setState(State::Insert);
    // Cursor, view and state are all set by now, so a listener that reads the dataset on
    // rowInserted finds the new row current and in Insert state.
    endInsert(pos);
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

void DataSet::insert()
{
    requireActive();
    checkBrowse();
    if (m_view.isEmpty()) {
        append();
        return;
    }
    // Rows behind the new one are about to move, so all of them must be decoded first.
    decodeAll();
    const int pos = m_cur < 0 ? 0 : m_cur;
    const int storage = m_view[pos];
    beginInsert(pos);
    m_rows.insert(storage, PacketRow(m_fields.size()));
    // Storage numbers from the insertion point on move up by one before the new row enters the
    // view. With m_view {2, 0, 1} and the cursor at 1, storage is 0: the view becomes {3, 1, 2}
    // and then {3, 0, 1, 2}.
    for (int &s : m_view)
        if (s >= storage)
            ++s;
    m_view.insert(pos, storage);
    m_pending = storage;
    m_saved.clear();
    m_cur = pos;
    m_eof = m_bof = false;
    setState(State::Insert);
    endInsert(pos);
    // The cursor often keeps its number here although the row under it is a new one, so the signal
    // is sent without comparing.
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

void DataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_cur < 0) {
        // Editing an empty dataset appends, as the grids do.
        append();
        return;
    }
    // The saved copy lets cancel() restore the row, toPacket() give the posted values, and post()
    // see whether anything changed.
    m_pending = m_view[m_cur];
    m_saved = stored(m_pending);
    setState(State::Edit);
}

// Closes an open edit: fills missing AutoInc keys, returns to Browse, and then moves or hides the
// row if the index or filter asks for it. Without an open edit it does nothing, so it can be
// called freely.
void DataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const int storage = m_pending;
    const bool inserting = m_state == State::Insert;
    if (inserting) {
        // An AutoInc field without a value gets the highest key plus one. The search covers
        // m_rows, not m_view, so that keys hidden by the filter are not given twice: with 3
        // visible and 7 hidden the new key is 8. An empty table starts at 1, and a key set by the
        // caller is kept.
        for (int f = 0; f < m_fields.size(); ++f) {
            if (m_fields[f].type != FieldType::AutoInc || stored(storage)[f].isValid())
                continue;
            // Counted in 64 bits: a column already at the top of the
            // integer range must not wrap round to a negative key.
            qint64 maxValue = 0;
            for (int r = 0; r < m_rows.size(); ++r)
                if (r != storage && stored(r)[f].isValid())
                    maxValue = std::max(maxValue, stored(r)[f].toLongLong());
            const qint64 next = maxValue + 1;
            if (next <= std::numeric_limits<int>::max())
                m_rows[storage][f] = int(next);
            else
                m_rows[storage][f] = next;
        }
    }
    // This has to be worked out before m_saved is cleared. An edit that changed nothing then ends
    // without computing the view again.
    const bool changedValues = inserting || stored(storage) != m_saved;
    // From here on the row is no longer exempt from the filter in computeView().
    m_pending = -1;
    m_saved.clear();
    setState(State::Browse);
    if (inserting)
        changed(m_cur); // AutoInc values may have been filled in
    if (!changedValues)
        return;
    // Without a filter or an index a post cannot change the order or the choice of rows.
    const bool ordered = m_filtered || activeIndex(nullptr);
    if (!ordered)
        return;
    const QVector<int> view = computeView();
    // A full reset is sent only when a row moves or disappears; otherwise rowChanged has been
    // enough.
    if (view == m_view)
        return;
    // The cursor follows the posted row to its new place, or stays near the old position if the
    // filter now hides it.
    rebuild(storage);
}

// Takes back an open edit. A new row is removed from storage and view again; a changed row gets
// its saved values back. In Browse state nothing happens.
void DataSet::cancel()
{
    if (m_state == State::Insert) {
        const int storage = m_pending;
        const int pos = m_view.indexOf(storage);
        m_pending = -1;
        setState(State::Browse);
        // Removing the row shifts those behind it, so the undecoded ones must be read first.
        decodeAll();
        beginRemove(pos);
        m_rows.remove(storage);
        m_view.remove(pos);
        // Closes the gap in the storage numbers. After storage row 1 is removed, a view of {3, 0,
        // 2} becomes {2, 0, 1}.
        for (int &s : m_view)
            if (s > storage)
                --s;
        m_cur = m_view.isEmpty() ? -1 : std::min(pos, int(m_view.size()) - 1);
        endRemove(pos);
        m_eof = m_bof = m_view.isEmpty();
        if (!controlsDisabled())
            emit currentChanged(m_cur);
    } else if (m_state == State::Edit) {
        m_rows[m_pending] = m_saved;
        m_pending = -1;
        m_saved.clear();
        setState(State::Browse);
        changed(m_cur);
    }
}

void DataSet::deleteRecord()
{
    requireActive();
    // For a row that was never posted, cancelling already removes it; going on would delete a
    // second one.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // The edit is given up rather than posted, as posting could re-sort the view and move the
    // cursor before the deletion.
    if (m_state == State::Edit)
        cancel();
    if (m_cur < 0)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int pos = m_cur;
    const int storage = m_view[pos];
    const bool wasLast = pos == m_view.size() - 1;
    decodeAll();
    beginRemove(pos);
    m_rows.remove(storage);
    m_view.remove(pos);
    for (int &s : m_view)
        if (s > storage)
            --s;
    // The row behind the deleted one takes over its position. After the last of five rows,
    // position 4, is deleted, the cursor goes to 3.
    m_cur = m_view.isEmpty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    endRemove(pos);
    // Deleting the last row leaves the cursor at the end, so that a loop
    // "while not eof: delete or next" stops.
    m_eof = m_view.isEmpty() || wasLast;
    m_bof = m_view.isEmpty();
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

// Adds and posts one row, with values in field order; fields beyond the list stay NULL. If a value
// cannot be converted, the half-filled row is removed again before the error is passed on.
void DataSet::appendRecord(const QVariantList &values)
{
    if (values.size() > m_fields.size())
        throw DataSetError(QStringLiteral("Too many values for the dataset's %1 fields").arg(m_fields.size()));
    append();
    try {
        for (int i = 0; i < values.size(); ++i)
            setValue(i, values[i]);
    } catch (...) {
        cancel();
        throw;
    }
    post();
}

// --- view: index and filter ----------------------------------------------------

bool DataSet::activeIndex(Index *out) const
{
    if (!m_indexName.isEmpty()) {
        auto it = m_indexes.constFind(m_indexName.toLower());
        if (it == m_indexes.constEnd())
            return false;
        if (out)
            *out = it.value();
        return true;
    }
    if (!m_indexFieldNames.isEmpty()) {
        if (out) {
            out->fields = m_indexFieldNames.split(u';', Qt::SkipEmptyParts);
            // An order given by field names alone is ascending throughout; descending fields need
            // a named index.
            out->desc.clear();
        }
        return true;
    }
    return false;
}

// A row must satisfy both the expression and the predicate where both are set. The predicate is
// called only for rows that the expression lets through.
bool DataSet::rowVisible(const PacketRow &row) const
{
    if (!m_filtered)
        return true;
    if (m_filterExpr) {
        const datasetfilter::Context ctx{m_fields, row, m_filterCaseSensitive};
        if (!datasetfilter::evalBool(*m_filterExpr, ctx))
            return false;
    }
    if (m_filterPredicate && !m_filterPredicate(DataSetRecord(*this, row)))
        return false;
    return true;
}

// Sorts storage numbers, not rows, so nothing in m_rows moves. The sort is stable and starts from
// storage order, so rows with equal keys stay in the order in which they were stored.
void DataSet::sortView(QVector<int> &view) const
{
    Index ix;
    if (!activeIndex(&ix))
        return;
    struct Key { int field; bool desc; FieldType type; };
    QVector<Key> keys;
    for (const QString &name : ix.fields) {
        const int f = fieldIndex(name);
        // An index may have been added before the fields were known, so a name that fits no field
        // is skipped.
        if (f < 0)
            continue;
        bool desc = false;
        for (const QString &d : ix.desc)
            if (d.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                desc = true;
        keys.append({f, desc, m_fields[f].type});
    }
    if (keys.isEmpty())
        return;
    std::stable_sort(view.begin(), view.end(), [&](int a, int b) {
        const PacketRow &ra = stored(a);
        const PacketRow &rb = stored(b);
        for (const Key &k : keys) {
            const QVariant &x = ra[k.field];
            const QVariant &y = rb[k.field];
            int c;
            // With one side NULL this gives -1 or 1, with both NULL it gives 0. The sign is turned
            // for descending fields below, which puts NULL last there.
            if (!x.isValid() || !y.isValid())
                c = int(x.isValid()) - int(y.isValid()); // NULL first
            else
                c = compareTyped(k.type, x, y);
            if (c != 0)
                return k.desc ? c > 0 : c < 0;
        }
        return false;
    });
}

// Works out the visible rows in display order without touching m_view, so that post() can compare
// the two. The pending row is let in whatever the filter says, or it would vanish while being
// edited.
QVector<int> DataSet::computeView() const
{
    QVector<int> view;
    view.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        if (i == m_pending || !m_filtered || rowVisible(stored(i)))
            view.append(i);
    sortView(view);
    return view;
}

// Replaces the view and puts the cursor back on the row with storage number keepStorage. If that
// row is no longer visible the old position is kept within bounds: position 4 in a view that now
// has four rows becomes 3. An empty view gives -1.
void DataSet::rebuild(int keepStorage)
{
    beginReset();
    const int oldCur = m_cur;
    m_view = computeView();
    int pos = keepStorage >= 0 ? m_view.indexOf(keepStorage) : -1;
    if (pos < 0)
        pos = m_view.isEmpty() ? -1 : std::clamp(oldCur, 0, int(m_view.size()) - 1);
    m_cur = pos;
    m_eof = m_bof = m_view.isEmpty();
    endReset();
    if (!controlsDisabled())
        emit currentChanged(m_cur);
}

// Drops each index that names a field the present structure lacks, and turns off the active order
// if it was one of them. It must run after m_fields is replaced and before the view is computed.
void DataSet::pruneIndexes()
{
    for (auto it = m_indexes.begin(); it != m_indexes.end();) {
        bool ok = true;
        for (const QString &f : it.value().fields)
            if (fieldIndex(f) < 0)
                ok = false;
        if (ok) {
            ++it;
        } else {
            if (m_indexName.compare(it.key(), Qt::CaseInsensitive) == 0)
                m_indexName.clear();
            m_indexSpelling.remove(it.key());
            it = m_indexes.erase(it);
        }
    }
    // One missing field cancels the whole list. The loop runs over a split copy, so the member can
    // be cleared inside it.
    for (const QString &f : m_indexFieldNames.split(u';', Qt::SkipEmptyParts))
        if (fieldIndex(f) < 0)
            m_indexFieldNames.clear();
}

void DataSet::addIndex(const QString &name, const QString &fields, const QString &descFields)
{
    const QString key = name.trimmed().toLower();
    if (key.isEmpty())
        throw DataSetError(QStringLiteral("An index needs a name"));
    Index ix;
    for (const QString &f : fields.split(u';', Qt::SkipEmptyParts)) {
        // Names are checked once the fields are known; an index may be defined on a closed dataset
        // that has none yet.
        if (active() || !m_fields.isEmpty())
            requireField(f);
        ix.fields << f.trimmed();
    }
    if (ix.fields.isEmpty())
        throw DataSetError(QStringLiteral("Index '%1' has no fields").arg(name));
    for (const QString &f : descFields.split(u';', Qt::SkipEmptyParts))
        ix.desc << f.trimmed();
    // Indexes are found by lower-case key, while the spelling given by the caller is kept beside
    // it for m_indexName. Adding a name again replaces the earlier definition.
    m_indexes.insert(key, ix);
    m_indexSpelling.insert(key, name.trimmed());
    // If the index being replaced is the active one, the rows have to be sorted anew at once.
    if (m_indexName.compare(key, Qt::CaseInsensitive) == 0 && active()) {
        checkBrowse();
        rebuild(m_cur >= 0 ? m_view[m_cur] : -1);
    }
}

void DataSet::deleteIndex(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (!m_indexes.contains(key))
        return;
    m_indexes.remove(key);
    m_indexSpelling.remove(key);
    // Clearing the active name also rebuilds the view, back in storage order.
    if (m_indexName.compare(key, Qt::CaseInsensitive) == 0)
        setIndexName(QString());
}

bool DataSet::hasIndex(const QString &name) const
{
    return m_indexes.contains(name.trimmed().toLower());
}

// Selects a named order, or storage order for an empty name. An unknown name throws before an open
// edit is posted. The cursor stays on its row while the rows move around it.
void DataSet::setIndexName(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (!key.isEmpty() && !m_indexes.contains(key))
        throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
    checkBrowse();
    const QString spelled = key.isEmpty() ? QString() : m_indexSpelling.value(key);
    if (spelled == m_indexName && m_indexFieldNames.isEmpty())
        return;
    m_indexName = spelled;
    m_indexFieldNames.clear();
    if (active())
        rebuild(m_cur >= 0 ? m_view[m_cur] : -1);
}

// Orders by a list of fields separated by semicolons, without a named index. The names are checked
// first, so an unknown one leaves the order and an open edit as they were.
void DataSet::setIndexFieldNames(const QString &fields)
{
    const QStringList list = fields.split(u';', Qt::SkipEmptyParts);
    if (!m_fields.isEmpty())
        for (const QString &f : list)
            requireField(f);
    checkBrowse();
    m_indexFieldNames = list.join(u';');
    m_indexName.clear();
    if (active())
        rebuild(m_cur >= 0 ? m_view[m_cur] : -1);
}

// Parses and checks the whole expression before anything is changed, so an invalid one throws with
// the old filter and an open edit intact. Blank text removes the expression. While filtering is
// switched off the new one is only stored, and setFiltered(true) applies it.
void DataSet::setFilter(const QString &expression)
{
    std::shared_ptr<datasetfilter::Node> expr;
    if (!expression.trimmed().isEmpty()) {
        expr = datasetfilter::Parser(expression).parse();
        if (!m_fields.isEmpty()) {
            QStringList names;
            datasetfilter::collectFields(*expr, &names);
            for (const QString &n : names)
                if (fieldIndex(n) < 0)
                    throw DataSetError(QStringLiteral("Invalid filter expression \"%1\": field '%2' not found").arg(expression, n));
        }
    }
    checkBrowse();
    m_filterText = expression;
    m_filterExpr = expr;
    if (m_filtered && active())
        rebuild(m_cur >= 0 ? m_view[m_cur] : -1);
}

void DataSet::setFilterPredicate(FilterPredicate predicate)
{
    checkBrowse();
    m_filterPredicate = std::move(predicate);
    if (m_filtered && active())
        rebuild(m_cur >= 0 ? m_view[m_cur] : -1);
}

void DataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    checkBrowse();
    m_filtered = on;
    if (active())
        rebuild(m_cur >= 0 ? m_view[m_cur] : -1);
}

// The tree needs no new parsing: the mode is passed along with each evaluation, and LIKE keeps a
// compiled pattern for either mode.
void DataSet::setFilterCaseSensitive(bool on)
{
    if (on == m_filterCaseSensitive)
        return;
    checkBrowse();
    m_filterCaseSensitive = on;
    if (m_filtered && active())
        rebuild(m_cur >= 0 ? m_view[m_cur] : -1);
}

// Makes a text literal for a filter expression, with quotes doubled as advance() expects them:
// it's becomes 'it''s'.
QString DataSet::filterQuote(const QString &text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

// Builds the quoted pattern for "contains this text". The signs that likePattern() treats
// specially get a backslash: 50% becomes '%50\%%', which finds a real percent sign behind 50.
QString DataSet::filterLikeContains(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar ch : text) {
        if (ch == u'\\' || ch == u'%' || ch == u'_' || ch == u'*')
            escaped += u'\\';
        escaped += ch;
    }
    return filterQuote(u'%' + escaped + u'%');
}

// --- aggregates ------------------------------------------------------------------

double DataSet::sum(const QString &field) const
{
    const int f = requireField(field);
    const FieldType t = m_fields[f].type;
    // Currency is added in whole ten-thousandths, so that binary rounding errors do not pile up:
    // 0.1 and 0.2 are added as 1000 + 2000, and 3000 gives 0.3.
    if (t == FieldType::Currency) {
        qint64 total = 0;
        for (int s : m_view)
            if (stored(s)[f].isValid())
                total += std::llround(stored(s)[f].toDouble() * 10000.0);
        return double(total) / 10000.0;
    }
    double total = 0;
    for (int s : m_view) {
        const QVariant &v = stored(s)[f];
        if (!v.isValid())
            continue;
        if (isTextType(t)) {
            double d = 0;
            // Text that is no number is left out of the sum, where asFloat() would throw.
            if (parseNumber(v.toString(), &d))
                total += d;
        } else {
            total += v.toDouble();
        }
    }
    return total;
}

// --- notifications -----------------------------------------------------------------

void DataSet::disableControls()
{
    // Calls nest; signals resume after the same number of enableControls() calls.
    ++m_disabled;
}

void DataSet::enableControls()
{
    if (m_disabled == 0)
        return;
    if (--m_disabled > 0)
        return;
    // Whatever happened in the meantime is reported as one reset with the present state and
    // cursor. The flag is cleared first, so a listener that disables and enables the controls
    // again does not set off the same reset once more.
    if (m_dirty) {
        m_dirty = false;
        emit aboutToReset();
        emit dataReset();
        emit stateChanged(m_state);
        emit currentChanged(m_cur);
    }
}

// More than a question: while controls are disabled it also notes that a signal was held back,
// which enableControls() makes up for. Call it only where something is really changing.
bool DataSet::notifying()
{
    if (controlsDisabled()) {
        m_dirty = true;
        return false;
    }
    return true;
}

void DataSet::beginInsert(int row)
{
    if (notifying())
        emit aboutToInsertRow(row);
}

void DataSet::endInsert(int row)
{
    // The end methods test controlsDisabled() alone, because the matching begin call has already
    // recorded the change through notifying().
    if (!controlsDisabled())
        emit rowInserted(row);
}

void DataSet::beginRemove(int row)
{
    if (notifying())
        emit aboutToRemoveRow(row);
}

void DataSet::endRemove(int row)
{
    if (!controlsDisabled())
        emit rowRemoved(row);
}

void DataSet::changed(int row)
{
    // notifying() is asked first, so a change is recorded while controls are disabled even if
    // there is no row to name.
    if (notifying() && row >= 0)
        emit rowChanged(row);
}

// Goes before the first change to rows or view, so that listeners can let go of what they hold;
// endReset() follows when all members agree again.
void DataSet::beginReset()
{
    if (notifying())
        emit aboutToReset();
}

void DataSet::endReset()
{
    if (!controlsDisabled())
        emit dataReset();
}
