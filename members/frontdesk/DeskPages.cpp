/*
 * Builds the queries for three of the desk's member lists and loads each into its data set on the
 * frame. The frame calls the loaders by page number once registerDeskPages() has run; the payment
 * list is also reloaded directly after a balance refresh.
 */
#include "members/frontdesk/DeskPages.h"

#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/logic/HyjfQueries.h"
#include "members/logic/PointsLogic.h"

namespace deskpages {

QString paymentsSql(const QString &card)
{
    return QStringLiteral("select Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_Bz, U_Name, Chain_ID, Hyjfjl_Fkfs, ")
        + money::journalKindSql() + QStringLiteral(" from Hyjfjl where Hyjfjl_M_Hykh=") + QuotedStr(card)
        + QStringLiteral(" order by ID desc");
}

QString exchangesSql(const QString &card, const QString &chainId)
{
    return points::deskExchangesSql(card, chainId);
}

// Hyqj_Ts is the difference between the two dates, so the last day is not counted: 1 May to 11 May
// gives 10.
QString leavesSql(const QString &card)
{
    return QStringLiteral("select ID, Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, datediff(day, Hyqj_Begin, Hyqj_End) as Hyqj_Ts, "
                          "U_Name, Hyqj_Bz from Hyqj where Hyqj_Hykh=")
        + QuotedStr(card) + QStringLiteral(" order by ID desc");
}

namespace {
// `list` selects the frame's data set to fill. Without a shown card no query is sent and the list
// keeps its rows.
void load(TF_Hyxf &f, DataSet TF_Hyxf::*list, const QString &sql)
{
    if (!f.shownCard().isEmpty())
        Select_SQL(sql, f.*list);
}
} // namespace

void loadPayments(TF_Hyxf &f) { load(f, &TF_Hyxf::CDS_Hyjftj, paymentsSql(f.shownCard())); }
void loadExchanges(TF_Hyxf &f) { load(f, &TF_Hyxf::CDS_Dhjf, exchangesSql(f.shownCard(), Chain_ID)); }
void loadLeaves(TF_Hyxf &f) { load(f, &TF_Hyxf::CDS_Hyqj, leavesSql(f.shownCard())); }

void registerDeskPages()
{
    frontdesk::registerPageLoader(1, loadPayments);
    frontdesk::registerPageLoader(4, loadExchanges);
    frontdesk::registerPageLoader(5, loadLeaves);
}

} // namespace deskpages
