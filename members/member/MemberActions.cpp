// The member actions that several screens start (front desk, member list):
// each reads what the dialog needs, runs it modally and frees it.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"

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

// Runs the dialog and frees it; while it lives the fingerprint routing
// finds it as the open member enrolment (shell::enrolDialog).
bool runMemberDialog(const TF_Hygl_HyxxAdd::Input &in, QString *savedCard)
{
    TF_Hygl_HyxxAdd dlg(in, nullptr);
    const bool ok = lists::execDialog(&dlg) == QDialog::Accepted;
    if (ok && savedCard)
        *savedCard = dlg.outcome().card;
    return ok;
}

} // namespace

bool addMember(QWidget *, QString *savedCard, const memberjoin::MemberSeed *seed)
{
    return runMemberDialog({TF_Hygl_HyxxAdd::Mode::Add, nullptr, seed}, savedCard);
}

bool editMember(QWidget *, const QString &card)
{
    if (!CM)
        return false;
    DataSet &row = CM->CDS_SelectHy;
    if (!readMember(card.trimmed(), row))
        return false;
    return runMemberDialog({TF_Hygl_HyxxAdd::Mode::Edit, &row}, nullptr);
}

std::optional<renewal::RenewalMember> readRenewalMember(const QString &card)
{
    DataSet row;
    if (!readMember(card.trimmed(), row))
        return std::nullopt;
    const std::optional<double> knje = Get_Knje(card.trimmed());
    if (!knje)
        return std::nullopt;
    return renewal::renewalMember(row, *knje);
}

bool renewMember(QWidget *parent, const QString &card)
{
    const std::optional<renewal::RenewalMember> member = readRenewalMember(card);
    if (!member)
        return false;
    TF_Hygl_Hjxf dlg(*member, parent);
    return lists::execDialog(&dlg) == QDialog::Accepted;
}

} // namespace memberactions
