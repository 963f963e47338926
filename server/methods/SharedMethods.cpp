// Server methods that several screens call and no single screen owns.

#include "contract/Rules.h"
#include "server/MethodArgs.h"

#include <QDate>

// The late fee owed for a rented locker: every whole day past its end date
// costs the daily fee of the settings, when expired lockers are freed by
// hand (Xtcs_Ygdqzt = 1; lockers freed automatically owe nothing). A
// temporary rental, or one not yet ended, owes nothing.
int handlers::Get_Ygznj(MethodContext &c, args::Get_Ygznj &a)
{
    const QString locker = a.ygid().trimmed();
    const QString card = a.hykh().trimmed();
    a.setZnj(Money());

    QString error;
    Packet rental;
    if (!c.db.query(QStringLiteral("SELECT Ygxx_Dqrq FROM Ygxx WHERE Ygxx_ID = ? AND Ygxx_Hykh = ? LIMIT 1"),
                    {locker, card}, &rental, &error))
        return a.fail(QStringLiteral("读取衣柜信息失败：") + error);
    if (rental.rows.isEmpty())
        return a.fail(QStringLiteral("衣柜\"%1\"没有租给会员\"%2\"！").arg(locker, card));

    Packet settings;
    if (!c.db.query(QStringLiteral("SELECT Xtcs_Ygdqzt, Xtcs_Ygdqje FROM Xtcs LIMIT 1"), {}, &settings, &error))
        return a.fail(QStringLiteral("读取系统参数失败：") + error);
    if (settings.rows.isEmpty())
        return 0;
    const int manual = settings.rows.first().value(0).toInt();
    const Money perDay = Money::fromDouble(settings.rows.first().value(1).toDouble());
    if (manual != 1 || perDay <= Money())
        return 0;

    const QDate end = QDate::fromString(rental.rows.first().value(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!end.isValid())
        return 0;
    const qint64 days = end.daysTo(c.now().date());
    if (days <= 0)
        return 0;
    const std::optional<Money> fee = perDay.times(days);
    if (!fee || !rules::amountInRange(*fee))
        return a.fail(QStringLiteral("滞纳金超出范围，请检查系统参数中的每天滞纳金！"));
    a.setZnj(fee->roundedToCents());
    return 0;
}

