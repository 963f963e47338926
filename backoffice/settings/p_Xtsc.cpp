#include "backoffice/settings/p_Xtsc.h"

#include "backoffice/backoffice.h"
#include "backoffice/settings/p_Chain.h"
#include "backoffice/settings/p_Log.h"
#include "backoffice/settings/p_Xtcs_Czy.h"
#include "backoffice/settings/p_Xtcsh.h"
#include "backoffice/settings/p_Xtsc_Qx.h"
#include "backoffice/settings/p_Xtsz_Print.h"
#include "backoffice/settings/p_Xtsz_Qtsz.h"
#include "core/lists/ListKit.h"
#include "core/shell/MainWindow.h"
#include "core/shell/Permissions.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A button opens a tab page (form) or runs a modal dialog (dialog).
struct Button {
    const char *caption;
    const char *form;
    const char *dialog;
};
const Button kButtons[8] = {
    {"会员类型", "F_Xtsz_Hyklx", nullptr},       {"衣柜设置", "F_Xtsz_Ygsz", nullptr},
    {"员工设置", "F_Xtsc_Personnel", nullptr},   {"操作员设置", nullptr, "TF_Xtcs_Czy"},
    {"打印设置", nullptr, "TF_Xtsz_Print"},      {"操作日志", nullptr, "TF_Log"},
    {"分店设置", nullptr, "TF_Chain"},           {"其它设置", nullptr, "TF_Xtsz_Qtsz"},
};

bool available(const Button &b)
{
    return b.form ? bool(shell::screenFactory(QString::fromLatin1(b.form)))
                  : bool(shell::dialogRunner(QString::fromLatin1(b.dialog)));
}

} // namespace

TF_Xtsc::TF_Xtsc(QWidget *parent) : QWidget(parent)
{
    setObjectName(shell::frameObjectName(shell::FrameSlot::Xtsc));
    auto *v = new QVBoxLayout(this);
    m_panel = new QWidget(this);
    auto *g = new QGridLayout(m_panel);
    for (int i = 0; i < 8; ++i) {
        auto *b = new QToolButton(m_panel);
        b->setObjectName(QStringLiteral("AdvShapeButton%1").arg(i + 1));
        b->setText(QString::fromUtf8(kButtons[i].caption));
        b->setMinimumSize(120, 80);
        b->setEnabled(available(kButtons[i]));
        connect(b, &QToolButton::clicked, this, [this, i] { clickFrameButton(i + 1); });
        g->addWidget(b, i / 4, i % 4);
        m_buttons[i] = b;
    }
    v->addStretch();
    v->addWidget(m_panel, 0, Qt::AlignCenter);
    v->addStretch();
}

bool TF_Xtsc::frameButtonBuilt(int n) const
{
    return n >= 1 && n <= 8 && available(kButtons[n - 1]);
}

void TF_Xtsc::clickFrameButton(int n)
{
    if (n < 1 || n > 8)
        return;
    const Button &b = kButtons[n - 1];
    if (!available(b) || !Check_Qx(qx::Xtsz, n))
        return;
    if (b.form) {
        const QString form = QString::fromLatin1(b.form);
        Load_TabSheet(shell::screenFactory(form), form);
        return;
    }
    shell::dialogRunner(QString::fromLatin1(b.dialog))();
}

void registerSettingsScreens()
{
    shell::registerDialog(QStringLiteral("TF_Chain"), [] { Open_Chain_Dialog(); });
    shell::registerDialog(QStringLiteral("TF_Log"), [] {
        TF_Log dlg;
        lists::execDialog(&dlg);
    });
    shell::registerDialog(QStringLiteral("TF_Xtcsh"), [] { Open_Xtcsh(); });
    shell::registerDialog(QStringLiteral("TF_Xtcs_Czy"), [] { Open_Xtcs_Czy(); });
    shell::registerDialog(QStringLiteral("TF_Xtsz_Print"), [] { Open_Xtsz_Print(); });
    shell::registerDialog(QStringLiteral("TF_Xtsz_Qtsz"), [] { Open_Xtsz_Qtsz(); });
    shell::registerScreen(QStringLiteral("F_Xtsc_Qx"), [] { return new TF_Xtsc_Qx; });
    for (int i = 0; i < 8; ++i)
        if (kButtons[i].form)
            shell::registerScreenRight(QString::fromLatin1(kButtons[i].form), qx::Xtsz, i + 1);
    shell::registerFrame(shell::FrameSlot::Xtsc, [](QWidget *p) { return new TF_Xtsc(p); });
}
