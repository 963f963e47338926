// Select_Yybb: the takings of a period for the business report and the
// shift statistics — member payments, consumption, private lessons and
// locker rental, per payment method — read in one snapshot of the
// database so that the totals and the detail rows agree.

#include "contract/packets/BusinessReportPacket.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/MemberPacket.h"
#include "server/MethodArgs.h"
#include "server/methods/BusinessReport.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace report {

// "yyyy-mm-dd" (the business report) or "yyyy-mm-dd hh:mm" (a shift).
bool isPeriodBound(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2})?$"));
    if (!re.match(s).hasMatch())
        return false;
    return s.size() == 10 ? QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).isValid()
                          : QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm")).isValid();
}

} // namespace report

namespace {

// The rows of one journal in the period, for the operator and branch when
// given. A time is in when its first len(rq1) characters are not before
// rq1 and its first len(rq2) characters not after rq2: as a range on the
// column, so that its date index serves. Every text that begins with rq2
// sorts before rq2 followed by the byte 0xFF, which no UTF-8 text holds.
struct Filter {
    QString from, to, operatorName, chainId;

    QString where(const char *timeColumn, const char *prefix, QVariantList *params) const
    {
        const QString p = QString::fromLatin1(prefix);
        QString w = QStringLiteral("%1%2 >= ? AND %1%2 < (? || x'ff')").arg(p, QString::fromLatin1(timeColumn));
        *params << from << to;
        if (!operatorName.isEmpty()) {
            w += QStringLiteral(" AND %1U_Name = ?").arg(p);
            *params << operatorName;
        }
        if (!chainId.isEmpty()) {
            w += QStringLiteral(" AND %1Chain_ID = ?").arg(p);
            *params << chainId;
        }
        return w;
    }
};

// One section's amounts per payment method, in the order the methods were
// first booked.
struct MethodSums {
    QStringList order;
    QHash<QString, Money> sum;

    void add(const QString &method, Money amount)
    {
        if (!sum.contains(method))
            order << method;
        sum[method] += amount;
    }
    Money total() const
    {
        Money t;
        for (const QString &m : order)
            t += sum.value(m);
        return t;
    }
    void appendRows(Packet &detail, int section) const
    {
        for (const QString &m : order)
            if (sum.value(m) != Money())
                detail.rows.append({m, sum.value(m).toDouble(), section});
    }
};

// A text as the connection's NOCASE collation compares it: trailing blanks
// dropped, ASCII letters in lower case.
QByteArray collationKey(const char *text, int bytes)
{
    while (bytes > 0 && text[bytes - 1] == ' ')
        --bytes;
    QByteArray key(text, bytes);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

Money money(const QVariant &v)
{
    return Money::fromDouble(v.toDouble());
}

// Membership, stored-value and repayment rows (JournalKind 1, 3, 4, 5, 6:
// Membership, MembershipRefund, TopUp, StoredValueRefund, Repayment) and the
// bills of the front desk (9, Sale).
bool readPayments(Database &db, const Filter &f, Money *opening, Money *renewal, Money *storedValue, Money *repaid,
                  MethodSums *payments, Money consumption[4], MethodSums *sales, QString *error)
{
    QVariantList params{packets::joinPaymentRemark(), packets::onAccountPayment()};
    const QString where = f.where("Hyjfjl_Rq", "j.", &params);
    params << packets::storedValuePayment();
    // A bill on account is paid 0: it counts at its lines' total. The rows
    // are summed here per section and method, as GROUP BY k, Hyjfjl_Fkfs
    // would (methods equal by the text collation in one group, listed by
    // their first booking): a year's journal is a million rows, and SQLite
    // would sort them all to group them.
    const QString sql = QStringLiteral(
                            "SELECT CASE WHEN j.Hyjfjl_zt = 1 AND j.Hyjfjl_Bz = ? THEN 1 WHEN j.Hyjfjl_zt IN (1, 3) THEN 2 "
                            "WHEN j.Hyjfjl_zt IN (4, 5) THEN 3 WHEN j.Hyjfjl_zt = 6 THEN 4 ELSE 9 END AS k, "
                            "j.Hyjfjl_Fkfs, CASE WHEN j.Hyjfjl_zt = 9 AND j.Hyjfjl_Fkfs = ? THEN "
                            "(SELECT ifnull(sum(c.Consumption_dj * c.Consumption_sl * c.Consumption_dzl), 0) FROM Consumption c "
                            "WHERE c.Consumption_id = j.Hyjfjl_djid) ELSE j.Hyjfjl_Jfje END, j.ID "
                            "FROM Hyjfjl j WHERE %1 AND j.Hyjfjl_zt IN (1, 3, 4, 5, 6, 9) "
                            "AND (j.Hyjfjl_zt = 9 OR j.Hyjfjl_Fkfs <> ?)")
                            .arg(where);
    struct Group {
        int kind;
        QString method;
        double sum = 0;
        qint64 first;
    };
    QVector<Group> groups;
    QHash<QByteArray, qsizetype> byKey; // section byte + the method as the collation compares it
    const bool read = db.eachRow(sql, params, [&](sqlite3_stmt *st) {
        const int kind = sqlite3_column_int(st, 0);
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        const int bytes = sqlite3_column_bytes(st, 1);
        const qint64 id = sqlite3_column_int64(st, 3);
        QByteArray key = collationKey(text, bytes);
        key.prepend(char(kind));
        auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            it = byKey.insert(key, groups.size());
            groups.append({kind, QString::fromUtf8(text, bytes), 0, id});
        }
        Group &g = groups[*it];
        if (sqlite3_column_type(st, 2) != SQLITE_NULL)
            g.sum += sqlite3_column_double(st, 2);
        g.first = std::min(g.first, id);
    }, error);
    if (!read)
        return false;
    std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) { return a.first < b.first; });
    for (const Group &g : std::as_const(groups)) {
        const int kind = g.kind;
        const QString &method = g.method;
        const Money amount = Money::fromDouble(g.sum);
        switch (kind) {
        case 1: *opening += amount; break;
        case 2: *renewal += amount; break;
        case 3: *storedValue += amount; break;
        case 4: *repaid += amount; break;
        default: {
            // 储值消费, 现金消费, 其它消费, 挂账金额
            const int slot = method == packets::storedValuePayment() ? 0
                             : method == QStringLiteral("现金")       ? 1
                             : method == packets::onAccountPayment()  ? 3
                                                                       : 2;
            consumption[slot] += amount;
            sales->add(method, amount);
            continue;
        }
        }
        payments->add(method, amount);
    }
    return true;
}

