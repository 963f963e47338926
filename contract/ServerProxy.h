#pragma once
// The typed proxy of the application server: one method per server method,
// in declaration order. A business method takes the message text first and
// returns the server's status; `var` parameters (references) go out with
// the caller's value and come back with the server's. Every method throws
// RpcError when the call cannot be made.

#include "platform/base/data/Packet.h"
#include "platform/base/rpc/RpcClient.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class TServerMethods1Client {
public:
    explicit TServerMethods1Client(RpcClient *connection);
    TServerMethods1Client(RpcClient *connection, bool ownsConnection);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    RpcClient *connection() const { return m_connection; }

    QString EchoString(const QString &Value);
    QString ReverseString(const QString &Value);
    int czydl(QString &Result_Str, const QString &U_Name, const QString &AppID, int Client_Ver);
    int Auto_id(QString &Result_Str, QString &S_ID, int ZT);
    int Exe_SQL(QString &Result_Str, const QString &SqlStr);
    int GetSearchData(QString &Result_Str, const QString &SqlStr, Packet &V1);
    int Update_Hylx(QString &Result_Str, const Packet &v0);
    int Update_Ygxx(QString &Result_Str, const Packet &v0);
    int Update_Personnel(QString &Result_Str, const Packet &v0);
    int Update_Chain(QString &Result_Str, const Packet &v0);
    int Update_Goods(QString &Result_Str, const Packet &v0);
    int Delete_Goods(QString &Result_Str, const QString &Goods_id, const QString &U_Name);
    int Update_Spxx_lb(QString &Result_Str, const QString &Lbid, const Packet &v0);
    int Update_Goods_Jh(QString &Result_Str, const Packet &v0, const QString &Chain_ID, const QString &Chain_Name, const QString &U_Name);
    int Update_Goods_Th(QString &Result_Str, const Packet &v0, const QString &Chain_ID, const QString &Chain_Name, const QString &U_Name);
    int Update_Member(QString &Result_Str, const Packet &v0, const Packet &v1, const Packet &v2, QString &Kkrq, QString &dqrq);
    int Update_Hyhk(QString &Result_Str, const Packet &v0);
    int Update_Hyxf_Hj(QString &Result_Str, const Packet &v0, const Packet &v1);
    int Update_Hyxf_HjTf(QString &Result_Str, const Packet &v0);
    int Update_Hyxf_Hycz(QString &Result_Str, const Packet &v0);
    int Update_Hyxf_HyczTf(QString &Result_Str, const Packet &v0);
    int Update_Hyxf_Hyhk(QString &Result_Str, const Packet &v0);
    int Update_Sjgl(QString &Result_Str, const Packet &v0);
    int Update_Hydq(QString &Result_Str);
    int Update_Ygcz(QString &Result_Str, const Packet &v0);
    int Update_Ygdq(QString &Result_Str);
    int Get_Ygznj(QString &Result_Str, const QString &ygid, const QString &hykh, double &znj);
    int Update_Hytg(QString &Result_Str, const Packet &v0);
    int Update_Hyhg(QString &Result_Str, const Packet &v0);
    int Get_Tsxx(QString &Result_Str, QString &Tsxx, const QString &hykh, const QString &Ygdq);
    int Select_Hyqj(QString &Result_Str, const QString &hykh, bool &qjzt);
    int Select_Yxsd(QString &Result_Str, const QString &hykh, bool &Yxsd, QString &Tsxx);
    int Update_HySk(QString &Result_Str, const Packet &v0);
    int Update_Hyxf(QString &Result_Str, QString &djid, const Packet &v0, const Packet &v1);
    int Update_Sjxf(QString &Result_Str, const Packet &v0);
    int Update_Dhsp(QString &Result_Str, const Packet &v0, const Packet &v1);
    int Update_DeleteDhsp(QString &Result_Str, int ID);
    int Update_Image(QString &Result_Str, const QString &M_id, const QString &zt, const QByteArray &v1);
    int Select_Yybb(QString &Result_Str, const QString &rq1, const QString &rq2, const QString &U_Name, const QString &Chain_ID, Packet &v0, Packet &v1);
    int Update_Kq_Xm(QString &Result_Str, const Packet &v0);
    int Update_Kq_Qjlx(QString &Result_Str, const Packet &v0);
    int Delete_Hyxx(QString &Result_Str, const QString &hykh, const QString &u_name);
    int Hykk(QString &Result_Str, const QString &hykh, const QString &u_name, QString &Kkrq, QString &dqrq);
    int Read_Image(QString &Result_Str, const QString &p_id, QByteArray &v1);
    int Select_wxSelectUser(QString &Result_Str, const QString &str, int wxSelect, Packet &v0);

private:
    // Lays out the call of method `index` of the method table, checks the
    // reply's shape and returns its values.
    QVector<WireValue> invoke(int index, const QVector<WireValue> &params);

    RpcClient *m_connection;
    bool m_owns;
    // Command texts, made on first use like the commands they stand for.
    QVector<QString> m_commands;
};
