// The member actions that several screens start (front desk, member list):
// each reads what the dialog needs, runs it modally and frees it.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/shared/U_Public.h"
#include "core/shell/Setup.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"

#include <QLabel>
#include <memory>

namespace memberactions {

namespace {

// The member row with the columns of Member_SQL; false when it could not
// be read or does not exist.
bool readMember(const QString &card, DataSet &row)
{
    const QString base = Member_SQL.isEmpty() ? BuildMember_SQL() : Member_SQL;
    return Select_SQL(base + QStringLiteral(" and M_Hykh=") + QuotedStr(card), row) && !row.isEmpty();
}

// Runs the global dialog and frees it; the fingerprint routing tests the
// global, so it is reset before the form goes.
bool runMemberDialog(const std::function<void(TF_Hygl_HyxxAdd *)> &prepare, QString *savedCard)
{
    F_Hygl_HyxxAdd = new TF_Hygl_HyxxAdd(nullptr);
    std::unique_ptr<TF_Hygl_HyxxAdd> owner(F_Hygl_HyxxAdd);
    if (prepare)
        prepare(F_Hygl_HyxxAdd);
    const bool ok = lists::execDialog(F_Hygl_HyxxAdd) == QDialog::Accepted;
    if (ok && savedCard)
        *savedCard = F_Hygl_HyxxAdd->savedCard();
    F_Hygl_HyxxAdd = nullptr;
    return ok;
}

} // namespace

bool addMember(QWidget *, QString *savedCard)
{
    return runMemberDialog({}, savedCard);
}

bool editMember(QWidget *, const QString &card)
{
    if (!CM)
        return false;
    DataSet &row = CM->CDS_SelectHy;
    if (!readMember(card.trimmed(), row))
        return false;
    return runMemberDialog([&](TF_Hygl_HyxxAdd *d) { d->Xghy(row); }, nullptr);
}

bool renewMember(QWidget *parent, const QString &card)
{
    DataSet row;
    if (!readMember(card.trimmed(), row))
        return false;
    TF_Hygl_Hjxf dlg(parent);
    const int ts = row.asInteger(QStringLiteral("M_Ts"));
    const int cs = row.asInteger(QStringLiteral("M_Cs"));
    const QString dqrq = row.asString(QStringLiteral("M_Dqrq"));
    double knje = row.asCurrency(QStringLiteral("M_Money"));
    try {
        knje = Get_Knje(card.trimmed());
    } catch (const PublicError &) {
        return false;
    }
    dlg.Label_Hykh->setText(row.asString(QStringLiteral("M_Hykh")));
    dlg.Label_Hymc->setText(row.asString(QStringLiteral("M_Hymc")));
    dlg.Label_Hylx->setText(row.asString(QStringLiteral("Hylx_Mc")));
    dlg.Label_Knje->setText(QString::number(knje, 'f', 2) + QStringLiteral("元"));
    dlg.Label_Cs->setText(cs == -1 ? QStringLiteral("不限次数") : QString::number(cs));
    const QString unlimited = QStringLiteral("不限天数");
    dlg.Label_Dqrq->setText(ts == -1 ? unlimited
                                     : !dqrq.isEmpty() ? dqrq
                                                       : QStringLiteral("开卡后[") + QString::number(ts) + QStringLiteral("]天"));
    dlg.Label_xf_dqrq2->setText(ts == -1 ? unlimited
                                         : !dqrq.isEmpty() ? dqrq
                                                           : QStringLiteral("开卡后[") + QString::number(ts)
                                                                 + QStringLiteral("]天到期"));
    dlg.Label_xf_cs2->setText(cs == -1 ? QStringLiteral("不限次数") : QString::number(cs) + QStringLiteral("次"));
    dlg.Hyxx_Hylx.Lxid = row.asString(QStringLiteral("M_Hylx"));
    dlg.Hyxx_Hylx.Dqrq = dqrq;
    dlg.Hyxx_Hylx.Kkrq = row.asString(QStringLiteral("M_Kkrq"));
    dlg.Hyxx_Hylx.Ts = ts;
    dlg.Hyxx_Hylx.Cs = cs;
    dlg.Hyxx_Hylx.Knje = knje;
    return lists::execDialog(&dlg) == QDialog::Accepted;
}

} // namespace memberactions
