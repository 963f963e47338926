// Methods that belong to no single screen: the probe, operator sign-in,
// numbering, the clients' SQL, start-up housekeeping, photos, and what
// became of a save whose answer a client did not hear.

#include "server/MethodArgs.h"
#include "platform/base/rpc/Logon.h"
#include "server/methods/RequestRecord.h"

#include <QRegularExpression>

int handlers::EchoString(MethodContext &, args::EchoString &a)
{
    a.setResult(a.Value());
    return 0;
}

int handlers::ReverseString(MethodContext &, args::ReverseString &a)
{
    QString s = a.Value();
    std::reverse(s.begin(), s.end());
    a.setResult(s);
    return 0;
}

int handlers::czydl(MethodContext &c, args::czydl &a)
{
    const QString name = a.U_Name();
    QString error;
    QVariant found;
    if (!c.db.value(QStringLiteral("SELECT count(*) FROM Users WHERE U_Name = ?"), {name}, &found, &error))
        return a.fail(QStringLiteral("操作员登录失败：") + error);
    if (found.toInt() == 0)
        return a.fail(QStringLiteral("操作员\"%1\"不存在！").arg(name));
    // Signed in on another connection that is still open: the sign-in
    // goes on, and the operator is told (a success with a text).
    QVariant elsewhere;
    if (!c.db.value(QStringLiteral("SELECT Peer FROM Srv_Session WHERE U_Name = ? AND AppID <> ? LIMIT 1"),
                    {name, a.AppID()}, &elsewhere, &error))
        return a.fail(QStringLiteral("操作员登录失败：") + error);
    const bool ok = c.db.exec(QStringLiteral("DELETE FROM Srv_Session WHERE AppID = ?"), {a.AppID()}, &error)
        && c.db.exec(QStringLiteral("INSERT INTO Srv_Session (AppID, U_Name, Client_Ver, Login_Time, Peer, Session_Key) VALUES (?, ?, ?, ?, ?, ?)"),
                     {a.AppID(), name, a.Client_Ver(), c.nowText(), c.peer, c.sessionKey}, &error);
    if (!ok)
        return a.fail(QStringLiteral("操作员登录失败：") + error);
    c.operatorName = name;
    c.log(QStringLiteral("operator %1 signed in from %2").arg(name, c.peer));
    if (elsewhere.isValid()) {
        a.setMessage(QStringLiteral("操作员\"%1\"已在其他电脑（%2）登录，本次登录继续有效。").arg(name, elsewhere.toString()));
        return methods::kSignedInElsewhere;
    }
    return 0;
}

// The next number of a kind: one more than the largest all-digit number in
// use, kept at the width of the widest one (or the kind's default width).
int handlers::Auto_id(MethodContext &c, args::Auto_id &a)
{
    struct Kind { const char *table; const char *column; int width; };
    static const Kind kinds[] = {
        {"Hylx", "Hylx_ID", 2},
        {"Goods", "Goods_ID", 5},
        {"Member", "M_Hykh", 6},
    };
    const int zt = a.ZT();
    if (zt < 0 || zt > 2)
        return a.fail(QStringLiteral("未知的编号类型：%1").arg(zt));
    const Kind &k = kinds[zt];
    Packet p;
    QString error;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> '' AND %1 NOT GLOB '*[^0-9]*' "
                                       "ORDER BY length(%1) DESC, %1 DESC LIMIT 1")
                            .arg(QLatin1String(k.column), QLatin1String(k.table));
    if (!c.db.query(sql, {}, &p, &error))
        return a.fail(QStringLiteral("取编号失败：") + error);
    int width = k.width;
    qulonglong next = 1;
    if (!p.rows.isEmpty()) {
        const QString top = p.rows.first().first().toString();
        width = qMax(width, int(top.size()));
        next = top.toULongLong() + 1;
    }
    a.setS_ID(QString::number(next).rightJustified(width, QLatin1Char('0')));
    return 0;
}

int handlers::Exe_SQL(MethodContext &c, args::Exe_SQL &a)
{
    QString error;
    if (!c.db.execClientSql(a.SqlStr(), &error)) {
        c.log(QStringLiteral("statement failed (%1): %2").arg(maskErrorText(error), maskLiterals(a.SqlStr())));
        return a.fail(QStringLiteral("执行失败：") + error);
    }
    return 0;
}

