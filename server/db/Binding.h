#pragma once
// How every statement of the server gets its parameters, for the few
// callers that step a statement of their own beside it (the benchmarks
// run the server's very statements directly).

#include <QVariantList>

struct sqlite3_stmt;

// Binds `params` to the statement's parameters 1, 2, ... by their types
// (null, integer, real, blob, otherwise text).
bool bindParams(sqlite3_stmt *stmt, const QVariantList &params);
