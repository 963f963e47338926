#include "backoffice/goods/p_Spgl.h"

#include "backoffice/goods/p_Spgl_Spjh.h"
#include "backoffice/goods/p_Spgl_Stock.h"
#include "backoffice/goods/p_Spgl_Spxx.h"
#include "core/shell/MainWindow.h"
#include "core/shell/Permissions.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Page {
    const char *button;
    const char *caption;
    const char *form;
};
const Page kPages[6] = {
    {"AdvShapeButton1", "商品信息", "F_Spgl_Spxx"},  {"AdvShapeButton2", "库存查询", "F_Spgl_Stock"},
    {"AdvShapeButton3", "商品进货", "F_Spgl_Spjh"},  {"AdvShapeButton4", "商品退货", "F_Spgl_Spth"},
    {"AdvShapeButton5", "商品采购查询", "F_Spgl_Jhcx"}, {"AdvShapeButton6", "商品销售查询", "F_Spgl_Xfcx"},
};

} // namespace

TF_Spgl::TF_Spgl(QWidget *parent) : QWidget(parent)
{
    setObjectName(shell::frameObjectName(shell::FrameSlot::Spgl));
    auto *v = new QVBoxLayout(this);
    m_panel = new QWidget(this);
    auto *g = new QGridLayout(m_panel);
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(m_panel);
        b->setObjectName(QString::fromLatin1(kPages[i].button));
        b->setText(QString::fromUtf8(kPages[i].caption));
        b->setMinimumSize(120, 80);
        b->setEnabled(bool(shell::screenFactory(QString::fromLatin1(kPages[i].form))));
        connect(b, &QToolButton::clicked, this, [this, i] { clickFrameButton(i + 1); });
        g->addWidget(b, i / 3, i % 3);
        m_buttons[i] = b;
    }
    v->addStretch();
    v->addWidget(m_panel, 0, Qt::AlignCenter);
    v->addStretch();
}

bool TF_Spgl::frameButtonBuilt(int n) const
{
    return n >= 1 && n <= 6 && bool(shell::screenFactory(QString::fromLatin1(kPages[n - 1].form)));
}

void TF_Spgl::clickFrameButton(int n)
{
    if (n < 1 || n > 6)
        return;
    const QString form = QString::fromLatin1(kPages[n - 1].form);
    const shell::ScreenFactory create = shell::screenFactory(form);
    if (!create || !Check_Qx(qx::Spgl, n))
        return;
    Load_TabSheet(create, form);
}

void registerGoodsScreens()
{
    shell::registerScreen(QStringLiteral("F_Spgl_Spxx"), [] { return new TF_Spgl_Spxx; });
    shell::registerScreen(QStringLiteral("F_Spgl_Spjh"), [] { return new TF_Spgl_Spjh(TF_Spgl_Spjh::Mode::Purchase); });
    shell::registerScreen(QStringLiteral("F_Spgl_Spth"), [] { return new TF_Spgl_Spjh(TF_Spgl_Spjh::Mode::Return); });
    shell::registerScreen(QStringLiteral("F_Spgl_Stock"), [] { return new TF_Spgl_Stock; });
    shell::registerScreen(QStringLiteral("F_Spgl_Jhcx"), [] { return new TF_Spgl_Cx(TF_Spgl_Cx::Mode::Purchases); });
    shell::registerScreen(QStringLiteral("F_Spgl_Xfcx"), [] { return new TF_Spgl_Cx(TF_Spgl_Cx::Mode::Sales); });
    for (int i = 0; i < 6; ++i)
        shell::registerScreenRight(QString::fromLatin1(kPages[i].form), qx::Spgl, i + 1);
    shell::registerFrame(shell::FrameSlot::Spgl, [](QWidget *p) { return new TF_Spgl(p); });
}
