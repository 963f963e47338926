#pragma once
// The studio database: its tables, indexes and triggers in SQLite syntax,
// and the rows a new database starts with.
//
// Declared column types are a small vocabulary that the server maps to
// packet field types when it returns a result set:
//   varchar(N) COLLATE NOCASE  text of size N (dates and times are text too)
//   text COLLATE NOCASE        text without a size (memo)
//   int                        32-bit integer
//   money                      amount with four decimals
//   float                      floating point
//   bit                        Boolean, always stored as 0 or 1
//   image                      bytes (photos)
//   integer primary key autoincrement   the identity of a journal row
// Text compares case-insensitively and without trailing blanks everywhere,
// as the clients expect (the dialect registers the NOCASE collation).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace schema {

// CREATE TABLE / CREATE INDEX / CREATE TRIGGER statements, in order. Every
// statement uses IF NOT EXISTS, so running the list again changes nothing.
QStringList ddl();

// The server's own triggers (all named "trg_..."), as ddl() ends with them.
// IF NOT EXISTS would keep an older trigger's text on an older database, so
// the server drops every "trg_" trigger and makes these again at each start.
// `storeOf` names the table that holds a table's rows where they moved
// behind a view of the table's name (none: every table holds its own).
QStringList triggers(const std::function<QString(const QString &)> &storeOf = {});

// A column that came after its table's first form. CREATE TABLE IF NOT
// EXISTS leaves an older table as it was, so before ddl() (whose indexes may
// name the column) the server runs `add` on every existing table that lacks
// the column: the ALTER TABLE, then what fills it from the older rows.
struct AddedColumn {
    QString table;
    QString column;
    QStringList add;
};
QList<AddedColumn> addedColumns();

// A column unique by a unique index or by the trigger that refuses a
// second row, `guard`, which an older database may lack (or hold as a
// plain index of that name) while its table holds duplicates. Before ddl()
// the server runs `settle` on such a table and drops the plain index, so
// that ddl() makes the guard.
struct UniqueRule {
    QString table;
    QString guard;
    QStringList settle;
};
QList<UniqueRule> uniqueRules();

// INSERT statements of the rows a new database starts with: the one-row
// settings tables with their defaults, the head office "01", the built-in
// operator "admin" (id "01") and its permission group with every right, the
// root goods category "00000001", the attendance items, two leave types and
// the schema version. Run once, after ddl(), on a database that has no rows
// yet; a second run fails on the head office's key (inside a transaction it
// then changes nothing).
//
// The overload takes the admin's stored password (the hashed text form);
// without it the admin starts with an empty password, which the operator is
// expected to change at the first login.
QStringList seed();
QStringList seed(const QString &adminStoredPassword);

// What a column's name says of its values, for a statement that names it
// without its table: Text or Number when every table that has a column of
// that name (letter case ignored) stores the same kind, else Unknown.
enum class ColumnType { Unknown, Text, Number };
ColumnType columnType(const QString &name);

// The schema version these statements build; stored in Schema_Version.Version.
int version();

// Name of the table that holds the version (one row, column "Version").
inline constexpr const char *kVersionTable = "Schema_Version";

} // namespace schema
