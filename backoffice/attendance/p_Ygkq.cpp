#include "backoffice/attendance/p_Ygkq.h"

#include "backoffice/attendance/p_Ygkq_Kqhz.h"
#include "backoffice/attendance/p_Ygkq_Sbsj.h"
#include "backoffice/attendance/p_Ygkq_Setup.h"
#include "backoffice/attendance/p_Ygkq_Ygkq.h"
#include "backoffice/attendance/p_Ygqk_Ygqj.h"
#include "backoffice/backoffice.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/shell/MainWindow.h"
#include "core/shell/Permissions.h"

#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// AdvShapeButton1..6: caption, permission item, the tab it opens (or none
// for the modal rules dialog).
struct Button {
    const char *caption;
    int item;
    const char *form;
};
const Button kButtons[6] = {
    {"员工考勤", 4, "F_Ygkq_Ygkq"},  {"员工请假", 5, "F_Ygqk_Ygqj"}, {"考勤规则", 3, nullptr},
    {"上班时间设置", 2, "F_Ygkq_Sbsj"}, {"考勤记录查询", 6, "F_Ygkq_Kqjl"}, {"考勤汇总", 7, "F_Ygkq_Kqhz"},
};

void openTab(const QString &form)
{
    if (auto create = shell::screenFactory(form))
        Load_TabSheet(create, form);
}

} // namespace

TF_Ygkq::TF_Ygkq(QWidget *parent) : QWidget(parent)
{
    setObjectName(shell::frameObjectName(shell::FrameSlot::Ygkq));
    auto *v = new QVBoxLayout(this);
    m_panel = new QWidget(this);
    auto *g = new QGridLayout(m_panel);
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(m_panel);
        b->setObjectName(QStringLiteral("AdvShapeButton%1").arg(i + 1));
        b->setText(QString::fromUtf8(kButtons[i].caption));
        b->setMinimumSize(120, 80);
        connect(b, &QToolButton::clicked, this, [this, i] { clickFrameButton(i + 1); });
        g->addWidget(b, i / 3, i % 3);
        m_buttons[i] = b;
    }
    Button1 = ui::button(m_panel, "Button1", QStringLiteral("员工设置"));
    Button1->setVisible(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    v->addStretch();
    v->addWidget(m_panel, 0, Qt::AlignCenter);
    v->addStretch();
}

void TF_Ygkq::Button1Click()
{
    if (Check_Qx(qx::Ygkq, 1))
        openTab(QStringLiteral("F_Xtsc_Personnel"));
}

void TF_Ygkq::clickFrameButton(int n)
{
    if (n < 1 || n > 6)
        return;
    const Button &b = kButtons[n - 1];
    if (!Check_Qx(qx::Ygkq, b.item))
        return;
    if (b.form) {
        openTab(QString::fromLatin1(b.form));
        return;
    }
    if (auto run = shell::dialogRunner(QStringLiteral("TF_Ygkq_Setup")))
        run();
}

void registerAttendanceScreens()
{
    shell::registerFrame(shell::FrameSlot::Ygkq, [](QWidget *p) { return new TF_Ygkq(p); });
    for (const Button &b : kButtons)
        if (b.form)
            shell::registerScreenRight(QString::fromLatin1(b.form), qx::Ygkq, b.item);
    shell::registerScreenRight(QStringLiteral("F_Xtsc_Personnel"), qx::Ygkq, 1);
    shell::registerScreen(QStringLiteral("F_Ygkq_Sbsj"), [] { return new TF_Ygkq_Sbsj; });
    shell::registerScreen(QStringLiteral("F_Ygkq_Ygkq"), [] { return new TF_Ygkq_Ygkq; });
    shell::registerScreen(QStringLiteral("F_Ygqk_Ygqj"), [] { return new TF_Ygqk_Ygqj; });
    shell::registerScreen(QStringLiteral("F_Ygkq_Kqjl"), [] { return new TF_Ygkq_Kqjl; });
    shell::registerScreen(QStringLiteral("F_Ygkq_Kqhz"), [] { return new TF_Ygkq_Kqhz; });
    shell::registerDialog(QStringLiteral("TF_Ygkq_Setup"), [] {
        TF_Ygkq_Setup dlg(Form1);
        lists::execDialog(&dlg);
    });
}
