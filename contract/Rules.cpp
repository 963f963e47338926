/*
 * Decides whether amounts, discounts and file names are acceptable, and words the refusals shown
 * to the user. The amount check and its messages both take the limit from maxAmount(), so a change
 * there moves the test and the text together. Nothing here keeps state between calls.
 */
#include "contract/Rules.h"

namespace rules {

QStringList weekdayNames(const QString &flags)
{
    static const char *const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    QStringList out;
    // Flags past the seventh are ignored and a shorter text leaves the later days unset; "1010100"
    // gives 一, 三, 五.
    for (int i = 0; i < 7 && i < flags.size(); ++i)
        if (flags.at(i) == QLatin1Char('1'))
            out << QString::fromUtf8(names[i]);
    return out;
}

QString safeFileStem(const QString &text)
{
    const QString t = text.trimmed();
    // Two dots are refused anywhere in the text, so "a..b" fails as well.
    if (t.isEmpty() || t == QLatin1String(".") || t.contains(QLatin1String("..")))
        return QString();
    for (const QChar c : t) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return QString();
    }
    return t;
}

Money maxAmount()
{
    // The 9900 units are the 0.99, at 10,000 units to the yuan.
    return Money::yuan(99999999) + Money::fromUnits(9900);
}

bool amountInRange(Money amount)
{
    return amount <= maxAmount() && amount >= -maxAmount();
}

QString amountRefusal()
{
    return QStringLiteral("金额超出范围：金额不能大于%1，也不能小于-%1！").arg(maxAmount().toText());
}

QString totalRefusal(const QString &what, std::optional<Money> total)
{
    if (total && amountInRange(*total))
        return QString();
    if (!total)
        return QStringLiteral("%1超过了允许的最大金额%2元！").arg(what, maxAmount().toText());
    return QStringLiteral("%1%2元超过了允许的最大金额%3元！").arg(what, total->toText(), maxAmount().toText());
}

QString countRefusal(const QString &what)
{
    return QStringLiteral("%1超出范围：不能大于%2！").arg(what).arg(kMaxCount);
}

bool discountFits(Money due, Money paid, Money discount)
{
    const Money difference = due - paid;
    // Due 100 and paid 120 give -20, and only a discount of -20 fits. With 80 paid, 0 to 20 fits
    // and the rest is debt.
    if (difference.isNegative())
        return discount == difference;
    return !discount.isNegative() && discount <= difference;
}

QString discountRefusal()
{
    return QStringLiteral("优惠金额不正确：少收的差额可作优惠或欠款，多收的金额只能作为负数优惠！");
}

QString outdatedDeskRefusal(const QString &what)
{
    return QStringLiteral("%1失败：本程序版本过旧，没有送来打开时读取的会籍，不能保存。请更新程序后再%1！").arg(what);
}

} // namespace rules
