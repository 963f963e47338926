#include "core/logic/UpperMoney.h"

#include <cmath>

QString UpperMoney(double small)
{
    if (!std::isfinite(small))
        return QString();

    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Unit of the k-th digit from the right, starting with the fen.
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");

    const QString text = QString::number(std::fabs(small), 'f', 2);
    QString result;
    int k = 0;
    for (int i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (!c.isDigit())
            continue; // the decimal point
        QString part(digits.at(c.digitValue()));
        if (k < units.size())
            part += units.at(k);
        result.prepend(part);
        ++k;
    }
    // An amount that rounds to zero fen is not written as a debt.
    if (small < 0 && text != QLatin1String("0.00"))
        result.prepend(QStringLiteral("负"));
    return result + QStringLiteral("整");
}
