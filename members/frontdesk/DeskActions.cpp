/*
 * Carries out the front desk's actions on the shown member. A click on a control reaches
 * perform(), which finds the row's step, lets guard() decide, runs the step and then refreshes
 * what the table row names. A step that returns false stops that chain, so cancelled dialogs and
 * failed saves leave the screen unrefreshed. Steps may be registered before or after
 * registerDeskActions(): plugAll() picks up the earlier ones, and registerStep() plugs the later
 * ones itself. The thread-local t_refreshReads is filled only while a step runs.
 */
#include "members/frontdesk/DeskActions.h"

#include "contract/ServerProxy.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/ReadsAhead.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/state/AppState.h"
#include "members/frontdesk/DeskPages.h"
#include "core/shared/TF_Hyxf_Mm.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/lessons/LessonActions.h"
#include "members/lockers/KeptScanPayment.h"
#include "members/logic/LockerLogic.h"
#include "members/lockers/LockerWidgets.h"
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/lockers/p_Xzyg.h"
#include "members/members.h"
#include "members/money/MoneyDialogs.h"
#include "core/lists/PickerKit.h"
#include "members/pickers/p_SelectJsjl.h"
#include "members/points/PointsDialogs.h"
#include "members/logic/LeaveLogic.h"
#include "members/records/LeaveScreens.h"
#include "members/reminders/ReminderScreens.h"
#include "contract/packets/LockerPacket.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHash>
#include <QMenu>
#include <QToolButton>