int handlers::GetSearchData(MethodContext &c, args::GetSearchData &a)
{
    QString error;
    frame::Body packet;
    if (!c.db.queryClientSqlEncoded(a.SqlStr(), &packet, &error)) {
        // A query that writes is carried out again where writes wait: no failure.
        if (!c.db.wantedToWrite())
            c.log(QStringLiteral("query failed (%1): %2").arg(maskErrorText(error), maskLiterals(a.SqlStr())));
        return a.fail(QStringLiteral("查询失败：") + error);
    }
    a.setV1Encoded(std::move(packet));
    return 0;
}

// Memberships whose expiry date has passed become expired; cards never
// opened are opened by force after the configured number of days.
int handlers::Update_Hydq(MethodContext &c, args::Update_Hydq &a)
{
    QString error;
    const QString today = c.today();
    const bool ok = [&] {
        QVariant qzkkValue;
        if (!c.db.value(QStringLiteral("SELECT Xtcs_Qzkk FROM Xtcs LIMIT 1"), {}, &qzkkValue, &error))
            return false;
        const int qzkk = qzkkValue.toInt();
        if (qzkk > 0) {
            // Opened on the day the grace period ended; expiry follows from the card's days.
            const QString openDate = QStringLiteral("date(M_Jrrq, '+%1 days')").arg(qzkk);
            if (!c.db.exec(QStringLiteral("UPDATE Member SET M_Kkrq = %1, "
                                          "M_Dqrq = CASE WHEN M_Ts >= 0 THEN date(%1, '+' || M_Ts || ' days') ELSE '' END "
                                          "WHERE M_Kkrq = '' AND M_Jrrq <> '' AND date(M_Jrrq) IS NOT NULL AND %1 <= ?")
                               .arg(openDate),
                           {today}, &error))
                return false;
        }
        return c.db.exec(QStringLiteral("UPDATE Member SET M_zt = 1 WHERE M_zt = 0 AND M_Dqrq <> '' AND M_Dqrq < ?"), {today}, &error);
    }();
    if (!ok)
        return a.fail(QStringLiteral("更新会员到期状态失败：") + error);
    return 0;
}

// Locker rentals that ran out are released: long-term rentals past their
// end date, unless the settings say an operator frees them by hand, and
// temporary rentals (valid for the day of the visit only) on any later day,
// whatever the setting. A rental is temporary when its latest journal row
// says so; its end is kept either as that day's date or as a marker text.
int handlers::Update_Ygdq(MethodContext &c, args::Update_Ygdq &a)
{
    QString error;
    const QString today = c.today();
    const bool ok = [&] {
        QVariant manualValue;
        if (!c.db.value(QStringLiteral("SELECT Xtcs_Ygdqzt FROM Xtcs LIMIT 1"), {}, &manualValue, &error))
            return false;
        const int manual = manualValue.toInt();
        // Expiry dates are "yyyy-mm-dd" text; a marker text never compares
        // below a date.
        const QString longTermOver = QStringLiteral("(Ygxx_Dqrq <> '' AND Ygxx_Dqrq < ?1)");
        const QString temporaryOver = QStringLiteral(
            "EXISTS (SELECT 1 FROM (SELECT Yhjfjl_zt, Yhjfjl_rq, Yhjfjl_ksrq FROM Yhjfjl "
            "WHERE Yhjfjl_Ygbh = Ygxx.Ygxx_ID AND Yhjfjl_Hykh = Ygxx.Ygxx_Hykh ORDER BY ID DESC LIMIT 1) j "
            "WHERE j.Yhjfjl_zt = 1 AND substr(coalesce(nullif(j.Yhjfjl_ksrq, ''), j.Yhjfjl_rq), 1, 10) < ?1)");
        const QString over = QStringLiteral("Ygxx_zt = 1 AND Ygxx_Hykh <> '' AND (%1)")
                                 .arg(manual == 1 ? temporaryOver : longTermOver + QStringLiteral(" OR ") + temporaryOver);
        return c.db.exec(QStringLiteral("UPDATE Member SET M_Ygbh = '' WHERE M_Hykh IN "
                                        "(SELECT Ygxx_Hykh FROM Ygxx WHERE %1 AND Ygxx_ID = Member.M_Ygbh)")
                             .arg(over), {today}, &error)
            && c.db.exec(QStringLiteral("UPDATE Ygxx SET Ygxx_zt = 0, Ygxx_Hykh = '', Ygxx_Dqrq = '' WHERE %1").arg(over),
                         {today}, &error);
    }();
    if (!ok)
        return a.fail(QStringLiteral("更新衣柜到期状态失败：") + error);
    return 0;
}

