#pragma once
// The permission table both ends read: the modules, each module's fixed
// list of items, and the names the code checks items by. A permission
// string holds one "1"/"0" per item of its module; character N grants or
// denies item N. The group editor shows the lists, the screens and the
// server check items by these names, never by a number of their own.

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

// Item numbers, by module, in the order of items(module).
namespace item {
constexpr int none = 0; // an action that needs no right
// 会员消费
constexpr int Hyxf_Jsdj = 1;   // 会员健身登记
constexpr int Hyxf_Tjxf = 2;   // 添加消费
constexpr int Hyxf_Hyth = 3;   // 会员退货
constexpr int Hyxf_Hjxf = 4;   // 会籍续费
constexpr int Hyxf_Hjtf = 5;   // 会籍退费
constexpr int Hyxf_Czjf = 6;   // 储值交费
constexpr int Hyxf_Cztf = 7;   // 储值退费
constexpr int Hyxf_Gmsj = 8;   // 购买私教
constexpr int Hyxf_Sjxf = 9;   // 私教消费
constexpr int Hyxf_Tjtx = 10;  // 添加提醒
constexpr int Hyxf_Xgtx = 11;  // 修改提醒
constexpr int Hyxf_Sctx = 12;  // 删除提醒
constexpr int Hyxf_Tjdh = 13;  // 添加兑换商品
constexpr int Hyxf_Scdh = 14;  // 删除兑换商品
constexpr int Hyxf_Tjqj = 15;  // 添加会员请假
constexpr int Hyxf_Hyxj = 16;  // 会员销假
constexpr int Hyxf_Scqj = 17;  // 删除会员请假
constexpr int Hyxf_Xzyg = 18;  // 选择衣柜
constexpr int Hyxf_Ygxf = 19;  // 衣柜续费
constexpr int Hyxf_Xzjl = 20;  // 选择教练
constexpr int Hyxf_Qcjl = 21;  // 清除教练
constexpr int Hyxf_Xgdj = 22;  // 消费时修改单价
constexpr int Hyxf_Xgzje = 23; // 消费时修改总金额
// 会员管理
constexpr int Hygl_Yxhy = 1;   // 意向会员
constexpr int Hygl_Ckhy = 2;   // 查看会员信息
constexpr int Hygl_Tjhy = 3;   // 添加会员信息
constexpr int Hygl_Xghy = 4;   // 修改会员信息
constexpr int Hygl_Schy = 5;   // 删除会员信息
constexpr int Hygl_Dcdy = 6;   // 导出打印会员信息
constexpr int Hygl_Drhy = 7;   // 导入会员信息
constexpr int Hygl_Hjxf = 8;   // 会籍续费
constexpr int Hygl_Hjtf = 9;   // 会籍退费
constexpr int Hygl_Jfcx = 10;  // 会员交费查询
constexpr int Hygl_Czjf = 11;  // 储值交费
constexpr int Hygl_Cztf = 12;  // 储值退费
constexpr int Hygl_Hyhk = 13;  // 会员还款
constexpr int Hygl_Hyqj = 14;  // 会员请假
constexpr int Hygl_Sjgl = 15;  // 私教管理
constexpr int Hygl_Sjtx = 16;  // 事件提醒
constexpr int Hygl_Yggl = 17;  // 衣柜管理
constexpr int Hygl_Xgss = 18;  // 添加会员时修改实收金额
constexpr int Hygl_Xgts = 19;  // 修改有效天数或次数
constexpr int Hygl_Xgzp = 20;  // 修改照片
constexpr int Hygl_Hyhka = 21; // 会员换卡
constexpr int Hygl_Xgmm = 22;  // 修改会员密码
constexpr int Hygl_Zdyxf = 23; // 自定义会籍续费
// 商品管理
constexpr int Spgl_Spxx = 1; // 商品信息
constexpr int Spgl_Kccx = 2; // 库存查询
constexpr int Spgl_Spjh = 3; // 商品进货
constexpr int Spgl_Spth = 4; // 商品退货
constexpr int Spgl_Cgcx = 5; // 商品采购查询
constexpr int Spgl_Xscx = 6; // 商品销售查询
// 员工考勤
constexpr int Ygkq_Ygsz = 1; // 员工设置
constexpr int Ygkq_Sbsj = 2; // 上班时间设置
constexpr int Ygkq_Kqgz = 3; // 考勤规则
constexpr int Ygkq_Ygkq = 4; // 员工考勤
constexpr int Ygkq_Ygqj = 5; // 员工请假
constexpr int Ygkq_Kqjl = 6; // 考勤记录查询
constexpr int Ygkq_Kqhz = 7; // 考勤汇总
// 统计报表
constexpr int Tjbb_Xftj = 1; // 会员消费统计
constexpr int Tjbb_Dhtj = 2; // 兑换商品统计
constexpr int Tjbb_Jftj = 3; // 会员交费统计
constexpr int Tjbb_Sjtj = 4; // 私教消费统计
constexpr int Tjbb_Yjtj = 5; // 员工业绩统计
constexpr int Tjbb_Lftj = 6; // 会员来访统计
constexpr int Tjbb_Yybb = 7; // 营业报表
// 系统设置
constexpr int Xtsz_Hylx = 1;   // 会员类型
constexpr int Xtsz_Ygsz = 2;   // 衣柜设置
constexpr int Xtsz_Rysz = 3;   // 员工设置
constexpr int Xtsz_Czy = 4;    // 操作员设置
constexpr int Xtsz_Dysz = 5;   // 打印设置
constexpr int Xtsz_Czrz = 6;   // 操作日志
constexpr int Xtsz_Fdsz = 7;   // 分店设置, also where another dialog adds a branch
constexpr int Xtsz_Qtsz = 8;   // 其它设置
constexpr int Xtsz_Qxz = 9;    // 权限组设置
constexpr int Xtsz_Jbgl = 10;  // 交班管理
constexpr int Xtsz_Dxqf = 11;  // 短信群发
constexpr int Xtsz_Xtcsh = 12; // 系统初始化
} // namespace item

// Whether a stored permission string grants `item`: granted unless
// character `item` is "0"; a shorter string (a group saved before the item
// existed) grants it.
bool granted(const QString &rights, int item);

} // namespace qx
