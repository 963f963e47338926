#pragma once
// The signed-in operator's rights: one permission string per module of the
// contract's table (contract/PermissionItems.h), checked by item name.

#include "contract/PermissionItems.h"

#include <QString>

namespace qx {

// The full-rights string the operator "admin" gets in every module.
QString allRights();
// The string of an operator whose group has no row: every item denied.
QString noRights();

} // namespace qx

// Item `item` of module `module` is allowed unless character `item` of
// Qx[module] is "0"; a shorter or empty string (a group saved before the
// item existed) allows it. An operator without a group row holds
// noRights(), never an empty string.
bool Qx_Allowed(int module, int item);
// The check of a guarded action: allowed, or shows the denial (Popedom)
// and returns false.
bool Check_Qx(int module, int item);
// The denial dialog "您没有权限操作该功能！" (title "提示", OK "确定").
void Popedom();
