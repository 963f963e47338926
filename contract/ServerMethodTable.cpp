/*
 * Builds the method table once, on first use, and finds its rows by name through a hash from name
 * to row position.
 */
#include "contract/ServerMethodTable.h"

#include <QHash>

namespace methods {

const QVector<MethodSpec> &table()
{
    static const QVector<MethodSpec> t = {
#include "contract/MethodTable.inc"
    };
    return t;
}

const MethodSpec *find(const QString &name)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto &t = table();
        for (int i = 0; i < t.size(); ++i)
            h.insert(QString::fromLatin1(t[i].name), i);
        return h;
    }();
    QString bare = name;
    if (bare.startsWith(kClassPrefix))
        bare = bare.mid(kClassPrefix.size());
    const auto it = index.constFind(bare);
    // The pointer stays valid while the program runs, since the table is static and never changed.
    return it == index.constEnd() ? nullptr : &table()[*it];
}

} // namespace methods
