/*
 * Opens a card with one conditional UPDATE, whose change count tells whether it was still
 * unopened.
 */
#include "server/methods/CardOpening.h"

namespace cardopening {

bool openCard(Database &db, const QString &card, const QString &today, bool *opened, QString *error)
{
    *opened = false;
    // With M_Ts 30, opening on 2024-01-01 gives expiry 2024-01-31; the WHERE keeps a repeated call
    // from moving either date.
    if (!db.exec(QStringLiteral("UPDATE Member SET M_Kkrq = ?1, "
                                "M_Dqrq = CASE WHEN M_Ts >= 0 THEN date(?1, '+' || M_Ts || ' days') ELSE '' END "
                                "WHERE M_Hykh = ?2 AND (M_Kkrq = '' OR M_Kkrq IS NULL)"),
                 {today, card}, error))
        return false;
    *opened = db.changes() == 1;
    return true;
}

} // namespace cardopening
