#include "members/records/p_Hygl.h"

#include "core/shell/MainWindow.h"
#include "core/shell/Permissions.h"
#include "members/members.h"
#include "members/records/LeaveScreens.h"
#include "members/records/ProspectScreens.h"
#include "members/records/p_Hygl_Hyxx.h"
#include "core/devices/p_Hyxx_Xzzw.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Page {
    const char *button;
    const char *caption;
    const char *form;
    int item; // of the member permissions
};
const Page kPages[6] = {
    {"AdvShapeButton1", "会员信息", "F_Hygl_Hyxx", 2}, {"AdvShapeButton2", "会员交费", "F_Hygl_Hyjf", 10},
    {"AdvShapeButton3", "会员请假", "F_Hygl_Hyqj", 14}, {"AdvShapeButton4", "事件提醒", "F_Hygl_Sjtx", 16},
    {"AdvShapeButton5", "私教管理", "F_Hygl_Sjgl", 15}, {"AdvShapeButton6", "衣柜管理", "F_Hygl_Yggl", 17},
};

} // namespace

TF_Hygl::TF_Hygl(QWidget *parent) : QWidget(parent)
{
    setObjectName(shell::frameObjectName(shell::FrameSlot::Hygl));
    auto *v = new QVBoxLayout(this);
    m_panel = new QWidget(this);
    auto *g = new QGridLayout(m_panel);
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(m_panel);
        b->setObjectName(QString::fromLatin1(kPages[i].button));
        b->setText(QString::fromUtf8(kPages[i].caption));
        b->setMinimumSize(120, 80);
        b->setEnabled(buttonEnabled(i + 1));
        connect(b, &QToolButton::clicked, this, [this, i] { clickFrameButton(i + 1); });
        g->addWidget(b, i / 3, i % 3);
        m_buttons[i] = b;
    }
    v->addStretch();
    v->addWidget(m_panel, 0, Qt::AlignCenter);
    v->addStretch();
}

bool TF_Hygl::buttonEnabled(int n) const
{
    return n >= 1 && n <= 6 && bool(shell::screenFactory(QString::fromLatin1(kPages[n - 1].form)));
}

void TF_Hygl::clickFrameButton(int n)
{
    if (!buttonEnabled(n))
        return;
    const Page &p = kPages[n - 1];
    if (!Check_Qx(qx::Hygl, p.item))
        return;
    const QString form = QString::fromLatin1(p.form);
    Load_TabSheet(shell::screenFactory(form), form);
}

void registerMemberRecords()
{
    shell::registerScreen(QStringLiteral("F_Hygl_Hyxx"), [] { return new TF_Hygl_Hyxx; });
    registerLeaveScreens();
    registerProspectScreens();
    registerDownloadDialog();
    for (const Page &p : kPages)
        shell::registerScreenRight(QString::fromLatin1(p.form), qx::Hygl, p.item);
    shell::registerFrame(shell::FrameSlot::Hygl, [](QWidget *p) { return new TF_Hygl(p); });
}
