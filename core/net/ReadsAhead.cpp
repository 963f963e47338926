#include "core/net/ReadsAhead.h"

#include "core/net/CallPath.h"
#include "platform/base/data/Packet.h"

namespace {

thread_local int t_plans = 0;

} // namespace

ReadsAhead::ReadsAhead()
{
    ++t_plans;
}

ReadsAhead::~ReadsAhead()
{
    if (--t_plans > 0)
        return;
    // What the road did not take is read off the link and let go; a link
    // that failed meanwhile is closed, and the next call connects again.
    withServerConnection([](RpcClient &con) { con.dropAhead(); });
}

void ReadsAhead::call(const std::function<void(TServerMethods1Client &, QString &)> &read)
{
    withServerConnection([&](RpcClient &con) {
        if (!_Server || !con.connected() || con.aheadLimit() == 0)
            return;
        con.setPlanning(true);
        try {
            QString text = Result_Str;
            read(*_Server, text);
        } catch (...) {
            // RpcPlanned: taken down; anything else: not planned.
        }
        con.setPlanning(false);
    });
}

void ReadsAhead::select(const QString &sql)
{
    call([&](TServerMethods1Client &s, QString &r) {
        Packet result;
        s.GetSearchData(r, sql, result);
    });
}
