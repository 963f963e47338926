#pragma once

#include <QString>

#include <memory>
#include <vector>

// Syntax tree of the SQL Server statements the clients send. The parser
// builds it, the emitter writes it out again as SQLite SQL.
namespace mssql {

struct Name {
    QString text;
    bool quoted = false; // written as [name] or "name"
};

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct TypeName {
    QString name;       // lower case: varchar, int, money, ...
    QString length;     // "10", "max" or empty
    QString scale;      // second argument of decimal(p,s)
    QString spelled() const
    {
        QString s = name;
        if (!length.isEmpty())
            s += QLatin1Char('(') + length + (scale.isEmpty() ? QString() : QLatin1Char(',') + scale) + QLatin1Char(')');
        return s;
    }
};

enum class ExprKind {
    String,   // text: literal body as written, '' kept
    Number,   // text: as written
    Null,
    Column,   // names: [table.]column
    Star,     // names: optional qualifier; count(*) and select *
    Identity, // @@identity / scope_identity()
    Unary,    // text: "-", "+", "~", "NOT", "COLLATE BINARY" / "COLLATE NOCASE" (expr COLLATE name); args[0]
    Binary,   // text: operator (AND, OR, =, <>, <, +, ...); args[0], args[1]
    Func,     // text: name as written; args; distinct
    Convert,  // type; args[0] value, optional args[1] style
    Case,     // hasOperand: args[0] is the operand; then when/then pairs; hasElse: last arg
    SubQuery, // query
    Exists,   // query
    In,       // args[0] tested value; list in args[1..] or query; negated
    Between,  // args[0] BETWEEN args[1] AND args[2]; negated
    Like,     // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    IsNull,   // args[0] IS [NOT] NULL; negated
    DatePart  // text: a datepart keyword used as a function argument (day, month, ...)
};

struct Expr {
    Expr() = default;
    Expr(Expr &&) = default;
    Expr &operator=(Expr &&) = default;
    // An operator chain of any length is a tree as deep as it is long: it
    // is taken apart without a level of the stack per link.
    ~Expr();

    ExprKind kind = ExprKind::Null;
    QString text;
    std::vector<Name> names;
    std::vector<ExprPtr> args;
    std::unique_ptr<Query> query;
    TypeName type;
    bool distinct = false;
    bool negated = false;
    bool hasOperand = false;
    bool hasElse = false;
};

struct SelectItem {
    ExprPtr expr;
    QString alias;     // empty: none
};

struct TableRef;
using TableRefPtr = std::unique_ptr<TableRef>;

struct TableRef {
    enum Kind { Table, Derived, Join } kind = Table;
    std::vector<Name> name;          // Table: [schema.]table
    std::unique_ptr<Query> derived;  // Derived
    QString alias;
    // Join
    QString joinType;                // "INNER", "LEFT", "RIGHT", "FULL", "CROSS"
    TableRefPtr left, right;
    ExprPtr on;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct SelectCore {
    bool distinct = false;
    ExprPtr top;                       // TOP n, null when absent
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;     // comma-separated entries
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::unique_ptr<Query> nested;     // a parenthesised query in a UNION instead of the above
};

struct Query {
    std::vector<SelectCore> cores;
    std::vector<QString> setOps;       // between cores: "UNION", "UNION ALL", "EXCEPT", "INTERSECT"
    std::vector<OrderItem> orderBy;
};

struct Assignment {
    Name column;
    ExprPtr value;
};

struct Statement {
    enum Kind { Select, Insert, Update, Delete } kind = Select;
    std::unique_ptr<Query> query;      // Select; Insert ... SELECT
    std::vector<Name> table;           // Insert, Update, Delete target
    std::vector<Name> columns;         // Insert column list
    std::vector<std::vector<ExprPtr>> rows; // Insert ... VALUES
    bool defaultValues = false;
    std::vector<Assignment> set;       // Update
    std::vector<TableRefPtr> from;     // Update ... FROM
    ExprPtr where;                     // Update, Delete
};

} // namespace mssql
