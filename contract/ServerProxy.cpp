/*
 * Turns typed C++ calls into positional wire calls and back. Each typed method packs its arguments
 * in declaration order, passes them to invoke() with the fixed row of its method, and copies the
 * values it needs out of the reply. The reply repeats the parameters at the same positions and
 * adds one value, so a method with n parameters finds its status or return text at position n. The
 * row numbers and positions here must agree with the method table: a method inserted in the middle
 * shifts every later row.
 */
#include "contract/ServerProxy.h"

#include "contract/ServerMethodTable.h"

TServerMethods1Client::TServerMethods1Client(RpcClient *connection) : TServerMethods1Client(connection, false)
{
}

// The connection is only stored here and first used by invoke(). When it is not owned, the caller
// must keep it alive for as long as calls are made through the proxy.
TServerMethods1Client::TServerMethods1Client(RpcClient *connection, bool ownsConnection)
    : m_connection(connection), m_owns(ownsConnection), m_commands(methods::table().size())
{
}

TServerMethods1Client::~TServerMethods1Client()
{
    // An unowned connection is left untouched, so several proxies can share one as long as at most
    // one of them owns it.
    if (m_owns)
        delete m_connection;
}

// Looks up the row, sends the call and compares the reply with that row before handing it back.
// The typed methods rely on this: they index the reply and read its typed fields without checks of
// their own. The parameters sent are not compared with the row here, so the caller must supply
// them in the right number and order.
QVector<WireValue> TServerMethods1Client::invoke(int index, const QVector<WireValue> &params)
{
    const MethodSpec &spec = methods::table().at(index);
    // The full command, such as "TServerMethods1.Exe_SQL", is joined once per row and kept for
    // later calls.
    if (m_commands[index].isEmpty())
        m_commands[index] = methods::kClassPrefix + QLatin1String(spec.name);
    const QVector<WireValue> reply = m_connection->call(m_commands[index], params);
    // Every parameter comes back, then the status (or the return value).
    if (reply.size() != spec.params.size() + 1)
        throw RpcError(QStringLiteral("服务器应答的参数个数不符（%1）").arg(QLatin1String(spec.name)));
    // Types are compared position by position. This catches a client and a server whose tables
    // differ in type, but not two swapped parameters of the same type.
    for (int i = 0; i < spec.params.size(); ++i)
        if (reply[i].type != spec.params[i].type)
            throw RpcError(QStringLiteral("服务器应答的参数类型不符（%1）").arg(QLatin1String(spec.name)));
    // The extra value is an Integer for a method with a status and a Text for EchoString and
    // ReverseString, whose rows have hasStatus false.
    const WireType last = spec.hasStatus ? WireType::Integer : WireType::Text;
    if (reply.last().type != last)
        throw RpcError(QStringLiteral("服务器应答无效（%1）").arg(QLatin1String(spec.name)));
    return reply;
}

// There is no message text and no status here: position 0 is the parameter sent back, position 1
// the returned text.
QString TServerMethods1Client::EchoString(const QString &Value)
{
    const QVector<WireValue> r = invoke(0, {WireValue::ofText(Value)});
    return r.value(1).text;
}

QString TServerMethods1Client::ReverseString(const QString &Value)
{
    const QVector<WireValue> r = invoke(1, {WireValue::ofText(Value)});
    return r.value(1).text;
}

// The caller's Result_Str travels out too, although it mainly serves to bring the message back.
// U_Name, AppID and Client_Ver also return in positions 1 to 3 but are not read. isSaving() and
// needsSignIn() recognise this method by its name, so renaming it means changing them as well.
int TServerMethods1Client::czydl(QString &Result_Str, const QString &U_Name, const QString &AppID, int Client_Ver)
{
    const QVector<WireValue> r = invoke(2, {WireValue::ofText(Result_Str), WireValue::ofText(U_Name), WireValue::ofText(AppID), WireValue::ofInt(Client_Ver)});
    Result_Str = r[0].text;
    return r[4].integer;
}

