// Settings: Update_Chain saves one branch from the branch dialog, and
// Update_Xtcsh empties the parts of the database the initialisation
// dialog names, all in the session's one transaction.

#include "contract/InitBoxes.h"
#include "contract/PermissionItems.h"
#include "contract/JournalKind.h"
#include "contract/packets/ChainPacket.h"
#include "server/MethodArgs.h"
#include "server/methods/RowView.h"

#include <QHash>

int handlers::Update_Chain(MethodContext &c, args::Update_Chain &a)
{
    const Packet &p = a.v0();
    if (p.rows.isEmpty() || p.fieldIndex(QStringLiteral("Chain_ID")) < 0 || p.fieldIndex(QStringLiteral("zt")) < 0)
        return a.fail(QStringLiteral("分店数据不完整，不能保存！"));
    const RowView r(p);
    auto text = [&](const char *f) { return r.text(f).trimmed(); };

    const QString id = text("Chain_ID");
    const QString name = text("Chain_Name");
    const bool stop = r.boolean("Chain_Stop");
    const int zt = r.integer("zt");
    if (id.isEmpty())
        return a.fail(QStringLiteral("分店编号不能为空，请重新输入！"));
    if (name.isEmpty())
        return a.fail(QStringLiteral("分店名称不能为空，请重新输入！"));
    if (zt != 0 && zt != 1)
        return a.fail(QStringLiteral("分店数据不完整，不能保存！"));
    // The head office keeps the operators and members nobody moved; a
    // client that skipped its own check must not take it out of use.
    if (stop && id == packets::headOfficeId())
        return a.fail(QStringLiteral("总店不能停止使用！"));

    const QVariantList values = {name, text("Chain_Tel"), text("Chain_Address"), text("Chain_bz"), stop ? 1 : 0};
    QString error;
    QVariant stored;
    if (!c.db.value(QStringLiteral("SELECT Chain_Name FROM Chain WHERE Chain_ID = ?"), {id}, &stored, &error))
        return a.fail(QStringLiteral("保存分店失败：") + error);

    if (zt == 0) {
        if (stored.isValid())
            return a.fail(QStringLiteral("分店编号已经存在，请重新输入！"));
        QVariantList params{id};
        params += values;
        if (!c.db.exec(QStringLiteral("INSERT INTO Chain (Chain_ID, Chain_Name, Chain_Tel, Chain_Address, Chain_bz, Chain_Stop) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       params, &error))
            return a.fail(QStringLiteral("保存分店失败：") + error);
        return 0;
    }

    if (!stored.isValid())
        return a.fail(QStringLiteral("分店编号“%1”不存在，不能修改！").arg(id));
    QVariantList params = values;
    params << id;
    if (!c.db.exec(QStringLiteral("UPDATE Chain SET Chain_Name = ?, Chain_Tel = ?, Chain_Address = ?, Chain_bz = ?, "
                                  "Chain_Stop = ? WHERE Chain_ID = ?"),
                   params, &error))
        return a.fail(QStringLiteral("保存分店失败：") + error);

    // Lists select operators, stock and check-ins by the branch name they
    // carry; staff know their branch by name only. The stored name is the
    // one to follow: the packet's old name is only what the dialog saw.
    const QString oldName = stored.toString();
    if (oldName != name) {
        const bool ok = c.db.exec(QStringLiteral("UPDATE Users SET Chain_Name = ? WHERE Chain_ID = ?"), {name, id}, &error)
            && c.db.exec(QStringLiteral("UPDATE Stock SET Chain_Name = ? WHERE Chain_ID = ?"), {name, id}, &error)
            && c.db.exec(QStringLiteral("UPDATE Member_Sk SET Chain_Name = ? WHERE Chain_ID = ?"), {name, id}, &error)
            && c.db.exec(QStringLiteral("UPDATE Personnel SET Chain_Name = ? WHERE Chain_Name = ? COLLATE BINARY"),
                         {name, oldName}, &error);
        if (!ok)
            return a.fail(QStringLiteral("保存分店失败：") + error);
    }
    return 0;
}

namespace {

struct InitBox {
    const char *name;
    const char *title;
    QStringList statements;
};

QStringList deleteAll(std::initializer_list<const char *> tables)
{
    QStringList out;
    for (const char *t : tables)
        out << QStringLiteral("DELETE FROM %1").arg(QLatin1String(t));
    return out;
}

// Lockers rented by a member cannot be deleted (a schema trigger refuses);
// the box that deletes them frees them first.
const QString kFreeLockers = QStringLiteral("UPDATE Ygxx SET Ygxx_zt = 0, Ygxx_Hykh = '', Ygxx_Dqrq = '' WHERE Ygxx_Hykh <> ''");
const QString kGoodsClassBranches = QStringLiteral("DELETE FROM Goods_Class WHERE Father_Num <> '0'");

const QList<InitBox> &initBoxes()
{
    static const QList<InitBox> boxes = [] {
        QList<InitBox> b;
        b << InitBox{"CheckBox_Hyxx_Hyxx", "所有会员信息", deleteAll({"Member"})};
        b << InitBox{"CheckBox_Hyxx_Hyczjl", "会员交费记录", deleteAll({"Hyczjl", "Hylxjfjl"})};
        b << InitBox{"CheckBox_Hyxx_Hydjjl", "会员登记记录", deleteAll({"Member_Sk"})};
        b << InitBox{"CheckBox_Hyxx_Hysjtx", "会员事件提醒", deleteAll({"Sjtx"})};
        b << InitBox{"CheckBox_Hyxx_Hyqj", "会员请假", deleteAll({"Hyqj"})};
        b << InitBox{"CheckBox_Hyxx_Hyxfjl", "会员消费记录",
                     QStringList{QStringLiteral("DELETE FROM Hyjfjl WHERE Hyjfjl_zt = %1").arg(journalKindValue(JournalKind::Sale)),
                                 QStringLiteral("DELETE FROM StockChange WHERE zt IN (4, 5)")}
                         + deleteAll({"Consumption"})};
        b << InitBox{"CheckBox_Hyxx_Gmsjjl", "购买私教记录",
                     deleteAll({"Sjgl"}) << QStringLiteral("DELETE FROM Hyjfjl WHERE Hyjfjl_zt = %1").arg(journalKindValue(JournalKind::Lesson))};
        b << InitBox{"CheckBox_Hyxx_Sjxfjl", "私教消费记录", deleteAll({"Sjxf"})};
        b << InitBox{"CheckBox_Hyxx_Dhspjl", "兑换商品记录",
                     deleteAll({"Member_jfjl", "Exchange"}) << QStringLiteral("DELETE FROM StockChange WHERE zt IN (6, 7)")};
        b << InitBox{"CheckBox_Hyxx_Ygczjl", "衣柜出租记录",
                     deleteAll({"Yhjfjl"}) << QStringLiteral("DELETE FROM Hyjfjl WHERE Hyjfjl_zt IN (%1)")
                                                    .arg(journalKindValues({JournalKind::LockerRental, JournalKind::LockerReturn}))};
        b << InitBox{"CheckBox_Hyxx_Hygz", "会员挂账",
                     QStringList{QStringLiteral("DELETE FROM Hyjfjl WHERE Hyjfjl_Fkfs = '挂账'")}};
        b << InitBox{"CheckBox_Spxx_Spxx", "所有商品信息", deleteAll({"Goods"}) << kGoodsClassBranches};
        b << InitBox{"CheckBox_Spxx_Spkcql", "商品库存清零", QStringList{QStringLiteral("UPDATE Stock SET Stock_Sl = 0")}};
        b << InitBox{"CheckBox_Spxx_Spjhjl", "商品进货记录", QStringList{QStringLiteral("DELETE FROM StockChange WHERE zt = 2")}};
        b << InitBox{"CheckBox_Spxx_Spthjl", "商品退货记录", QStringList{QStringLiteral("DELETE FROM StockChange WHERE zt = 3")}};
        b << InitBox{"CheckBox_Qtxx_Hylx", "会员类型", deleteAll({"Hylx"})};
        b << InitBox{"CheckBox_Qtxx_Ygxx", "衣柜信息", QStringList{kFreeLockers} + deleteAll({"Ygxx"})};
        b << InitBox{"CheckBox_Qtxx_Personel", "员工信息", deleteAll({"Personnel"})};
        b << InitBox{"CheckBox_Qtxx_Ygqdjl", "员工签到记录", deleteAll({"Kq_Ygqkjl"})};

        QStringList all{QStringLiteral("DELETE FROM Chain WHERE Chain_ID <> '01'")};
        all += deleteAll({"Consumption", "Exchange", "Goods"});
        all << kGoodsClassBranches;
        all += deleteAll({"Hyczjl", "Hyjfjl", "Hylxjfjl", "Hyqj", "Kq_Sbsd", "Kq_Ygqj", "Kq_Ygqkjl", "Member", "Member_Hk",
                          "Member_jfjl", "Member_Sk", "Personnel", "Sjgl", "Sjtx", "Sjxf", "Sjxm", "SMS_Record"});
        all << QStringLiteral("UPDATE SMS_SYS SET SMS_Name = '', SMS_Pass = '', Auto_dl = 0");
        all += deleteAll({"Stock", "StockChange", "Temp_Hyxx"});
        // The group goes only when no operator kept uses it: the built-in
        // operator keeps the group it signs in with.
        all << QStringLiteral("DELETE FROM U_Qx WHERE Qx_Name = '系统管理员' "
                              "AND NOT EXISTS (SELECT 1 FROM Users WHERE Users.Qx_Name = U_Qx.Qx_Name)");
        all += deleteAll({"UseLog"});
        all << QStringLiteral("DELETE FROM Users WHERE U_Name <> 'admin' COLLATE BINARY");
        // The operator kept goes to the head office, whose members it lists.
        all << QStringLiteral("UPDATE Users SET Chain_ID = '01', "
                              "Chain_Name = coalesce((SELECT Chain_Name FROM Chain WHERE Chain_ID = '01'), Chain_Name)");
        all << kFreeLockers;
        all += deleteAll({"Ygxx", "Yhjfjl"});
        b << InitBox{"CheckBox_All_Syxx", "清除所有信息", all};

        b << InitBox{"CheckBox_All_Hyxx", "清除所有会员信息",
                     deleteAll({"Hyczjl", "Hyjfjl", "Hylx", "Hylxjfjl", "Hyqj", "Member", "Member_Hk", "Member_jfjl",
                                "Member_Sk", "Sjgl", "Sjtx", "Sjxf", "Sjxm", "Temp_Hyxx"})};
        b << InitBox{"CheckBox_All_Jfxx", "清除所有交费信息",
                     deleteAll({"Consumption", "Exchange", "Hyczjl", "Hyjfjl", "Hylxjfjl", "Yhjfjl"})};
        b << InitBox{"CheckBox_All_Kqxx", "清除所有考勤信息", deleteAll({"Kq_Sbsd", "Kq_Ygqj", "Kq_Ygqkjl"})};
        return b;
    }();
    return boxes;
}

} // namespace

int handlers::Update_Xtcsh(MethodContext &c, args::Update_Xtcsh &a)
{
    // The right is read afresh, so a group changed since the operator
    // signed in counts, and a desk that skipped its own check (an older
    // client, a fault) is refused. It is no barrier against a hostile
    // client: any connection that holds the connection password may sign
    // in by name (czydl) and send SQL of its own, as the design keeps.
    const QString op = c.operatorName;
    if (op.isEmpty())
        return a.fail(QStringLiteral("操作员未登录，不能初始化！"));
    if (op != QLatin1String("admin")) {
        Packet found;
        QString error;
        if (!c.db.query(QStringLiteral("SELECT U_Qx.ID, coalesce(U_Qx.Qx_Xtsz, '') FROM Users LEFT JOIN U_Qx "
                                       "ON Users.Qx_Name = U_Qx.Qx_Name WHERE Users.U_Name = ? COLLATE BINARY"),
                        {op}, &found, &error))
            return a.fail(QStringLiteral("系统初始化失败：") + error);
        if (found.rows.isEmpty())
            return a.fail(QStringLiteral("操作员\"%1\"不存在！").arg(op));
        // A group without a row grants nothing; a group's string shorter
        // than the item (saved before it existed) allows it, as on the desk.
        const PacketRow &row = found.rows.first();
        const QString rights = row.at(1).toString();
        if (!row.at(0).isValid()
            || !qx::granted(rights, qx::item::Xtsz_Xtcsh))
            return a.fail(QStringLiteral("您没有权限操作该功能！"));
    }

    const QStringList named = initboxes::split(a.message());
    QHash<QString, const InitBox *> byName;
    for (const InitBox &b : initBoxes())
        byName.insert(QString::fromLatin1(b.name), &b);
    for (const QString &n : named)
        if (!byName.contains(n))
            return a.fail(QStringLiteral("未知的初始化项目：%1").arg(n));

    for (const InitBox &b : initBoxes()) {
        if (!named.contains(QString::fromLatin1(b.name)))
            continue;
        for (const QString &sql : b.statements) {
            QString error;
            if (!c.db.exec(sql, {}, &error))
                return a.fail(QStringLiteral("“%1”初始化失败：%2").arg(QString::fromUtf8(b.title), error));
        }
    }
    c.log(QStringLiteral("operator %1 initialised: %2").arg(op, named.join(QStringLiteral(", "))));
    a.setMessage(QString());
    return 0;
}
