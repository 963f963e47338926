/*
 * Takes the next bill number by inserting a Bill_No row and returning its insert ID as text.
 */
#include "server/methods/BillNumbers.h"

namespace bills {

bool nextBillId(Database &db, const QString &now, QString *id, QString *error)
{
    if (!db.exec(QStringLiteral("INSERT INTO Bill_No (Bill_Rq) VALUES (?)"), {now}, error))
        return false;
    *id = QString::number(db.lastInsertId());
    return true;
}

} // namespace bills
