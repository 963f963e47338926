// Where the joining and renewal dialogs plug into the client: the front
// desk's "添加会员", "修改会员" and "会籍续费" buttons.

#include "core/public/Permissions.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/members.h"


namespace {

void frontDeskAdd(TF_Hyxf &f)
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Tjhy))
        return;
    // Filled by the accepted dialog, since a new member has no card before it; left empty, the
    // front desk selects nobody.
    QString card;
    if (memberactions::addMember(&f, &card) && !card.isEmpty())
        f.SelectHyxx(card, true);
}

void frontDeskEdit(TF_Hyxf &f)
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Xghy))
        return;
    const QString card = f.shownCard();
    if (card.isEmpty())
        return;
    // False covers a member that could not be read as well as a cancelled dialog.
    if (memberactions::editMember(&f, card))
        f.memberChanged(card);
}

void frontDeskRenew(TF_Hyxf &f)
{
    // Renewal is checked under qx::Hyxf, while adding and editing go by qx::Hygl.
    if (!Check_Qx(qx::Hyxf, qx::item::Hyxf_Hjxf))
        return;
    const QString card = f.shownCard();
    if (card.isEmpty())
        return;
    if (memberactions::renewMember(&f, card))
        f.memberChanged(card);
}

} // namespace

// The handlers are local to this unit, so the front desk can reach them only once this has run.
void registerMemberJoinActions()
{
    frontdesk::registerButtonAction(QStringLiteral("Button1"), frontDeskAdd);
    frontdesk::registerButtonAction(QStringLiteral("Button2"), frontDeskEdit);
    frontdesk::registerButtonAction(QStringLiteral("Button12"), frontDeskRenew);
}
