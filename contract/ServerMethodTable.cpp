#include "contract/ServerMethodTable.h"

#include <QHash>

namespace methods {

namespace {

constexpr WireType T = WireType::Text;
constexpr WireType I = WireType::Integer;
constexpr WireType B = WireType::Boolean;
constexpr WireType C = WireType::Currency;
constexpr WireType P = WireType::Packet;
constexpr WireType Y = WireType::Bytes;

MethodParam in(const char *n, WireType t) { return MethodParam{n, t, false}; }
MethodParam var(const char *n, WireType t) { return MethodParam{n, t, true}; }

// Business methods take the message text first; it always comes back.
QVector<MethodParam> biz(std::initializer_list<MethodParam> rest)
{
    QVector<MethodParam> p{var("Result_Str", T)};
    for (const MethodParam &m : rest)
        p.append(m);
    return p;
}

QVector<MethodSpec> build()
{
    int n = 0;
    auto m = [&n](const char *name, QVector<MethodParam> params, bool status = true) {
        return MethodSpec{++n, name, std::move(params), status};
    };
    const auto one = [](const char *name) { return biz({in(name, P)}); };
    return {
        m("EchoString", {in("Value", T)}, false),
        m("ReverseString", {in("Value", T)}, false),
        m("czydl", biz({in("U_Name", T), in("AppID", T), in("Client_Ver", I)})),
        m("Auto_id", biz({var("S_ID", T), in("ZT", I)})),
        m("Exe_SQL", biz({in("SqlStr", T)})),
        m("GetSearchData", biz({in("SqlStr", T), var("V1", P)})),
        m("Update_Hylx", one("v0")),
        m("Update_Ygxx", one("v0")),
        m("Update_Personnel", one("v0")),
        m("Update_Chain", one("v0")),
        m("Update_Goods", one("v0")),
        m("Delete_Goods", biz({in("Goods_id", T), in("U_Name", T)})),
        m("Update_Spxx_lb", biz({in("Lbid", T), in("v0", P)})),
        m("Update_Goods_Jh", biz({in("v0", P), in("Chain_ID", T), in("Chain_Name", T), in("U_Name", T)})),
        m("Update_Goods_Th", biz({in("v0", P), in("Chain_ID", T), in("Chain_Name", T), in("U_Name", T)})),
        m("Update_Member", biz({in("v0", P), in("v1", P), in("v2", P), var("Kkrq", T), var("dqrq", T)})),
        m("Update_Hyhk", one("v0")),
        m("Update_Hyxf_Hj", biz({in("v0", P), in("v1", P)})),
        m("Update_Hyxf_HjTf", one("v0")),
        m("Update_Hyxf_Hycz", one("v0")),
        m("Update_Hyxf_HyczTf", one("v0")),
        m("Update_Hyxf_Hyhk", one("v0")),
        m("Update_Sjgl", one("v0")),
        m("Update_Hydq", biz({})),
        m("Update_Ygcz", one("v0")),
        m("Update_Ygdq", biz({})),
        m("Get_Ygznj", biz({in("ygid", T), in("hykh", T), var("znj", C)})),
        m("Update_Hytg", one("v0")),
        m("Update_Hyhg", one("v0")),
        m("Get_Tsxx", biz({var("Tsxx", T), in("hykh", T), in("Ygdq", T)})),
        m("Select_Hyqj", biz({in("hykh", T), var("qjzt", B)})),
        m("Select_Yxsd", biz({in("hykh", T), var("Yxsd", B), var("Tsxx", T)})),
        m("Update_HySk", one("v0")),
        m("Update_Hyxf", biz({var("djid", T), in("v0", P), in("v1", P)})),
        m("Update_Sjxf", one("v0")),
        m("Update_Dhsp", biz({in("v0", P), in("v1", P)})),
        m("Update_DeleteDhsp", biz({in("ID", I)})),
        m("Update_Image", biz({in("M_id", T), in("zt", T), in("v1", Y)})),
        m("Select_Yybb", biz({in("rq1", T), in("rq2", T), in("U_Name", T), in("Chain_ID", T), var("v0", P), var("v1", P)})),
        m("Update_Kq_Xm", one("v0")),
        m("Update_Kq_Qjlx", one("v0")),
        m("Delete_Hyxx", biz({in("hykh", T), in("u_name", T)})),
        m("Hykk", biz({in("hykh", T), in("u_name", T), var("Kkrq", T), var("dqrq", T)})),
        m("Read_Image", biz({in("p_id", T), var("v1", Y)})),
        m("Select_wxSelectUser", biz({in("str", T), in("wxSelect", I), var("v0", P)})),
    };
}

} // namespace

const QVector<MethodSpec> &table()
{
    static const QVector<MethodSpec> t = build();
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
    return it == index.constEnd() ? nullptr : &table()[*it];
}

} // namespace methods
