/*
 * Maps method names to handlers through one shared table.
 */
#include "server/methods/MethodContext.h"

#include <QHash>

namespace methods {

namespace {
QHash<QString, MethodHandler> &handlers()
{
    // Built on the first call, so even static initializers can register.
    static QHash<QString, MethodHandler> h;
    return h;
}
} // namespace

void registerHandler(const char *name, MethodHandler h)
{
    handlers().insert(QString::fromLatin1(name), std::move(h));
}

const MethodHandler *handlerFor(const QString &name)
{
    const auto it = handlers().constFind(name);
    // Points into the table, so a later insert may invalidate it.
    return it == handlers().constEnd() ? nullptr : &*it;
}

} // namespace methods