// Private-lesson packages by the time they were booked (the purchase date
// carries no time of day for a shift).
bool readLessons(Database &db, const Filter &f, qint32 *bought, qint32 *given, MethodSums *lessons, QString *error)
{
    QVariantList params{QStringLiteral("购买"), QStringLiteral("赠送")};
    const QString where = f.where("Sjgl_jrrq", "", &params);
    Packet counts;
    if (!db.query(QStringLiteral("SELECT ifnull(sum(CASE WHEN Sjgl_Zt = ?1 THEN Sjgl_Sl ELSE 0 END), 0), "
                                 "ifnull(sum(CASE WHEN Sjgl_Zt = ?2 THEN Sjgl_Sl ELSE 0 END), 0) FROM Sjgl WHERE %1")
                      .arg(where),
                  params, &counts, error))
        return false;
    *bought = counts.rows.value(0).value(0).toInt();
    *given = counts.rows.value(0).value(1).toInt();

    QVariantList amountParams;
    const QString amountWhere = f.where("Sjgl_jrrq", "", &amountParams);
    amountParams << packets::storedValuePayment();
    Packet rows;
    if (!db.query(QStringLiteral("SELECT Sjgl_Fkfs, sum(Sjgl_Ssje), min(ID) AS first FROM Sjgl WHERE %1 AND Sjgl_Fkfs <> ? "
                                 "GROUP BY Sjgl_Fkfs ORDER BY first")
                      .arg(amountWhere),
                  amountParams, &rows, error))
        return false;
    for (const PacketRow &r : std::as_const(rows.rows))
        lessons->add(r.value(0).toString(), money(r.value(1)));
    return true;
}

