#pragma once
// Opening a card that was sold unopened: the open date becomes today and
// the expiry follows from the card's days (none for unlimited days, -1).
// The check-in opens a card on its first visit and the member list opens
// one by hand; both go through this one routine so that they never differ.

#include "server/db/Database.h"

#include <QString>

namespace cardopening {

// Opens `card` on `today` when it is not open yet; *opened tells whether a
// row changed (false: unknown or already open). False when a statement
// failed (*error says why).
bool openCard(Database &db, const QString &card, const QString &today, bool *opened, QString *error);

} // namespace cardopening
