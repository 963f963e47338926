/*
 * Holds the button tables of five navigation frames and builds a frame from one of them. A row's
 * page or dialog name is looked up in the shell registry whenever it is needed, so a button works
 * only when that name is registered. TableFrame turns the rows into numbered buttons; a click
 * tests availability, then the permission item, then opens the page or runs the dialog. Row order
 * is the button number, so inserting a row renumbers those after it.
 */
#include "core/deskshell/FrameKit.h"

#include "core/lists/UiBuilder.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"

#include <QGridLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// Rows in the buttons' order (the main menu lists them the same way).
const FrameTable kMembers{"会员管理", qx::Hygl, 3, {
    {"会员信息", nullptr, nullptr, "F_Hygl_Hyxx", nullptr, qx::item::Hygl_Ckhy},
    {"会员交费", nullptr, nullptr, "F_Hygl_Hyjf", nullptr, qx::item::Hygl_Jfcx},
    {"会员请假", nullptr, nullptr, "F_Hygl_Hyqj", nullptr, qx::item::Hygl_Hyqj},
    {"事件提醒", nullptr, nullptr, "F_Hygl_Sjtx", nullptr, qx::item::Hygl_Sjtx},
    {"私教管理", nullptr, nullptr, "F_Hygl_Sjgl", nullptr, qx::item::Hygl_Sjgl},
    {"衣柜管理", nullptr, nullptr, "F_Hygl_Yggl", nullptr, qx::item::Hygl_Yggl},
}};

// The first row's page name is also compared literally in TForm1::onCapture and
// TForm1::onImageReceived; changing it here alone would cut the attendance page off from the
// fingerprint reader.
const FrameTable kAttendance{"员工考勤", qx::Ygkq, 3, {
    {"员工考勤", nullptr, nullptr, "F_Ygkq_Ygkq", nullptr, qx::item::Ygkq_Ygkq},
    {"员工请假", nullptr, nullptr, "F_Ygqk_Ygqj", nullptr, qx::item::Ygkq_Ygqj},
    {"考勤规则", nullptr, nullptr, nullptr, "TF_Ygkq_Setup", qx::item::Ygkq_Kqgz},
    {"上班时间设置", nullptr, nullptr, "F_Ygkq_Sbsj", nullptr, qx::item::Ygkq_Sbsj},
    {"考勤记录查询", "考勤记录", nullptr, "F_Ygkq_Kqjl", nullptr, qx::item::Ygkq_Kqjl},
    {"考勤汇总", nullptr, nullptr, "F_Ygkq_Kqhz", nullptr, qx::item::Ygkq_Kqhz},
}};

// Button 5 reads 商品采购查询 on the frame but 采购查询 in the main menu, because its row fills the second
// field.
const FrameTable kGoods{"商品管理", qx::Spgl, 3, {
    {"商品信息", nullptr, nullptr, "F_Spgl_Spxx", nullptr, qx::item::Spgl_Spxx},
    {"库存查询", nullptr, nullptr, "F_Spgl_Stock", nullptr, qx::item::Spgl_Kccx},
    {"商品进货", nullptr, nullptr, "F_Spgl_Spjh", nullptr, qx::item::Spgl_Spjh},
    {"商品退货", nullptr, nullptr, "F_Spgl_Spth", nullptr, qx::item::Spgl_Spth},
    {"商品采购查询", "采购查询", nullptr, "F_Spgl_Jhcx", nullptr, qx::item::Spgl_Cgcx},
    {"商品销售查询", "消费查询", nullptr, "F_Spgl_Xfcx", nullptr, qx::item::Spgl_Xscx},
}};

const FrameTable kReports{"统计报表", qx::Tjbb, 3, {
    {"会员消费统计", nullptr, nullptr, "F_Tjbb_Hyxftj", nullptr, qx::item::Tjbb_Xftj},
    {"会员交费统计", nullptr, nullptr, "F_Tjbb_Hyjftj", nullptr, qx::item::Tjbb_Jftj},
    {"员工业绩统计", nullptr, nullptr, "F_Tjbb_Ygyj", nullptr, qx::item::Tjbb_Yjtj},
    {"私教消费统计", "私教情况统计", nullptr, "F_Tjbb_Sjtj", nullptr, qx::item::Tjbb_Sjtj},
    {"兑换商品统计", nullptr, nullptr, "F_Tjbb_Dhsptj", nullptr, qx::item::Tjbb_Dhtj},
    {"会员来访统计", nullptr, nullptr, "F_Tjbb_Hylftj", nullptr, qx::item::Tjbb_Lftj},
}};