// The locker journal: rent, deposit and late fee (returns negative).
bool readLockers(Database &db, const Filter &f, Money *rent, Money *deposit, Money *lateFee, MethodSums *lockers,
                 QString *error)
{
    QVariantList params;
    const QString where = f.where("Yhjfjl_rq", "", &params);
    params << packets::storedValuePayment();
    Packet rows;
    if (!db.query(QStringLiteral("SELECT Yhjfjl_Fkfs, sum(Yhjfjl_zj), sum(Yhjfjl_yj), sum(Yhjfjl_Znj), min(ID) AS first "
                                 "FROM Yhjfjl WHERE %1 AND Yhjfjl_Fkfs <> ? GROUP BY Yhjfjl_Fkfs ORDER BY first")
                      .arg(where),
                  params, &rows, error))
        return false;
    for (const PacketRow &r : std::as_const(rows.rows)) {
        const Money zj = money(r.value(1)), yj = money(r.value(2)), znj = money(r.value(3));
        *rent += zj;
        *deposit += yj;
        *lateFee += znj;
        lockers->add(r.value(0).toString(), zj + yj + znj);
    }
    return true;
}

// A read snapshot: every query of the report sees the same committed state.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db) : m_db(db), m_own(!db.inTransaction()) {}
    bool begin(QString *error) { return !m_own || (m_open = m_db.exec(QStringLiteral("BEGIN"), {}, error)); }
    ~ReadSnapshot()
    {
        if (m_open)
            m_db.exec(QStringLiteral("COMMIT"));
    }

private:
    Database &m_db;
    bool m_own;
    bool m_open = false;
};

} // namespace

namespace report {

bool businessReport(Database &db, const BusinessQuery &q, Packet *totals, Packet *detail, QString *error)
{
    const Filter f{q.from, q.to, q.operatorName, q.chainId};
    Money opening, renewal, storedValue, repaid, consumption[4], rent, deposit, lateFee;
    qint32 bought = 0, given = 0;
    MethodSums payments, sales, lessons, lockers;
    {
        ReadSnapshot snapshot(db);
        if (!snapshot.begin(error)
            || !readPayments(db, f, &opening, &renewal, &storedValue, &repaid, &payments, consumption, &sales, error)
            || !readLessons(db, f, &bought, &given, &lessons, error)
            || !readLockers(db, f, &rent, &deposit, &lateFee, &lockers, error))
            return false;
    }

    const Money paymentsTotal = payments.total();
    const Money consumptionTotal = sales.total();
    const Money lessonsTotal = lessons.total();
    const Money lockersTotal = lockers.total();
    // The overall income leaves out stored-value spending (counted when the
    // card was topped up) and bills left on account (not yet paid).
    const Money income = paymentsTotal + consumption[1] + consumption[2] + lessonsTotal + lockersTotal;

    totals->fields = packets::businessTotalFields();
    totals->rows = {{opening.toDouble(), renewal.toDouble(), storedValue.toDouble(), repaid.toDouble(),
                     paymentsTotal.toDouble(), consumption[0].toDouble(), consumption[1].toDouble(),
                     consumption[2].toDouble(), consumption[3].toDouble(), consumptionTotal.toDouble(), bought, given,
                     lessonsTotal.toDouble(), rent.toDouble(), deposit.toDouble(), lateFee.toDouble(),
                     lockersTotal.toDouble(), income.toDouble()}};
    detail->fields = packets::businessDetailFields();
    detail->rows.clear();
    payments.appendRows(*detail, packets::SectionPayments);
    sales.appendRows(*detail, packets::SectionConsumption);
    lessons.appendRows(*detail, packets::SectionLessons);
    lockers.appendRows(*detail, packets::SectionLockers);
    return true;
}

} // namespace report

// Select_Yybb(var Result_Str, rq1, rq2, U_Name, Chain_ID, var v0, var v1)
int handlers::Select_Yybb(MethodContext &c, args::Select_Yybb &a)
{
    const report::BusinessQuery q{a.rq1().trimmed(), a.rq2().trimmed(), a.U_Name().trimmed(), a.Chain_ID().trimmed()};
    if (!report::isPeriodBound(q.from) || !report::isPeriodBound(q.to))
        return a.fail(QStringLiteral("查询日期格式不正确，应为“yyyy-mm-dd”或“yyyy-mm-dd hh:mm”！"));
    Packet totals, detail;
    QString error;
    if (!report::businessReport(c.db, q, &totals, &detail, &error))
        return a.fail(QStringLiteral("营业报表查询失败：") + error);
    a.setV0(totals);
    a.setV1(detail);
    return 0;
}