namespace deskactions {

namespace {

// guard() compares the member's status with this text exactly, so every other status, an empty one
// included, is refused where a row has an `unusable` text.
const QString kUsable = QStringLiteral("可用");

// The member's row with the columns of Member_SQL; false when it could not
// be read (the call path has said why) or is gone.
bool memberRow(const QString &card, DataSet &row)
{
    // The card condition is appended with "and", so the base query must end inside its where
    // clause. Member_SQL is used as it stands once it has been filled.
    const QString base = Member_SQL.isEmpty() ? BuildMember_SQL() : Member_SQL;
    return Select_SQL(base + QStringLiteral(" and M_Hykh=") + QuotedStr(card), row) && !row.isEmpty();
}

// Asks Get_Knje for the balance instead of relying on the figure on the panel. *balance is written
// only on success, and the reason for a failure is shown here, so callers need only stop.
bool freshBalance(const QString &card, double *balance)
{
    QString why;
    const std::optional<double> knje = Get_Knje(card, &why);
    if (!knje) {
        msg::info(why);
        return false;
    }
    *balance = *knje;
    return true;
}

// Runs a step's dialog to its end. Cancelling or closing it gives false, which makes perform()
// skip the refresh.
bool ok(QDialog &dlg) { return lists::execDialog(&dlg) == QDialog::Accepted; }

// What perform's refresh after the running step reads, for a step whose
// save can carry it; empty while no step runs or its refresh reads nothing
// that is known before the save.
thread_local std::function<void(ReadsAhead &)> t_refreshReads;

// ---- money ------------------------------------------------------------------------------

bool refundMembership(TF_Hyxf &f)
{
    // The member is read again, not taken from the panel, so the refund starts from the stored
    // row; a member who is gone ends the step before a dialog opens.
    DataSet row;
    if (!memberRow(f.shownCard(), row))
        return false;
    TF_Hygl_Hjxf_Tf::Input in;
    in.member = moneyMemberSection(row);
    in.Hyxx_Hylx = renewal::renewalMember(row, in.member.knje).Hyxx_Hylx;
    in.expiryText = in.member.dqrq;
    in.visitsText = in.member.cs;
    TF_Hygl_Hjxf_Tf dlg(in, &f);
    return ok(dlg);
}

bool topUp(TF_Hyxf &f)
{
    DataSet row;
    if (!memberRow(f.shownCard(), row))
        return false;
    TF_Hygl_Hycz dlg({moneyMemberSection(row), f.state().panel.member.lxdh}, &f);
    // Filled when the top-up was started from Button14, whose refresh is Member. From Label_Money,
    // which refreshes only the balance, it is empty and the dialog has nothing to plan.
    dlg.planAfterSave = t_refreshReads;
    return ok(dlg);
}

bool refundStoredValue(TF_Hyxf &f)
{
    DataSet row;
    double balance = 0;
    if (!memberRow(f.shownCard(), row) || !freshBalance(f.shownCard(), &balance))
        return false;
    MoneyMemberSection section = moneyMemberSection(row);
    // The separately read balance replaces the one from the row, so the member section and the
    // dialog's own balance argument carry the same figure.
    section.knje = balance;
    TF_Hygl_Hycz_Tf dlg({section, balance}, &f);
    return ok(dlg);
}

// ---- reminders (the dialogs reload the list themselves) ---------------------------------

bool addReminder(TF_Hyxf &f)
{
    // The result is dropped and false returned, so perform() reports false for this action even
    // when a reminder was saved. Editing and deleting below do the same.
    reminders::addAtDesk(f);
    return false;
}
bool editReminder(TF_Hyxf &f)
{
    reminders::editAtDesk(f);
    return false;
}
bool deleteReminder(TF_Hyxf &f)
{
    reminders::deleteAtDesk(f);
    return false;
}

// ---- redemption ---------------------------------------------------------------------------

bool redeem(TF_Hyxf &f)
{
    // These values come from the panel as shown. The consumption password has already been passed
    // here, because guard() asks for it before the step starts.
    const frontdesk::PanelValues &m = f.state().panel.member;
    TF_Hyxf_Dhsp dlg({f.shownCard(), m.hymc, m.hylx, m.jf, m.dqrq}, &f);
    return ok(dlg);
}

bool cancelRedemption(TF_Hyxf &f)
{
    if (!msg::ask(QStringLiteral("是否要删除该兑换商品信息?")))
        return false;
    // guard() has made sure that CDS_Dhjf has a current row, so this is the ID of the redemption
    // selected in the list.
    const int id = f.CDS_Dhjf.asInteger(QStringLiteral("ID"));
    // The second text carries the row's ID, for example redeemcancel:57 for ID 57, so two
    // different redemptions do not share it. The object is named so that it lives until the call
    // has returned.
    const Saving saving(QStringLiteral("兑换商品删除"), QStringLiteral("redeemcancel:") + QString::number(id));
    return CallServer([id](TServerMethods1Client &s, QString &r) { return s.Update_DeleteDhsp(r, id); });
}

// ---- leave ----------------------------------------------------------------------------------

bool addLeave(TF_Hyxf &f)
{
    const frontdesk::PanelValues &m = f.state().panel.member;
    TF_Hygl_HyqjAdd::Input in;
    in.preset = true;
    in.member = {f.shownCard(), m.hymc, m.hylx, m.money, m.cs, leave::validDate(m.dqrq)};
    TF_Hygl_HyqjAdd dlg(in, &f);
    return ok(dlg);
}

// The condition of Button25. guard() calls it after the row check, so a current leave exists; a
// non-empty text from checkEndable is shown as the refusal, and an empty one lets endLeave run.
QString leaveEndable(const TF_Hyxf &f)
{
    return leave::checkEndable(f.CDS_Hyqj.asString(QStringLiteral("Hyqj_End")), Clock::today());
}

bool endLeave(TF_Hyxf &f)
{
    // The leave itself comes from the current row of the list, the member's name, phone and expiry
    // from the panel.
    const DataSet &r = f.CDS_Hyqj;
    TF_Hygl_Hyxj::Input in;
    in.id = r.asInteger(QStringLiteral("ID"));
    in.card = f.shownCard();
    in.name = f.state().panel.member.hymc;
    in.phone = f.state().panel.member.lxdh;
    in.begin = r.asString(QStringLiteral("Hyqj_Begin"));
    in.end = r.asString(QStringLiteral("Hyqj_End"));
    in.expiry = leave::validDate(f.state().panel.member.dqrq);
    TF_Hygl_Hyxj dlg(in, &f);
    return ok(dlg);
}

bool deleteLeave(TF_Hyxf &f)
{
    if (!msg::ask(QStringLiteral("是否要删除该信息?")))
        return false;
    // The row only: the expiry stays where the leave moved it.
    if (!leave::deleteLeave(f.CDS_Hyqj.asInteger(QStringLiteral("ID"))))
        return false;
    // Removed from the list on screen only after the stored row is gone. That is why the table
    // needs no refresh for this action, and why a failed deletion leaves the list as it was.
    f.CDS_Hyqj.deleteRecord();
    return true;
}

// ---- coach --------------------------------------------------------------------------------

bool chooseCoach(TF_Hyxf &f)
{
    TF_SelectJsjl dlg(&f);
    if (!ok(dlg))
        return false;
    const TF_SelectJsjl::Result r = dlg.outcome();
    // Ticked: the member keeps the coach; otherwise only this visit has it.
    const Saving saving(QStringLiteral("会员%1健身教练设置").arg(f.shownCard()));
    // Without r.keep the && stops before Exec_SQL, so nothing is stored and only the panel shows
    // the coach. With it, a failed update returns before showCoach() and the panel keeps the
    // former coach.
    if (r.keep && !Exec_SQL(QStringLiteral("update Member set M_Jsjl=") + QuotedStr(r.coach)
                            + QStringLiteral(" where M_Hykh=") + QuotedStr(f.shownCard()), saving))
        return false;
    f.showCoach(r.coach);
    return true;
}

bool clearCoach(TF_Hyxf &f)
{
    const Saving saving(QStringLiteral("会员%1健身教练取消").arg(f.shownCard()));
    if (!Exec_SQL(QStringLiteral("update Member set M_Jsjl='' where M_Hykh=") + QuotedStr(f.shownCard()), saving))
        return false;
    // Reached only after the update succeeded, so the panel does not lose a coach that is still
    // stored.
    f.showCoach(QString());
    return true;
}

// Declared ahead because its definition needs find() and with it the table, which itself names
// coachMenu.
bool performNamed(const char *control, TF_Hyxf &f);

// The button beside the coach: "选择教练", and "清除教练" while one is shown.
bool coachMenu(TF_Hyxf &f)
{
    QMenu menu(&f);
    QAction *choose = menu.addAction(QStringLiteral("选择教练"));
    QAction *clear = f.state().panel.member.jsjl.isEmpty() ? nullptr : menu.addAction(QStringLiteral("清除教练"));
    const auto *button = f.findChild<QToolButton *>(QStringLiteral("SpeedButton2"));
    const QAction *chosen = menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    // The choice runs through perform() under the menu item's own name, so that row's permission
    // is checked. SpeedButton2 has none of its own.
    if (chosen == choose)
        return performNamed("N_Xzjl", f);
    // The test for a null `chosen` is needed: closing the menu returns null, which would equal
    // `clear` when no coach is shown and the item was not added.
    if (chosen && chosen == clear)
        return performNamed("N_Qcjl", f);
    return false;
}

// ---- locker ---------------------------------------------------------------------------------

bool rentLocker(TF_Hyxf &f)
{
    const QString card = f.shownCard();
    // A rental paid by scan and not booked yet stays with the member, with
    // the terms it was paid for (shown again in the picker).
    KeptOrder order(QStringLiteral("衣柜出租"), card);
    // The pointer form of any_cast gives null when no terms are kept, so a first rental opens the
    // picker with an empty Input and a retry opens it with the earlier terms.
    const auto *kept = std::any_cast<TF_Xzyg::Input>(&order.terms());
    TF_Xzyg dlg(kept ? *kept : TF_Xzyg::Input{}, &f);
    if (!ok(dlg))
        return false;
    const TF_Xzyg::Result c = dlg.outcome();
    // Filled by one of two branches: a long-term rental has its money collected first, while a
    // temporary one starts today and collects nothing in this step.
    lockerscreens::RentalRow row;
    if (c.longTerm) {
        // The picker leaves the payment to its caller: rent and deposit are
        // collected here, once, whatever retries follow.
        if (!order.scan().collect(c.payment, c.rent + c.Ygxx_Yj))
            return false;
        // By now rent and deposit have been collected as one sum: a rent of 300 with a deposit of
        // 100 was taken as 400, while the row still records them separately.
        row = lockerscreens::rentRow(c.Ygxx_ID, card, c.start, c.end, c.rent, c.Ygxx_Yj, c.remark, c.payment);
        row.fkbz = order.scan().orderNo();
        // The terms are stored before the packet is sent. If sending fails, the step returns with
        // the order still open, and the next attempt for this card finds them.
        if (order.scan().pending())
            order.terms() = TF_Xzyg::Input{true, c.Ygxx_ID, c.start, c.end, c.rent, c.remark, c.print};
    } else {
        row = lockerscreens::temporaryRentRow(c.Ygxx_ID, card, c.Ygxx_Yj, c.remark, Clock::today());
    }
    DataSet packet;
    lockerscreens::fillRental(packet, row);
    const Saving saving(QStringLiteral("会员%1租用衣柜").arg(card));
    if (!lockerscreens::sendLockerPacket(&TServerMethods1Client::Update_Ygcz, packet))
        return false;
    // Must follow the successful save: closing the order earlier would lose the payment's link to
    // the rental if sending failed.
    if (c.longTerm)
        order.booked();
    // Printing comes last, so no receipt is printed for a rental that was not saved.
    if (c.print) {
        const frontdesk::PanelValues &m = f.state().panel.member;
        PrintYgcz(lockerscreens::rentReceipt({card, m.hymc, m.hylx}, row, c.Ygxx_Mc, lockerscreens::nowText()), false);
    }
    return true;
}

// Collects what the renewal and return dialogs need. The locker's ID, the card and the end come
// from the panel; when the look-up at this branch fails or finds nothing, the name and deposit
// keep their defaults and the dialog still opens.
lockerscreens::HeldLocker heldLocker(const TF_Hyxf &f)
{
    lockerscreens::HeldLocker h;
    h.lockerId = f.state().panel.ygbh;
    h.card = f.shownCard();
    h.end = f.state().panel.ygdq;
    DataSet row;
    if (Select_SQL(QStringLiteral("select Ygxx_Mc, Ygxx_Yj from Ygxx where Ygxx_ID=") + QuotedStr(h.lockerId)
                       + QStringLiteral(" and Chain_ID=") + QuotedStr(Chain_ID),
                   row)
        && !row.isEmpty()) {
        h.lockerName = row.asString(QStringLiteral("Ygxx_Mc"));
        h.deposit = lockerscreens::heldDeposit(h.card, row.asCurrency(QStringLiteral("Ygxx_Yj")));
    }
    return h;
}

bool renewLocker(TF_Hyxf &f)
{
    // Checked here because renewal is reached from inside the steps of SpeedButton3 and
    // Label_Ygdq, for which guard() has checked only the item Hyxf_Xzyg.
    if (!Check_Qx(qx::Hyxf, qx::item::Hyxf_Ygxf))
        return false;
    TF_Hygl_YgglHyxf dlg(heldLocker(f), &f);
    return ok(dlg);
}

bool returnLocker(TF_Hyxf &f)
{
    TF_Hygl_YgglHytg dlg(heldLocker(f), &f);
    return ok(dlg);
}

// A click on the locker's end: a temporary locker goes back, a long-term
// rental is renewed.
bool lockerEnd(TF_Hyxf &f)
{
    const frontdesk::PanelState &p = f.state().panel;
    if (p.ygbh.isEmpty() || p.ygdq.isEmpty())
        return false;
    // A temporary rental is recognised by its end text alone: it equals the fixed value from
    // temporaryLockerEnd(), where a long-term rental has its own end.
    if (p.ygdq == packets::temporaryLockerEnd()) {
        TF_Yggl_HytgTemp dlg({p.ygbh, f.shownCard()}, &f);
        return ok(dlg);
    }
    return renewLocker(f);
}

bool locker(TF_Hyxf &f)
{
    // The panel decides between three cases: no locker number means rent one, the temporary end
    // means give it back, and any other end offers the menu.
    const frontdesk::PanelState &p = f.state().panel;
    if (p.ygbh.isEmpty())
        return rentLocker(f);
    if (p.ygdq == packets::temporaryLockerEnd()) {
        TF_Yggl_HytgTemp dlg({p.ygbh, f.shownCard()}, &f);
        return ok(dlg);
    }
    // A long-term rental: renew or return, from a menu under the button.
    QMenu menu(&f);
    QAction *renew = menu.addAction(QStringLiteral("衣柜续费"));
    QAction *back = menu.addAction(QStringLiteral("会员退柜"));
    const auto *button = f.findChild<QToolButton *>(QStringLiteral("SpeedButton3"));
    const QAction *chosen = menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    if (chosen == renew)
        return renewLocker(f);
    if (chosen == back)
        return returnLocker(f);
    // The menu was closed without a choice; false keeps the member from being looked up again.
    return false;
}

bool photoPanel(TF_Hyxf &f)
{
    f.showPhotoPanel();
    return false;
}

bool printPayments(TF_Hyxf &f)
{
    // The table row asks for no shown member, so this prints the grid as it stands, with the
    // panel's member name in the title.
    PrintGrid(f.findChild<DataGrid *>(QStringLiteral("DBGridEh5")), f.state().panel.member.hymc + QStringLiteral("交费记录"));
    return false;
}

} // namespace

// Built once and never changed afterwards. find() and plug() hand out addresses of its elements,
// so the table must stay constant for as long as the buttons exist.
const QVector<Action> &actions()
{
    static const QVector<Action> table = {
        // control, Qx_Hyxf item, member, refusal when not usable, list row, password, condition, step, refresh
        {"Button3", qx::item::none, true, nullptr, nullptr, false, nullptr, photoPanel, Refresh::None},
        {"Button13", qx::item::Hyxf_Hjtf, true, nullptr, nullptr, false, nullptr, refundMembership, Refresh::Member},
        {"Button14", qx::item::Hyxf_Czjf, true, nullptr, nullptr, false, nullptr, topUp, Refresh::Member},
        {"Label_Money", qx::item::Hyxf_Czjf, true, nullptr, nullptr, false, nullptr, topUp, Refresh::Balance},
        {"Button15", qx::item::Hyxf_Cztf, true, nullptr, nullptr, false, nullptr, refundStoredValue, Refresh::Member},
        {"Button16", qx::item::none, false, nullptr, nullptr, false, nullptr, printPayments, Refresh::None},
        // The lesson dialogs: their steps come from the lessons (registerStep).
        {"Button17", qx::item::Hyxf_Gmsj, true, "该会员状态为不用，不能购买私教！", nullptr, false, nullptr, nullptr, Refresh::LessonsBalance},
        {"Button18", qx::item::Hyxf_Sjxf, true, "该会员状态为不用，不能消费私教！", nullptr, true, nullptr, nullptr, Refresh::Lessons},
        {"Button19", qx::item::Hyxf_Tjtx, true, nullptr, nullptr, false, nullptr, addReminder, Refresh::None},
        {"Button20", qx::item::Hyxf_Xgtx, true, nullptr, &TF_Hyxf::CDS_Hytx, false, nullptr, editReminder, Refresh::None},
        {"Button21", qx::item::Hyxf_Sctx, true, nullptr, &TF_Hyxf::CDS_Hytx, false, nullptr, deleteReminder, Refresh::None},
        {"Button22", qx::item::Hyxf_Tjdh, true, "该会员状态为不用，不能消费！", nullptr, true, nullptr, redeem, Refresh::Member},
        {"Button24", qx::item::Hyxf_Scdh, true, nullptr, &TF_Hyxf::CDS_Dhjf, false, nullptr, cancelRedemption, Refresh::Member},
        {"Button23", qx::item::Hyxf_Tjqj, true, "该会员状态为不用，不能消费！", nullptr, false, nullptr, addLeave, Refresh::Member},
        {"Button25", qx::item::Hyxf_Hyxj, true, nullptr, &TF_Hyxf::CDS_Hyqj, false, leaveEndable, endLeave, Refresh::Member},
        {"Button26", qx::item::Hyxf_Scqj, true, nullptr, &TF_Hyxf::CDS_Hyqj, false, nullptr, deleteLeave, Refresh::None},
        {"SpeedButton2", qx::item::none, true, nullptr, nullptr, false, nullptr, coachMenu, Refresh::None},
        {"N_Xzjl", qx::item::Hyxf_Xzjl, true, nullptr, nullptr, false, nullptr, chooseCoach, Refresh::None}, // 选择教练
        {"N_Qcjl", qx::item::Hyxf_Qcjl, true, nullptr, nullptr, false, nullptr, clearCoach, Refresh::None},  // 清除教练
        {"SpeedButton3", qx::item::Hyxf_Xzyg, true, nullptr, nullptr, false, nullptr, locker, Refresh::Member},
        // The locker's end gives the locker back or renews it: the locker button's
        // item first, as on the button's menu.
        {"Label_Ygdq", qx::item::Hyxf_Xzyg, true, nullptr, nullptr, false, nullptr, lockerEnd, Refresh::Member},
    };
    return table;
}

// Compares names exactly, upper and lower case included, and returns null for an unknown control.
// Control names are unique in the table; of two equal ones only the first would be found.
const Action *find(const QString &control)
{
    for (const Action &a : actions())
        if (QLatin1String(a.control) == control)
            return &a;
    return nullptr;
}

namespace {

bool performNamed(const char *control, TF_Hyxf &f)
{
    const Action *a = find(QString::fromLatin1(control));
    return a && perform(*a, f);
}

// A static inside the function exists from the first call on, so steps can be registered at any
// time, even during start-up.
QHash<QString, Step> &stepTable()
{
    static QHash<QString, Step> s;
    return s;
}

// The row's own step wins; one registered for the same control is then stored but not used. Null
// means that neither exists.
Step stepOf(const Action &a)
{
    return a.run ? a.run : stepTable().value(QString::fromLatin1(a.control));
}

// The row's control runs it on the frame.
void plug(const Action &a)
{
    // The lambda keeps the address of the table element, not a copy, and perform() looks the step
    // up at each click. A step registered again later therefore takes effect without plugging
    // anew.
    const Action *row = &a;
    frontdesk::registerButtonAction(QString::fromLatin1(a.control), [row](TF_Hyxf &f) { perform(*row, f); });
}

// Every row with a step (its own or one registered before).
void plugAll()
{
    for (const Action &a : actions())
        if (stepOf(a))
            plug(a);
}

} // namespace

void registerStep(const QString &control, Step run)
{
    // A second registration replaces the first. The step is stored even if the table has no such
    // control, but only a known row with a non-null step is plugged.
    stepTable()[control] = run;
    if (const Action *a = find(control); a && run)
        plug(*a);
}

QStringList registeredSteps()
{
    QStringList names = stepTable().keys();
    // The hash returns its keys in no fixed order; sorting makes the result repeatable.
    names.sort();
    return names;
}

// The checks go from permission to password, and the first that fails ends them, so the member is
// asked for the password only when nothing else stands in the way. *refusal is written only for
// Refused; the other verdicts leave it untouched.
Verdict guard(const Action &a, TF_Hyxf &f, QString *refusal)
{
    auto refuse = [&](const QString &text) {
        if (refusal)
            *refusal = text;
        msg::info(text);
        f.focusSearch();
        return Verdict::Refused;
    };
    if (a.permission > 0 && !Check_Qx(qx::Hyxf, a.permission))
        return Verdict::Denied;
    const frontdesk::PanelState &p = f.state().panel;
    if (a.member && !p.shown())
        return Verdict::NoMember;
    if (a.unusable && p.member.hyzt != kUsable)
        return refuse(QString::fromUtf8(a.unusable));
    if (a.row) {
        const DataSet &rows = f.*a.row;
        // Steps with a list read their fields from the current row without checking again, so all
        // three conditions must hold here.
        if (!rows.active() || rows.isEmpty() || rows.currentRow() < 0)
            return Verdict::NoRow;
    }
    if (a.condition) {
        const QString text = a.condition(f);
        if (!text.isEmpty())
            return refuse(text);
    }
    if (a.password) {
        const frontdesk::PanelValues &m = p.member;
        // The dialog is passed as a callback, which leaves it to Select_Hyxx_Mm whether and when
        // it opens; only its result counts here.
        const bool passed = frontdesk::Select_Hyxx_Mm(frontdesk::CheckinMemberFrom(p), [&] {
            TF_Hyxf_Mm dlg({m.hykh, m.hymc, m.mm}, &f);
            return ok(dlg);
        });
        if (!passed)
            return Verdict::NoPassword;
    }
    return Verdict::Go;
}

namespace {

// The balance read again and the payment list; the rest of the panel stays
// as shown, whatever Xtcs_Hyxfzdqc says.
void refreshBalance(TF_Hyxf &f, const QString &card)
{
    // If the balance cannot be read, the message appears and the old figure stays on the panel;
    // the payment list is loaded in either case.
    double balance = 0;
    if (freshBalance(card, &balance))
        f.showBalance(balance);
    deskpages::loadPayments(f);
}

} // namespace

bool perform(const Action &a, TF_Hyxf &f)
{
    const Step run = stepOf(a);
    if (!run || guard(a, f) != Verdict::Go)
        return false;
    // Copied before the step runs, so the refresh below concerns the card the action was started
    // for, even if the step changes what the frame shows.
    const QString card = f.shownCard();
    // A refresh planned behind the step's save finds its replies waiting;
    // a step that ends without a save leaves them unused.
    ReadsAhead refreshAhead;
    t_refreshReads = a.refresh == Refresh::Member ? std::function<void(ReadsAhead &)>([&f, card](ReadsAhead &r) {
        f.planMemberChanged(r, card);
    })
                                                  : nullptr;
    const bool done = run(f);
    // Cleared at once, so a dialog opened outside a step finds no plan. An action run inside
    // another, as from coachMenu, clears it too; the outer row there has no Member refresh and so
    // loses nothing.
    t_refreshReads = nullptr;
    if (!done)
        return false;
    switch (a.refresh) {
    case Refresh::None:
        break;
    case Refresh::Member:
        f.memberChanged(card);
        break;
    case Refresh::Balance:
        refreshBalance(f, card);
        break;
    case Refresh::Lessons:
        lessons::loadDeskLists(f);
        break;
    case Refresh::LessonsBalance:
        lessons::loadDeskLists(f);
        refreshBalance(f, card);
        break;
    }
    return true;
}

} // namespace deskactions

// The order relative to registerLessons() does not matter, since steps registered later plug their
// own rows.
void registerDeskActions()
{
    deskactions::plugAll();
    deskpages::registerDeskPages();
}
