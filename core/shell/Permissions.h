#pragma once
// Permission strings: one text of "1"/"0" per module, character N grants or
// denies item N of that module's fixed item list. The lists are named here
// once; the group editor shows them, the screens check them.

#include <QString>
#include <QStringList>

namespace qx {

// Module numbers: the index into the login state's Qx array.
enum Module {
    Hyxf = 1, // 会员消费 (front desk)
    Hygl = 2, // 会员管理
    Spgl = 3, // 商品管理
    Ygkq = 4, // 员工考勤
    Tjbb = 5, // 统计报表
    Xtsz = 6, // 系统设置
    Mobile = 7 // 手机端: stored for the mobile client, never loaded or checked here
};

// Column of U_Qx that stores a module's string ("Qx_Hyxf" ... "Qx_Mobile").
QString columnName(int module);
// The tab text of a module in the group editor ("会员消费" ...).
QString moduleTitle(int module);
// The module's items in list order (item N is at index N-1).
const QStringList &items(int module);
// "1、会员健身登记": how the group editor shows item N.
QString itemCaption(int module, int item);

// Item numbers that screens of this shell check by name.
namespace item {
constexpr int Hygl_Yxhy = 1;   // 意向会员: the prospects button
constexpr int Tjbb_Yybb = 7;   // 营业报表: the business-report button
constexpr int Xtsz_Fdsz = 7;   // 分店设置: the branches, also where another dialog adds one
constexpr int Xtsz_Qtsz = 8;   // 其它设置
constexpr int Xtsz_Qxz = 9;    // 权限组设置
constexpr int Xtsz_Jbgl = 10;  // 交班管理
constexpr int Xtsz_Dxqf = 11;  // 短信群发
constexpr int Xtsz_Xtcsh = 12; // 系统初始化
} // namespace item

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