// Eight rows at four columns give two lines of buttons. Rows 1 to 3 open pages and rows 4 to 8 run
// dialogs, so registerFrameRights takes just the first three.
const FrameTable kSettings{"系统设置", qx::Xtsz, 4, {
    {"会员类型", nullptr, nullptr, "F_Xtsz_Hyklx", nullptr, qx::item::Xtsz_Hylx},
    {"衣柜设置", nullptr, nullptr, "F_Xtsz_Ygsz", nullptr, qx::item::Xtsz_Ygsz},
    {"员工设置", nullptr, nullptr, "F_Xtsc_Personnel", nullptr, qx::item::Xtsz_Rysz},
    {"操作员设置", nullptr, nullptr, nullptr, "TF_Xtcs_Czy", qx::item::Xtsz_Czy},
    {"打印设置", nullptr, nullptr, nullptr, "TF_Xtsz_Print", qx::item::Xtsz_Dysz},
    {"操作日志", nullptr, nullptr, nullptr, "TF_Log", qx::item::Xtsz_Czrz},
    {"分店设置", nullptr, nullptr, nullptr, "TF_Chain", qx::item::Xtsz_Fdsz},
    {"其它设置", nullptr, nullptr, nullptr, "TF_Xtsz_Qtsz", qx::item::Xtsz_Qtsz},
}};

// Turns the 1-based button number into a row: with six rows, 6 gives buttons[5], while 0 and 7
// give nullptr.
const FrameButton *row(const FrameTable &t, int n)
{
    return n >= 1 && n <= t.buttons.size() ? &t.buttons[n - 1] : nullptr;
}

// The dialog name counts only in a row without a page name.
bool available(const FrameButton &b)
{
    return b.form ? bool(screenFactory(QString::fromLatin1(b.form)))
                  : bool(dialogRunner(QString::fromLatin1(b.dialog)));
}

} // namespace

QString FrameButton::menuCaption() const
{
    return QString::fromUtf8(menu ? menu : caption);
}

QString FrameButton::opens() const
{
    return QString::fromLatin1(form ? form : dialog);
}

const FrameTable *frameTable(FrameSlot slot)
{
    switch (slot) {
    case FrameSlot::Hygl:
        return &kMembers;
    case FrameSlot::Ygkq:
        return &kAttendance;
    case FrameSlot::Spgl:
        return &kGoods;
    case FrameSlot::Tjbb:
        return &kReports;
    case FrameSlot::Xtsc:
        return &kSettings;
    case FrameSlot::Hyxf:
        break;
    }
    return nullptr;
}

const QVector<FrameSlot> &tableSlots()
{
    // Each slot listed must have a table: TForm1::buildMenus dereferences frameTable(slot) without
    // a test.
    static const QVector<FrameSlot> order{FrameSlot::Hygl, FrameSlot::Ygkq, FrameSlot::Spgl, FrameSlot::Tjbb,
                                          FrameSlot::Xtsc};
    return order;
}

void registerFrameRights(FrameSlot slot)
{
    const FrameTable *t = frameTable(slot);
    if (!t)
        return;
    // Rows that run a dialog are skipped: a modal dialog leaves no tab page for a shift change to
    // close.
    for (const FrameButton &b : t->buttons)
        if (b.form)
            registerScreenRight(QString::fromLatin1(b.form), t->module, b.item);
}

// The slot must have a table, as the pointer is dereferenced before the body runs; FrameSlot::Hyxf
// would give nullptr. m_table refers to a constant of this file, which outlives the frame.
TableFrame::TableFrame(FrameSlot slot, QWidget *parent) : QWidget(parent), m_table(*frameTable(slot))
{
    setObjectName(frameObjectName(slot));
    m_panel = new QWidget(this);
    QList<QWidget *> buttons;
    for (int i = 0; i < m_table.buttons.size(); ++i) {
        const FrameButton &r = m_table.buttons[i];
        const int n = i + 1;
        QToolButton *b = ui::speedButton(m_panel, QByteArray("AdvShapeButton" + QByteArray::number(n)).constData(),
                                         QString::fromUtf8(r.caption));
        if (r.icon) {
            b->setIcon(QIcon(QString::fromLatin1(r.icon)));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
        b->setMinimumSize(120, 80);
        // Decided once, while the frame is built, so the screen libraries have to be registered by
        // then; buttonEnabled asks the registry again at each call.
        b->setEnabled(available(r));
        connect(b, &QToolButton::clicked, this, [this, n] { clickFrameButton(n); });
        buttons.append(b);
    }
    m_panel->setLayout(ui::tiles(buttons, m_table.columns));
    QVBoxLayout *v = ui::column({ui::stretch(), m_panel, ui::stretch()});
    v->setAlignment(m_panel, Qt::AlignCenter);
    setLayout(v);
}

bool TableFrame::buttonEnabled(int n) const
{
    const FrameButton *r = row(m_table, n);
    return r && available(*r);
}

void TableFrame::clickFrameButton(int n)
{
    if (!buttonEnabled(n))
        return;
    // buttonEnabled was true, so the row exists and its page or dialog is registered.
    const FrameButton &r = *row(m_table, n);
    if (!Check_Qx(m_table.module, r.item))
        return;
    if (r.form) {
        const QString form = QString::fromLatin1(r.form);
        Load_TabSheet(screenFactory(form), form);
        return;
    }
    dialogRunner(QString::fromLatin1(r.dialog))();
}

} // namespace shell
