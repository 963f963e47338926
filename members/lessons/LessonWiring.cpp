// Where private lessons plug into the client: the front desk's buttons,
// the reprint of its lesson-use list, the lists of its lesson page, and
// the private-lesson page.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/shell/Permissions.h"
#include "members/frontdesk/TF_Hyxf_Mm.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/lessons/LessonActions.h"
#include "members/lessons/LessonLogic.h"
#include "core/shell/MainWindow.h"
#include "core/shell/ShellRegistry.h"
#include "members/lessons/p_Hygl_Sjgl.h"
#include "members/lessons/p_Hygl_SjglAdd.h"
#include "members/lessons/p_Hyxf_Sjxf.h"
#include "members/members.h"
#include "platform/base/ui/MessageSink.h"

namespace lessons {

namespace {

// The shown member, usable; false (after the message) otherwise.
bool usableMember(const TF_Hyxf &f, const QString &refusal)
{
    if (!f.state().panel.shown())
        return false;
    if (f.state().panel.member.hyzt != QStringLiteral("可用")) {
        msg::info(refusal);
        return false;
    }
    return true;
}

} // namespace

void loadDeskLists(TF_Hyxf &f)
{
    const QString card = f.shownCard();
    if (card.isEmpty())
        return;
    Select_SQL(deskPackagesSql(card), f.CDS_Sjjl);
    Select_SQL(deskUsesSql(card), f.CDS_Sjxf);
}

void buyAtDesk(TF_Hyxf &f)
{
    if (!Check_Qx(qx::Hyxf, 8) || !usableMember(f, QStringLiteral("该会员状态为不用，不能购买私教！")))
        return;
    const frontdesk::PanelValues &m = f.state().panel.member;
    TF_Hygl_SjglAdd::Input in;
    in.fromDesk = true;
    in.member.hykh = f.shownCard();
    in.member.hymc = m.hymc;
    in.member.hylx = m.hylx;
    in.member.dqrq = m.dqrq;
    try {
        in.member.knje = Get_Knje(in.member.hykh);
        in.member.lessons = Get_Sjcs(in.member.hykh);
    } catch (const PublicError &e) {
        msg::info(e.message());
        return;
    }
    TF_Hygl_SjglAdd dlg(in, &f);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        loadDeskLists(f);
}

void useAtDesk(TF_Hyxf &f)
{
    if (!Check_Qx(qx::Hyxf, 9) || !usableMember(f, QStringLiteral("该会员状态为不用，不能消费私教！")))
        return;
    const frontdesk::PanelValues &m = f.state().panel.member;
    const bool passed = frontdesk::Select_Hyxx_Mm(frontdesk::CheckinMemberFrom(f.state().panel), [&] {
        TF_Hyxf_Mm dlg({m.hykh, m.hymc, m.mm}, &f);
        return lists::execDialog(&dlg) == QDialog::Accepted;
    });
    if (!passed)
        return;
    TF_Hyxf_Sjxf::Input in;
    in.hykh = f.shownCard();
    in.hymc = m.hymc;
    in.hylx = m.hylx;
    in.knje = m.money;
    in.dqrq = m.dqrq;
    try {
        in.lessons = Get_Sjcs(in.hykh);
    } catch (const PublicError &e) {
        msg::info(e.message());
        return;
    }
    TF_Hyxf_Sjxf dlg(in, &f);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        loadDeskLists(f);
}

void reprintUse(TF_Hyxf &f)
{
    const DataSet &uses = f.CDS_Sjxf;
    if (!uses.active() || uses.isEmpty())
        return;
    const frontdesk::PanelValues &m = f.state().panel.member;
    try {
        PrintSjxf(useReprint(uses, f.shownCard(), m.hymc, m.hylx), true);
    } catch (const std::exception &e) {
        msg::info(QString::fromUtf8(e.what()));
    }
}

} // namespace lessons

void registerLessons()
{
    frontdesk::registerButtonAction(QStringLiteral("Button17"), lessons::buyAtDesk);
    frontdesk::registerButtonAction(QStringLiteral("Button18"), lessons::useAtDesk);
    frontdesk::registerButtonAction(QStringLiteral("N39"), lessons::reprintUse);
    frontdesk::registerPageLoader(2, lessons::loadDeskLists);
    // The private-lesson page: "会员管理 → 私教管理" (the menu's fifth item)
    // opens it until the member frame takes its button over.
    const QString page = QStringLiteral("F_Hygl_Sjgl");
    shell::registerScreen(page, [] { return new TF_Hygl_Sjgl; });
    shell::registerFrameButton(shell::FrameSlot::Hygl, 5, [page] {
        if (Check_Qx(qx::Hygl, 15))
            Load_TabSheet(shell::screenFactory(page), page);
    });
}
