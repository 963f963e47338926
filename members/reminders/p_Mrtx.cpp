/*
 * Shows six follow-up lists on tabs, all built from one table of captions, presets and columns.
 * m_state stands between the widgets and the queries: read() copies the boxes into it, render()
 * copies it back, and loadList() takes its day count from it alone. The constructor therefore
 * renders the presets, then loads, and connects the day boxes last. Day counts live only as long
 * as the window, while the check box goes to the ini file on each click and the grid layouts are
 * stored on closing.
 */
#include "members/reminders/p_Mrtx.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "members/reminders/ReminderUnion.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Object name, ini section of the check box and key of the grid layouts in one; under another text
// the stored values would no longer be found.
const QString kSection = QStringLiteral("F_Mrtx");

using Columns = std::initializer_list<std::tuple<const char *, const char *, int>>;

const Columns kCommon = {{"M_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"Hylx_Mc", "会员类型", 80},
                         {"M_Lxdh", "联系电话", 100}, {"M_Hjgw", "会籍顾问", 70}};

} // namespace

TF_Mrtx::TF_Mrtx(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("今日提醒"));
    resize(820, 480);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    struct Tab {
        const char *title;
        const char *before, *after; // the day box's captions; none when before is null
        int preset;
        Columns extra;
        // Puts the kCommon columns before extra. The lessons tab goes without them because its
        // card number comes under Sjgl_Hykh.
        bool common = true;
        // Looked at only when common is set; false drops Hylx_Mc, which the locker query does not
        // return.
        bool typeColumn = true;
    };
    const Tab tabs[6] = {
        {"会员到期提醒", "会员到期提前", "天提醒", Xtcs_Hydqtx,
         {{"txrq", "到期时间", 90}, {"txbz", "提醒说明", 200}}},
        {"衣柜到期提醒", "衣柜到期提前", "天提醒", Xtcs_Ygdqtx,
         {{"Ygxx_ID", "衣柜编号", 70}, {"txrq", "到期时间", 90}, {"txbz", "提醒说明", 200}}, true, false},
        {"会员生日提醒", "会员生日提前", "天提醒", Xtcs_Sjtx,
         {{"txrq", "会员生日", 110}, {"txbz", "提醒说明", 200}}},
        {"会员来访提醒", "最后一次来访超过", "天的会员", Xtcs_Lftx, {{"Sk_Rq", "最后一次来访", 130}}},
        {"事件提醒", nullptr, nullptr, 0,
         {{"txlx", "提醒类型", 90}, {"txrq", "提醒时间", 130}, {"txbz", "提醒内容", 220}}},
        {"私教到期提醒", "私教到期提前", "天提醒", 10,
         {{"Sjgl_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"M_Lxdh", "联系电话", 100},
          {"Sjgl_Dqrq", "到期时间", 90}, {"Sjgl_Ygmc", "教练姓名", 80}, {"Sjgl_Xmmc", "项目名称", 100},
          {"Sjgl_Sysl", "剩余次数", 70}},
         false},
    };
    for (int i = 0; i < 6; ++i) {
        const Tab &t = tabs[i];
        m_state.days[i] = t.before ? t.preset : 0;
        QVector<lists::Column> columns;
        if (t.common)
            for (const auto &[field, title, width] : kCommon)
                if (t.typeColumn || qstrcmp(field, "Hylx_Mc") != 0)
                    columns.append({field, title, width});
        for (const auto &[field, title, width] : t.extra)
            columns.append({field, title, width});
        // Index 1 is M_Hymc on all six tabs, with or without kCommon; a column put before it would
        // move the count to the wrong field.
        if (columns.size() > 1)
            columns[1].foot = lists::Foot::Count; // 会员姓名
        DataGrid *grid = lists::listGrid(nullptr, QByteArray("DBGridEh" + QByteArray::number(i + 1)).constData(), lists[i], columns);
        grids[i] = grid;
        auto *page = new QWidget;
        // days[4] stays null because that tab has no caption, so every loop over days has to test
        // the pointer.
        if (t.before)
            days[i] = ui::spinBox(page, QByteArray("SpinEdit" + QByteArray::number(i + 1)).constData(), 0, 99999);
        QVBoxLayout *v = ui::column({t.before ? ui::row({ui::label(page, QString::fromUtf8(t.before)), days[i],
                                                         ui::label(page, QString::fromUtf8(t.after)), ui::stretch()})
                                              : nullptr,
                                     grid});
        v->setStretchFactor(grid, 1);
        page->setLayout(v);
        PageControl1->addTab(page, QString::fromUtf8(t.title));
    }

    m_state.quiet = IniFile(apppaths::sysSetupIni()).readBool(kSection, QStringLiteral("CheckBox1"), false);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("下次开机不再提示"));
    // clicked fires for the user's click but not for setChecked, so render() never writes the
    // file.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        read();
        IniFile(apppaths::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox1"), m_state.quiet);
    });
    auto *exportButton = ui::button(this, "Button1", QStringLiteral("导出"), [this] { Button1Click(); });
    auto *quit = ui::button(this, "Button2", QStringLiteral("退出"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    QVBoxLayout *lay = ui::column({PageControl1, ui::row({CheckBox1, ui::stretch(), exportButton, quit})});
    lay->setStretchFactor(PageControl1, 1);
    setLayout(lay);

    SetDBGrid(this);
    RestoreGridLayouts(this, kSection);
    PageControl1->setCurrentIndex(0);
    // The boxes get their presets before they are connected below; the other way round, each
    // changed value would load its list an extra time.
    render();
    loadAll();
    for (int i = 0; i < 6; ++i)
        if (days[i])
            connect(days[i], &QSpinBox::valueChanged, this, [this, i] {
                // loadList() looks only at m_state, so the new box value has to be copied there
                // first.
                read();
                loadList(i);
            });
    // On an available area of 1920 x 1040 at the origin, an 820 x 480 window goes to 959 - 409 =
    // 550 and 519 - 239 = 280.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TF_Mrtx::~TF_Mrtx() = default;

void TF_Mrtx::loadAll()
{
    for (int i = 0; i < 6; ++i)
        loadList(i);
}

void TF_Mrtx::loadList(int tab)
{
    // The date is asked for at each load, so a window left open past midnight counts from the new
    // day once a list reloads.
    Select_SQL(reminders::dailyListSql(tab, Clock::today(), m_state.days[tab], Chain_ID), *lists[tab]);
}

void TF_Mrtx::read()
{
    for (int i = 0; i < 6; ++i)
        if (days[i])
            m_state.days[i] = days[i]->value();
    m_state.quiet = CheckBox1->isChecked();
}

void TF_Mrtx::render()
{
    for (int i = 0; i < 6; ++i)
        if (days[i])
            screen::setValue(days[i], m_state.days[i]);
    screen::setChecked(CheckBox1, m_state.quiet);
}

void TF_Mrtx::Button1Click() { SaveExcel(grids[PageControl1->currentIndex()]); }

void TF_Mrtx::done(int r)
{
    // The flag keeps the layouts from being stored again if done() runs more than once.
    if (!m_saved) {
        m_saved = true;
        SaveGridLayouts(this, kSection);
    }
    QDialog::done(r);
}

void Open_Mrtx()
{
    TF_Mrtx dlg;
    lists::execDialog(&dlg);
}
