// Card types: Update_Hylx saves one card type sent by the card-type dialog,
// inserting a new number or changing an existing one.

#include "contract/Rules.h"
#include "contract/packets/CardTypePacket.h"
#include "server/MethodArgs.h"
#include "server/methods/RowView.h"

#include <QRegularExpression>
#include <cmath>

namespace {

bool isClockTime(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"));
    return re.match(s).hasMatch();
}

} // namespace

int handlers::Update_Hylx(MethodContext &c, args::Update_Hylx &a)
{
    const Packet &p = a.v0();
    if (p.rows.isEmpty() || p.fieldIndex(QStringLiteral("Hylx_ID")) < 0 || p.fieldIndex(QStringLiteral("zt")) < 0)
        return a.fail(QStringLiteral("会员类型数据不完整，不能保存！"));

    const RowView r(p);
    auto text = [&](const char *f) { return r.text(f); };
    auto integer = [&](const char *f) { return r.integer(f); };
    // Unreadable text reads as 0 here (RowView::number would make it NaN).
    auto number = [&](const char *f) { return r.value(f).toDouble(); };
    auto flag = [&](const char *f) { return r.boolean(f); };

    const QString id = text("Hylx_ID").trimmed();
    const QString name = text("Hylx_Mc").trimmed();
    const bool isNew = flag("zt");
    if (id.isEmpty())
        return a.fail(QStringLiteral("类型编号不能为空，请重新输入！"));
    if (name.isEmpty())
        return a.fail(QStringLiteral("类型名称不能为空，请重新输入！"));

    // The dialog checks the upper bound; the server keeps any client from
    // storing a factor that would raise prices or make them negative.
    const QVariant dzlValue = r.value("Hylx_Dzl");
    const double dzl = dzlValue.isValid() ? roundedAmount(dzlValue.toDouble()) : 1.0;
    if (dzl > packets::kMaxCardTypeDiscount || dzl < 0)
        return a.fail(QStringLiteral("请输入正确的折扣率，请重新输入！"));

    // The check-in reads the window as the dialog writes it; a malformed one
    // would refuse or admit members at random, so it is not stored.
    const bool sd = flag("Hylx_Sd");
    const int sdzt = integer("Hylx_Sdzt");
    if (sd && sdzt == 1 && (!isClockTime(text("Hylx_Sd_Rq1")) || !isClockTime(text("Hylx_Sd_Rq2"))))
        return a.fail(QStringLiteral("使用时段的时间格式不正确，请重新输入！"));
    if (sd && sdzt == 2 && !text("Hylx_Sd_Rq3").isEmpty()
        && !QRegularExpression(QStringLiteral("^[01]{7}$")).match(text("Hylx_Sd_Rq3")).hasMatch())
        return a.fail(QStringLiteral("使用时段的星期设置不正确，请重新输入！"));

    // A price is an amount of the shared rule; visits and days are 0
    // (unlimited) up to the shared maximum.
    for (const char *field : {"Hylx_Sj", "Hylx_Hyxf_je"}) {
        const double v = number(field);
        if (!std::isfinite(v) || std::fabs(v) >= 1e12 || !rules::amountInRange(Money::fromDouble(v)))
            return a.fail(rules::amountRefusal());
    }
    if (!rules::countInRange(integer("Hylx_Cs")) || !rules::countInRange(integer("Hylx_Ts")))
        return a.fail(rules::countRefusal(QStringLiteral("有效次数和有效天数")));

    const QVariantList values = {
        name,
        integer("Hylx_Cs"),
        integer("Hylx_Ts"),
        roundedAmount(number("Hylx_Sj")),
        dzl,
        sd ? 1 : 0,
        sdzt,
        text("Hylx_Sd_Rq1"),
        text("Hylx_Sd_Rq2"),
        text("Hylx_Sd_Rq3"),
        integer("Hylx_Sd_Cs"),
        integer("Hylx_Mtdjhy"),
        integer("Hylx_Mtdjhy_jf"),
        integer("Hylx_Hybk_jf"),
        roundedAmount(number("Hylx_Hyxf_je")),
        // A packet without the status keeps the type in use.
        r.value("Hylx_zt").isValid() ? (flag("Hylx_zt") ? 1 : 0) : 1,
        text("Hylx_bz"),
    };

    QString error;
    QString refusal;
    const bool ok = [&] {
        QVariant existing;
        if (!c.db.value(QStringLiteral("SELECT Hylx_ID FROM Hylx WHERE Hylx_ID = ?"), {id}, &existing, &error))
            return false;
        if (isNew) {
            if (existing.isValid()) {
                refusal = QStringLiteral("类型编号“%1”已经存在，请重新输入！").arg(existing.toString());
                return false;
            }
            QVariantList params{id};
            params += values;
            return c.db.exec(QStringLiteral(
                                 "INSERT INTO Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Dzl, Hylx_Sd, Hylx_Sdzt, "
                                 "Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_Mtdjhy, Hylx_Mtdjhy_jf, Hylx_Hybk_jf, "
                                 "Hylx_Hyxf_je, Hylx_zt, Hylx_bz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             params, &error);
        }
        if (!existing.isValid()) {
            refusal = QStringLiteral("类型编号“%1”不存在，不能修改！").arg(id);
            return false;
        }
        QVariantList params = values;
        params << id;
        return c.db.exec(QStringLiteral(
                             "UPDATE Hylx SET Hylx_Mc = ?, Hylx_Cs = ?, Hylx_Ts = ?, Hylx_Sj = ?, Hylx_Dzl = ?, Hylx_Sd = ?, "
                             "Hylx_Sdzt = ?, Hylx_Sd_Rq1 = ?, Hylx_Sd_Rq2 = ?, Hylx_Sd_Rq3 = ?, Hylx_Sd_Cs = ?, Hylx_Mtdjhy = ?, "
                             "Hylx_Mtdjhy_jf = ?, Hylx_Hybk_jf = ?, Hylx_Hyxf_je = ?, Hylx_zt = ?, Hylx_bz = ? WHERE Hylx_ID = ?"),
                         params, &error);
    }();
    if (!refusal.isEmpty())
        return a.fail(refusal);
    if (!ok)
        return a.fail(QStringLiteral("保存会员类型失败：") + error);
    return 0;
}

