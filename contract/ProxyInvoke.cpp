// The hand-written half of the proxy: construction and the one routine
// that every generated method calls.

#include "contract/ServerMethodTable.h"
#include "contract/ServerProxy.h"

TServerMethods1Client::TServerMethods1Client(RpcClient *connection) : TServerMethods1Client(connection, false)
{
}

// With ownsConnection true the destructor deletes the connection, so it must then come from new.
// m_commands starts with one empty text per table row.
TServerMethods1Client::TServerMethods1Client(RpcClient *connection, bool ownsConnection)
    : m_connection(connection), m_owns(ownsConnection), m_commands(methods::table().size())
{
}

TServerMethods1Client::~TServerMethods1Client()
{
    if (m_owns)
        delete m_connection;
}

QVector<WireValue> TServerMethods1Client::invoke(int index, const QVector<WireValue> &params)
{
    // The index is the zero-based row, one less than spec.number; the typed methods pass it as a
    // constant.
    const MethodSpec &spec = methods::table().at(index);
    if (m_commands[index].isEmpty())
        m_commands[index] = methods::kClassPrefix + QLatin1String(spec.name);
    // A call that isSaving() rules out, such as a read or czydl, goes out with id 0 and takes none
    // from the connection.
    const quint64 requestId = methods::isSaving(spec) ? m_connection->takeRequestId(spec.name) : 0;
    const QVector<WireValue> reply = m_connection->call(m_commands[index], params, requestId, spec.hasStatus ? 1 : 0);
    // Every parameter comes back, then the status (or the return value).
    if (reply.size() != spec.params.size() + 1)
        throw RpcError(QStringLiteral("服务器应答的参数个数不符（%1）").arg(QLatin1String(spec.name)));
    // The count check has to come first: it keeps reply[i] and reply.last() within bounds.
    for (int i = 0; i < spec.params.size(); ++i)
        if (reply[i].type != spec.params[i].type)
            throw RpcError(QStringLiteral("服务器应答的参数类型不符（%1）").arg(QLatin1String(spec.name)));
    const WireType last = spec.hasStatus ? WireType::Integer : WireType::Text;
    if (reply.last().type != last)
        throw RpcError(QStringLiteral("服务器应答无效（%1）").arg(QLatin1String(spec.name)));
    return reply;
}