// S_ID is sent with the caller's value and then overwritten from position 1, so set it before the
// call if its content matters.
int TServerMethods1Client::Auto_id(QString &Result_Str, QString &S_ID, int ZT)
{
    const QVector<WireValue> r = invoke(3, {WireValue::ofText(Result_Str), WireValue::ofText(S_ID), WireValue::ofInt(ZT)});
    Result_Str = r[0].text;
    S_ID = r[1].text;
    return r[3].integer;
}

// A status is returned, not thrown: RpcError reports a failed call or a malformed reply, while the
// server's own verdict is in the returned number and Result_Str.
int TServerMethods1Client::Exe_SQL(QString &Result_Str, const QString &SqlStr)
{
    const QVector<WireValue> r = invoke(4, {WireValue::ofText(Result_Str), WireValue::ofText(SqlStr)});
    Result_Str = r[0].text;
    return r[2].integer;
}

// V1 goes out as the caller holds it and is replaced by the packet at position 2. If invoke()
// throws, neither V1 nor Result_Str has been changed, because both are assigned after it returns.
int TServerMethods1Client::GetSearchData(QString &Result_Str, const QString &SqlStr, Packet &V1)
{
    const QVector<WireValue> r = invoke(5, {WireValue::ofText(Result_Str), WireValue::ofText(SqlStr), WireValue::ofPacket(V1)});
    Result_Str = r[0].text;
    V1 = r[2].packet;
    return r[3].integer;
}

