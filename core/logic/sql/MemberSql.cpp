#include "core/logic/sql/MemberSql.h"

QString BuildMember_SQL()
{
    // Inner joins: a member whose card type or branch row is missing is
    // never listed. "where 1=1" lets callers append "and ..." conditions.
    return QStringLiteral(
        "select M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Fkfs, M_Lxdh, M_Mm, M_Jf, M_Zjhm, M_Xb, "
        "M_Lxdz, M_Money, M_Jsjl, M_Hjgw, M_Jsxq, M_Ygbh, M_JsrID, M_JsrMc, M_Xxly, M_Bz, M_Kkrq, M_Dqrq, M_Idkh, "
        "M_zt, Hylx_Mc, M_Srzt, M_Csrq, Chain.Chain_Name, M_Xfje, M_Skcs, "
        "case M_zt when 0 then '可用' when 1 then '到期' when 2 then '禁用' else '' end as ztsm, "
        "(case when M_Srzt = 0 then '公历' else '农历' end) + isnull(M_Csrq, '') as Csrq, "
        "case when M_Cs = -1 then '不限' else ltrim(str(M_Cs)) end as Cssm, "
        "Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_Dzl, Member.Chain_ID, "
        "M_Ssje, OpenID, NickName "
        "from Member inner join Hylx on Hylx.Hylx_ID = Member.M_Hylx "
        "inner join Chain on Member.Chain_ID = Chain.Chain_ID where 1=1 ");
}
