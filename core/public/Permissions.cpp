/*
 * Answers whether the operator may use an item, from the permission strings in Qx, and shows the
 * denial when Check_Qx refuses.
 */
#include "core/public/Permissions.h"

#include "core/public/Login.h"
#include "platform/base/ui/MessageSink.h"

namespace qx {

QString allRights()
{
    return QString(65, QLatin1Char('1'));
}

QString noRights()
{
    return QString(65, QLatin1Char('0'));
}

} // namespace qx

bool Qx_Allowed(int module, int item)
{
    // Answered before Qx is indexed, which keeps the index within its seven entries; such a module
    // or item counts as allowed.
    if (module < 1 || module > 6 || item < 1)
        return true;
    return qx::granted(Qx[module], item);
}

bool Check_Qx(int module, int item)
{
    if (Qx_Allowed(module, item))
        return true;
    Popedom();
    return false;
}

void Popedom()
{
    msg::box(MsgIcon::Information, QStringLiteral("提示"), QStringLiteral("您没有权限操作该功能！"), MsgOk, MsgOk);
}
