#include "members/reminders/p_Mrtx.h"

#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/Setup.h"
#include "members/reminders/ReminderUnion.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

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
        DataSet *ds;
        const char *before, *after; // the day box's captions; none when before is null
        int preset;
        Columns extra;
        bool common = true;
        bool typeColumn = true;
    };
    const Tab tabs[6] = {
        {"会员到期提醒", &CDS_Hydq, "会员到期提前", "天提醒", Xtcs_Hydqtx,
         {{"txrq", "到期时间", 90}, {"txbz", "提醒说明", 200}}},
        {"衣柜到期提醒", &CDS_Ygdqtx, "衣柜到期提前", "天提醒", Xtcs_Ygdqtx,
         {{"Ygxx_ID", "衣柜编号", 70}, {"txrq", "到期时间", 90}, {"txbz", "提醒说明", 200}}, true, false},
        {"会员生日提醒", &CDS_Srtx, "会员生日提前", "天提醒", Xtcs_Sjtx,
         {{"txrq", "会员生日", 110}, {"txbz", "提醒说明", 200}}},
        {"会员来访提醒", &CDS_Hylf, "最后一次来访超过", "天的会员", Xtcs_Lftx, {{"Sk_Rq", "最后一次来访", 130}}},
        {"事件提醒", &CDS_Sjtx, nullptr, nullptr, 0,
         {{"txlx", "提醒类型", 90}, {"txrq", "提醒时间", 130}, {"txbz", "提醒内容", 220}}},
        {"私教到期提醒", &Cds_Sjxx, "私教到期提前", "天提醒", 10,
         {{"Sjgl_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"M_Lxdh", "联系电话", 100},
          {"Sjgl_Dqrq", "到期时间", 90}, {"Sjgl_Ygmc", "教练姓名", 80}, {"Sjgl_Xmmc", "项目名称", 100},
          {"Sjgl_Sysl", "剩余次数", 70}},
         false},
    };
    for (int i = 0; i < 6; ++i) {
        const Tab &t = tabs[i];
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        if (t.before) {
            auto *row = new QHBoxLayout;
            row->addWidget(ui::label(page, QString::fromUtf8(t.before)));
            days[i] = ui::spinBox(page, QByteArray("SpinEdit" + QByteArray::number(i + 1)).constData(), 0, 99999, t.preset);
            row->addWidget(days[i]);
            row->addWidget(ui::label(page, QString::fromUtf8(t.after)));
            row->addStretch();
            v->addLayout(row);
        }
        auto *grid = new DataGrid(page);
        grid->setObjectName(QStringLiteral("DBGridEh%1").arg(i + 1));
        grid->setDataSet(t.ds);
        if (t.common)
            for (const auto &[field, title, width] : kCommon)
                if (t.typeColumn || qstrcmp(field, "Hylx_Mc") != 0)
                    grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
        for (const auto &[field, title, width] : t.extra)
            grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
        grid->setFooterCount(1); // 会员姓名
        grids[i] = grid;
        v->addWidget(grid, 1);
        PageControl1->addTab(page, QString::fromUtf8(t.title));
    }

    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("下次开机不再提示"));
    CheckBox1->setChecked(IniFile(apppaths::sysSetupIni()).readBool(kSection, QStringLiteral("CheckBox1"), false));
    connect(CheckBox1, &QCheckBox::clicked, this,
            [](bool on) { IniFile(apppaths::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox1"), on); });
    auto *exportButton = ui::button(this, "Button1", QStringLiteral("导出"), [this] { Button1Click(); });
    auto *quit = ui::button(this, "Button2", QStringLiteral("退出"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *bar = new QHBoxLayout;
    bar->addWidget(CheckBox1);
    bar->addStretch();
    bar->addWidget(exportButton);
    bar->addWidget(quit);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1, 1);
    lay->addLayout(bar);

    SetDBGrid(this);
    RestoreGridLayouts(this, kSection);
    PageControl1->setCurrentIndex(0);
    loadAll();
    for (int i = 0; i < 6; ++i)
        if (days[i])
            connect(days[i], &QSpinBox::valueChanged, this, [this, i] { loadList(i); });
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
    const QDate today = Clock::today();
    const int n = days[tab] ? days[tab]->value() : 0;
    switch (tab) {
    case 0:
        Select_SQL(reminders::dailyMembershipSql(today, n), CDS_Hydq);
        break;
    case 1:
        Select_SQL(reminders::dailyLockerSql(today, n), CDS_Ygdqtx);
        break;
    case 2:
        Select_SQL(reminders::dailyBirthdaySql(today, n), CDS_Srtx);
        break;
    case 3:
        Select_SQL(reminders::dailyAbsenceSql(today, n, Chain_ID), CDS_Hylf);
        break;
    case 4:
        Select_SQL(reminders::dailyOwnSql(today), CDS_Sjtx);
        break;
    case 5:
        Select_SQL(reminders::dailyLessonSql(today, n), Cds_Sjxx);
        break;
    default:
        break;
    }
}

void TF_Mrtx::Button1Click() { SaveExcel(grids[PageControl1->currentIndex()]); }

void TF_Mrtx::done(int r)
{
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