int handlers::Update_Image(MethodContext &c, args::Update_Image &a)
{
    const QString id = a.M_id().trimmed();
    const bool member = a.zt() == QLatin1String("hy");
    const QByteArray bytes = a.v1();
    const QVariant value = bytes.isEmpty() ? QVariant() : QVariant(bytes);
    QString error;
    const QString sql = member ? QStringLiteral("UPDATE Member SET M_Image = ? WHERE M_Hykh = ?")
                               : QStringLiteral("UPDATE Personnel SET Personnel_Image = ? WHERE Personnel_Mc = ?");
    if (!c.db.exec(sql, {value, id}, &error))
        return a.fail(QStringLiteral("保存照片失败：") + error);
    if (c.db.changes() == 0)
        return a.fail(member ? QStringLiteral("会员卡号\"%1\"不存在！").arg(id) : QStringLiteral("员工\"%1\"不存在！").arg(id));
    return 0;
}

// A member's photo by card number, or else a staff member's by name.
int handlers::Read_Image(MethodContext &c, args::Read_Image &a)
{
    const QString id = a.p_id().trimmed();
    QString error;
    QVariant v;
    bool ok = c.db.value(QStringLiteral("SELECT M_Image FROM Member WHERE M_Hykh = ?"), {id}, &v, &error);
    if (ok && !v.isValid())
        ok = c.db.value(QStringLiteral("SELECT Personnel_Image FROM Personnel WHERE Personnel_Mc = ?"), {id}, &v, &error);
    if (!ok)
        return a.fail(QStringLiteral("读取照片失败：") + error);
    a.setV1(v.toByteArray());
    return 0;
}


// What became of a save whose answer the client did not hear: booked, with
// what was answered, or not (and then never, since the id is marked), or
// no longer known (its record was let go). The identity asked about may be
// an earlier run's of the same program, which keeps it for that: an
// identity is a random secret of the program that made it, and a peer that
// knows one could log on under it all the same. Only a signed-in
// connection asks, and it plants a bounded number of marks.
int handlers::Settle_Request(MethodContext &c, args::Settle_Request &a)
{
    if (a.AppID().isEmpty() || a.Seq() <= 0)
        return a.fail(QStringLiteral("没有要查询的保存"));
    // No other identity logs on, so nothing was ever booked under one.
    if (!logon::isIdentity(a.AppID()))
        return a.fail(QStringLiteral("程序标识不正确，没有要查询的保存"));
    requests::Outcome outcome;
    QString error;
    const int marksLeft = c.settleMarks ? requests::kMarksPerConnection - *c.settleMarks : requests::kMarksPerConnection;
    if (!requests::settle(c.db, a.AppID(), quint64(a.Seq()), c.now().toSecsSinceEpoch(), marksLeft, &outcome, &error)) {
        c.log(QStringLiteral("Settle_Request: %1").arg(maskErrorText(error)));
        return a.fail(QStringLiteral("查询保存结果失败：") + error);
    }
    if (outcome.overMarks) {
        c.log(QStringLiteral("Settle_Request: %1 asked about more than %2 unbooked ids on one connection")
                  .arg(c.peer).arg(requests::kMarksPerConnection));
        return a.fail(QStringLiteral("本次连接查询的未保存记录已达%1条，请重新连接后再查询").arg(requests::kMarksPerConnection));
    }
    if (outcome.marked && c.settleMarks)
        ++*c.settleMarks;
    a.setBooked(outcome.booked);
    a.setAnswer(outcome.text);
    a.setAnswer_Status(outcome.status);
    if (outcome.unknown)
        return a.fail(QStringLiteral("服务器已不再保留该保存的记录，无法查明是否保存"), methods::kSettleUnknown);
    return 0;
}
