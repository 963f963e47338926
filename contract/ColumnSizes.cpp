/*
 * Looks up each typed text's column and stops at the first refusal, whether for an undeclared pair
 * or an over-long text.
 */
#include "contract/ColumnSizes.h"

#include "contract/packets/FieldBounds.h"

namespace columns {

QString typedTextRefusal(const QList<Typed> &texts)
{
    for (const Typed &t : texts) {
        const ColumnSize *c = find(t.table, t.column);
        if (!c)
            return QStringLiteral("“%1.%2”没有声明长度，不能保存！").arg(QLatin1String(t.table), QLatin1String(t.column));
        // A text of exactly the declared size passes.
        if (t.text.size() > c->size)
            return packets::textSizeRefusal(QString::fromUtf8(c->caption), t.text.size(), c->size);
    }
    return QString();
}

} // namespace columns
