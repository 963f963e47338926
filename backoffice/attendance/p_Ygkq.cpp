/*
 * Ties the attendance area to the shell. registerAttendanceScreens hands over factories by name,
 * so a page is made when its factory is called, not at registration. The frame's own Button1 goes
 * the other way: it checks a permission item, looks up a factory by form name and loads it as a
 * tab sheet.
 */
#include "backoffice/attendance/p_Ygkq.h"

#include "backoffice/attendance/p_Ygkq_Kqhz.h"
#include "backoffice/attendance/p_Ygkq_Sbsj.h"
#include "backoffice/attendance/p_Ygkq_Setup.h"
#include "backoffice/attendance/p_Ygkq_Ygkq.h"
#include "backoffice/attendance/p_Ygqk_Ygqj.h"
#include "backoffice/backoffice.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"

#include <QApplication>
#include <QPushButton>

namespace {

void openTab(const QString &form)
{
    // A name without a registered factory opens nothing and reports nothing.
    if (auto create = shell::screenFactory(form))
        Load_TabSheet(create, form);
}

} // namespace

TF_Ygkq::TF_Ygkq(QWidget *parent) : TableFrame(shell::FrameSlot::Ygkq, parent)
{
    Button1 = ui::button(panel(), "Button1", QStringLiteral("员工设置"));
    Button1->setVisible(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TF_Ygkq::Button1Click()
{
    if (Check_Qx(qx::Ygkq, qx::item::Ygkq_Ygsz))
        openTab(QStringLiteral("F_Xtsc_Personnel"));
}

void registerAttendanceScreens()
{
    shell::registerFrame(shell::FrameSlot::Ygkq, [](QWidget *p) { return new TF_Ygkq(p); });
    shell::registerFrameRights(shell::FrameSlot::Ygkq);
    // Uses the same permission item as Button1Click; change the two together.
    shell::registerScreenRight(QStringLiteral("F_Xtsc_Personnel"), qx::Ygkq, qx::item::Ygkq_Ygsz);
    shell::registerScreen(QStringLiteral("F_Ygkq_Sbsj"), [] { return new TF_Ygkq_Sbsj; });
    shell::registerScreen(QStringLiteral("F_Ygkq_Ygkq"), [] { return new TF_Ygkq_Ygkq; });
    shell::registerScreen(QStringLiteral("F_Ygqk_Ygqj"), [] { return new TF_Ygqk_Ygqj; });
    shell::registerScreen(QStringLiteral("F_Ygkq_Kqjl"), [] { return new TF_Ygkq_Kqjl; });
    shell::registerScreen(QStringLiteral("F_Ygkq_Kqhz"), [] { return new TF_Ygkq_Kqhz; });
    // The dialog is made on the stack and runs inside the call, so nothing is returned for the
    // shell to own.
    shell::registerDialog(QStringLiteral("TF_Ygkq_Setup"), [] {
        TF_Ygkq_Setup dlg(QApplication::activeWindow());
        lists::execDialog(&dlg);
    });
}
