// Where private lessons plug into the client: the dialogs of the front
// desk's "购买私教" and "私教消费" (the desk's action table holds their
// permission, status refusal, password and refresh), the reprint of its
// lesson-use list, the lists of its lesson page, and the private-lesson page.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "members/frontdesk/DeskActions.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/lessons/LessonActions.h"
#include "members/logic/LessonLogic.h"
#include "core/deskshell/MainWindow.h"
#include "core/shell/ShellRegistry.h"
#include "members/lessons/p_Hygl_Sjgl.h"
#include "members/lessons/p_Hygl_SjglAdd.h"
#include "members/lessons/p_Hyxf_Sjxf.h"
#include "members/members.h"
#include "platform/base/ui/MessageSink.h"

namespace lessons {

void loadDeskLists(TF_Hyxf &f)
{
    const QString card = f.shownCard();
    if (card.isEmpty())
        return;
    Select_SQL(deskPackagesSql(card), f.CDS_Sjjl);
    Select_SQL(deskUsesSql(card), f.CDS_Sjxf);
}

namespace {

// The steps of the two desk actions, run once the table's guards passed;
// true when the dialog closed with OK.
bool buy(TF_Hyxf &f)
{
    const frontdesk::PanelValues &m = f.state().panel.member;
    TF_Hygl_SjglAdd::Input in;
    in.fromDesk = true;
    in.member.hykh = f.shownCard();
    in.member.hymc = m.hymc;
    in.member.hylx = m.hylx;
    in.member.dqrq = m.dqrq;
    QString why;
    const std::optional<double> knje = Get_Knje(in.member.hykh, &why);
    const std::optional<int> lessons = knje ? Get_Sjcs(in.member.hykh, &why) : std::nullopt;
    if (!lessons) {
        msg::info(why);
        return false;
    }
    in.member.knje = *knje;
    in.member.lessons = *lessons;
    TF_Hygl_SjglAdd dlg(in, &f);
    return lists::execDialog(&dlg) == QDialog::Accepted;
}

bool use(TF_Hyxf &f)
{
    const frontdesk::PanelValues &m = f.state().panel.member;
    TF_Hyxf_Sjxf::Input in;
    in.hykh = f.shownCard();
    in.hymc = m.hymc;
    in.hylx = m.hylx;
    in.knje = m.money;
    in.dqrq = m.dqrq;
    QString why;
    const std::optional<int> lessons = Get_Sjcs(in.hykh, &why);
    if (!lessons) {
        msg::info(why);
        return false;
    }
    in.lessons = *lessons;
    TF_Hyxf_Sjxf dlg(in, &f);
    return lists::execDialog(&dlg) == QDialog::Accepted;
}

void performRow(const char *control, TF_Hyxf &f)
{
    if (const deskactions::Action *a = deskactions::find(QString::fromLatin1(control)))
        deskactions::perform(*a, f);
}

} // namespace

void buyAtDesk(TF_Hyxf &f) { performRow("Button17", f); }
void useAtDesk(TF_Hyxf &f) { performRow("Button18", f); }

void reprintUse(TF_Hyxf &f)
{
    const DataSet &uses = f.CDS_Sjxf;
    if (!uses.active() || uses.isEmpty())
        return;
    const frontdesk::PanelValues &m = f.state().panel.member;
    PrintSjxf(useReprint(uses, f.shownCard(), m.hymc, m.hylx), true);
}

} // namespace lessons

void registerLessons()
{
    deskactions::registerStep(QStringLiteral("Button17"), lessons::buy);
    deskactions::registerStep(QStringLiteral("Button18"), lessons::use);
    frontdesk::registerButtonAction(QStringLiteral("N39"), lessons::reprintUse);
    frontdesk::registerPageLoader(2, lessons::loadDeskLists);
    // The private-lesson page: "会员管理 → 私教管理" opens it until the
    // member frame takes its button over.
    const QString page = QStringLiteral("F_Hygl_Sjgl");
    shell::registerScreen(page, [] { return new TF_Hygl_Sjgl; });
    shell::registerFrameButton(page, [page] {
        if (Check_Qx(qx::Hygl, qx::item::Hygl_Sjgl))
            Load_TabSheet(shell::screenFactory(page), page);
    });
}
