#pragma once
// Bill numbers: sales and private-lesson purchases take their numbers from
// one sequence, so a number names one bill of either kind (the payment
// journal's Hyjfjl_djid holds it for both). Runs inside the caller's
// transaction; a rolled-back save gives its number back.

#include "server/db/Database.h"

#include <QString>

namespace bills {

// The next number, as decimal digits; false on a database error.
bool nextBillId(Database &db, const QString &now, QString *id, QString *error);

} // namespace bills