// The shape shared by many of the methods below: message at 0, one packet at 1, status at 2. The
// packet is const, so the copy in the reply is dropped.
int TServerMethods1Client::Update_Hylx(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(6, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Ygxx(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(7, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Personnel(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(8, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Chain(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(9, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Goods(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(10, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

// Two texts follow the message, which puts the status at 3. Both are Text on the wire, so swapping
// them would pass the type checks unnoticed.
int TServerMethods1Client::Delete_Goods(QString &Result_Str, const QString &Goods_id, const QString &U_Name)
{
    const QVector<WireValue> r = invoke(11, {WireValue::ofText(Result_Str), WireValue::ofText(Goods_id), WireValue::ofText(U_Name)});
    Result_Str = r[0].text;
    return r[3].integer;
}

int TServerMethods1Client::Update_Spxx_lb(QString &Result_Str, const QString &Lbid, const Packet &v0)
{
    const QVector<WireValue> r = invoke(12, {WireValue::ofText(Result_Str), WireValue::ofText(Lbid), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[3].integer;
}

// The packet comes before the three texts, and this order is the one on the wire. Update_Goods_Th
// has the same parameters and differs only in its row, 14 instead of 13.
int TServerMethods1Client::Update_Goods_Jh(QString &Result_Str, const Packet &v0, const QString &Chain_ID, const QString &Chain_Name, const QString &U_Name)
{
    const QVector<WireValue> r = invoke(13, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0), WireValue::ofText(Chain_ID), WireValue::ofText(Chain_Name), WireValue::ofText(U_Name)});
    Result_Str = r[0].text;
    return r[5].integer;
}

int TServerMethods1Client::Update_Goods_Th(QString &Result_Str, const Packet &v0, const QString &Chain_ID, const QString &Chain_Name, const QString &U_Name)
{
    const QVector<WireValue> r = invoke(14, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0), WireValue::ofText(Chain_ID), WireValue::ofText(Chain_Name), WireValue::ofText(U_Name)});
    Result_Str = r[0].text;
    return r[5].integer;
}

// Positions 1 to 3 are the three input packets, so the two dates-as-text references come back at 4
// and 5 and the status at 6.
int TServerMethods1Client::Update_Member(QString &Result_Str, const Packet &v0, const Packet &v1, const Packet &v2, QString &Kkrq, QString &dqrq)
{
    const QVector<WireValue> r = invoke(15, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0), WireValue::ofPacket(v1), WireValue::ofPacket(v2), WireValue::ofText(Kkrq), WireValue::ofText(dqrq)});
    Result_Str = r[0].text;
    Kkrq = r[4].text;
    dqrq = r[5].text;
    return r[6].integer;
}

int TServerMethods1Client::Update_Hyhk(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(16, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

// The second packet moves the status to 3, unlike the one-packet methods around it.
int TServerMethods1Client::Update_Hyxf_Hj(QString &Result_Str, const Packet &v0, const Packet &v1)
{
    const QVector<WireValue> r = invoke(17, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0), WireValue::ofPacket(v1)});
    Result_Str = r[0].text;
    return r[3].integer;
}

int TServerMethods1Client::Update_Hyxf_HjTf(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(18, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Hyxf_Hycz(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(19, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Hyxf_HyczTf(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(20, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Hyxf_Hyhk(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(21, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Sjgl(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(22, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

// With the message as the sole parameter, the status is already at position 1. needsSignIn() asks
// for more than one parameter, so this call and Update_Ygdq need no sign-in; adding a parameter
// would change that.
int TServerMethods1Client::Update_Hydq(QString &Result_Str)
{
    const QVector<WireValue> r = invoke(23, {WireValue::ofText(Result_Str)});
    Result_Str = r[0].text;
    return r[1].integer;
}

int TServerMethods1Client::Update_Ygcz(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(24, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Ygdq(QString &Result_Str)
{
    const QVector<WireValue> r = invoke(25, {WireValue::ofText(Result_Str)});
    Result_Str = r[0].text;
    return r[1].integer;
}

int TServerMethods1Client::Get_Ygznj(QString &Result_Str, const QString &ygid, const QString &hykh, double &znj)
{
    // The double crosses the wire as a currency value, and currencyValue() turns the answer back
    // into a double, so znj may return rounded to what that type can hold.
    const QVector<WireValue> r = invoke(26, {WireValue::ofText(Result_Str), WireValue::ofText(ygid), WireValue::ofText(hykh), WireValue::ofCurrency(znj)});
    Result_Str = r[0].text;
    znj = r[3].currencyValue();
    return r[4].integer;
}

int TServerMethods1Client::Update_Hytg(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(27, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Hyhg(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(28, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

// The reference comes second here, ahead of the two inputs, so it is read from position 1 and not
// from the end.
int TServerMethods1Client::Get_Tsxx(QString &Result_Str, QString &Tsxx, const QString &hykh, const QString &Ygdq)
{
    const QVector<WireValue> r = invoke(29, {WireValue::ofText(Result_Str), WireValue::ofText(Tsxx), WireValue::ofText(hykh), WireValue::ofText(Ygdq)});
    Result_Str = r[0].text;
    Tsxx = r[1].text;
    return r[4].integer;
}

// qjzt must hold a definite value before the call, since it is sent as well as received.
int TServerMethods1Client::Select_Hyqj(QString &Result_Str, const QString &hykh, bool &qjzt)
{
    const QVector<WireValue> r = invoke(30, {WireValue::ofText(Result_Str), WireValue::ofText(hykh), WireValue::ofBool(qjzt)});
    Result_Str = r[0].text;
    qjzt = r[2].boolean;
    return r[3].integer;
}

// Two references of different types return side by side, the flag at 2 and the text at 3. The
// returned status is separate from the flag, so a caller needs to look at both.
int TServerMethods1Client::Select_Yxsd(QString &Result_Str, const QString &hykh, bool &Yxsd, QString &Tsxx)
{
    const QVector<WireValue> r = invoke(31, {WireValue::ofText(Result_Str), WireValue::ofText(hykh), WireValue::ofBool(Yxsd), WireValue::ofText(Tsxx)});
    Result_Str = r[0].text;
    Yxsd = r[2].boolean;
    Tsxx = r[3].text;
    return r[4].integer;
}

int TServerMethods1Client::Update_HySk(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(32, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

// djid is both sent and received; the two packets after it are input only, which leaves the status
// at 4.
int TServerMethods1Client::Update_Hyxf(QString &Result_Str, QString &djid, const Packet &v0, const Packet &v1)
{
    const QVector<WireValue> r = invoke(33, {WireValue::ofText(Result_Str), WireValue::ofText(djid), WireValue::ofPacket(v0), WireValue::ofPacket(v1)});
    Result_Str = r[0].text;
    djid = r[1].text;
    return r[4].integer;
}

int TServerMethods1Client::Update_Sjxf(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(34, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Dhsp(QString &Result_Str, const Packet &v0, const Packet &v1)
{
    const QVector<WireValue> r = invoke(35, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0), WireValue::ofPacket(v1)});
    Result_Str = r[0].text;
    return r[3].integer;
}

// Sends a plain integer where its neighbours send a packet, and invoke() checks that it comes back
// as the type in the table.
int TServerMethods1Client::Update_DeleteDhsp(QString &Result_Str, int ID)
{
    const QVector<WireValue> r = invoke(36, {WireValue::ofText(Result_Str), WireValue::ofInt(ID)});
    Result_Str = r[0].text;
    return r[2].integer;
}

// The bytes are input only. The reply carries them back at position 3, as it does every parameter,
// but they are not copied out.
int TServerMethods1Client::Update_Image(QString &Result_Str, const QString &M_id, const QString &zt, const QByteArray &v1)
{
    const QVector<WireValue> r = invoke(37, {WireValue::ofText(Result_Str), WireValue::ofText(M_id), WireValue::ofText(zt), WireValue::ofBytes(v1)});
    Result_Str = r[0].text;
    return r[4].integer;
}

// Four texts precede the two result packets, so v0 is at 5, v1 at 6 and the status at 7. Both
// packets are replaced even when the status reports a refusal, so check the status before using
// them.
int TServerMethods1Client::Select_Yybb(QString &Result_Str, const QString &rq1, const QString &rq2, const QString &U_Name, const QString &Chain_ID, Packet &v0, Packet &v1)
{
    const QVector<WireValue> r = invoke(38, {WireValue::ofText(Result_Str), WireValue::ofText(rq1), WireValue::ofText(rq2), WireValue::ofText(U_Name), WireValue::ofText(Chain_ID), WireValue::ofPacket(v0), WireValue::ofPacket(v1)});
    Result_Str = r[0].text;
    v0 = r[5].packet;
    v1 = r[6].packet;
    return r[7].integer;
}

int TServerMethods1Client::Update_Kq_Xm(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(39, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Update_Kq_Qjlx(QString &Result_Str, const Packet &v0)
{
    const QVector<WireValue> r = invoke(40, {WireValue::ofText(Result_Str), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    return r[2].integer;
}

int TServerMethods1Client::Delete_Hyxx(QString &Result_Str, const QString &hykh, const QString &u_name)
{
    const QVector<WireValue> r = invoke(41, {WireValue::ofText(Result_Str), WireValue::ofText(hykh), WireValue::ofText(u_name)});
    Result_Str = r[0].text;
    return r[3].integer;
}

// Kkrq and dqrq come back at 3 and 4, after the two input texts; in Update_Member the same pair
// sits one position later.
int TServerMethods1Client::Hykk(QString &Result_Str, const QString &hykh, const QString &u_name, QString &Kkrq, QString &dqrq)
{
    const QVector<WireValue> r = invoke(42, {WireValue::ofText(Result_Str), WireValue::ofText(hykh), WireValue::ofText(u_name), WireValue::ofText(Kkrq), WireValue::ofText(dqrq)});
    Result_Str = r[0].text;
    Kkrq = r[3].text;
    dqrq = r[4].text;
    return r[5].integer;
}

// The counterpart of Update_Image in direction: v1 is replaced with the bytes at position 2,
// whatever the caller had in it.
int TServerMethods1Client::Read_Image(QString &Result_Str, const QString &p_id, QByteArray &v1)
{
    const QVector<WireValue> r = invoke(43, {WireValue::ofText(Result_Str), WireValue::ofText(p_id), WireValue::ofBytes(v1)});
    Result_Str = r[0].text;
    v1 = r[2].bytes;
    return r[3].integer;
}

// Row 44 is the last one used here. The two inputs, a text and an integer, come back unread at 1
// and 2, and v0 takes the packet at 3.
int TServerMethods1Client::Select_wxSelectUser(QString &Result_Str, const QString &str, int wxSelect, Packet &v0)
{
    const QVector<WireValue> r = invoke(44, {WireValue::ofText(Result_Str), WireValue::ofText(str), WireValue::ofInt(wxSelect), WireValue::ofPacket(v0)});
    Result_Str = r[0].text;
    v0 = r[3].packet;
    return r[4].integer;
}
