#include "backoffice/reports/p_Tjbb_Hylftj.h"

#include "backoffice/reports/ReportsKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/shell/Setup.h"
#include "members/pickers/p_SelectHy.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

QComboBox *consultants(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    Load_Ygxx(c, QStringLiteral("会籍顾问"), 1);
    c->insertItem(0, QStringLiteral("所有员工"));
    c->setCurrentIndex(0);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

void addLabelled(QHBoxLayout *bar, QWidget *page, const QString &caption, QWidget *w)
{
    bar->addWidget(new QLabel(caption, page));
    bar->addWidget(w);
}

const QVector<Column> kVisitColumns = {
    {"M_Hykh", "会员卡号", 90, Footer::Text},   {"M_Hymc", "会员姓名", 80, Footer::Count}, {"Hylx_Mc", "会员类型", 80},
    {"Sk_Rq", "登记时间", 130},                {"Tc_Rq", "退场时间", 130},                {"sj", "在场时间(分钟)", 90},
    {"Chain_Name_Hy", "会员所属分店", 100},    {"Chain_Name_Sk", "刷卡分店", 100}};

} // namespace

TF_Tjbb_Hylftj::TF_Tjbb_Hylftj(QWidget *parent) : TListPage(QStringLiteral("F_Tjbb_Hylftj"), parent)
{
    setWindowTitle(QStringLiteral("会员来访统计"));
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // The quick ranges serve the dated tabs 1, 2 and 5 only.
    const PageButtons buttons = pageToolbar(this, top, [this](int zt) {
        switch (PageControl1->currentIndex()) {
        case 0: Set_Select_Date(DateTimePicker1, DateTimePicker2, m_query[0], zt); break;
        case 1: Set_Select_Date(DateTimePicker3, DateTimePicker4, m_query[1], zt); break;
        case 4: Set_Select_Date(DateTimePicker5, DateTimePicker6, m_query[4], zt); break;
        default: break;
        }
    });
    v->addLayout(top);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);

    QStringList swipeIds, typeIds;
    auto newPage = [this](const QString &caption, QHBoxLayout *&bar) {
        auto *page = new QWidget(PageControl1);
        auto *pv = new QVBoxLayout(page);
        bar = new QHBoxLayout;
        pv->addLayout(bar);
        PageControl1->addTab(page, caption);
        return page;
    };
    auto finishBar = [this](QWidget *page, QHBoxLayout *bar, int tab) {
        m_query[tab] = namedButton(page, QByteArray("BitBtn").append(QByteArray::number(tab + 1)).constData(), QStringLiteral("查询"));
        bar->addWidget(m_query[tab]);
        bar->addStretch();
        connect(m_query[tab], &QPushButton::clicked, this, [this, tab] { Query(tab + 1); });
    };
    auto body = [](QWidget *page, QWidget *w) { static_cast<QVBoxLayout *>(page->layout())->addWidget(w, 1); };

    // "查询日期：" from "至" to, then the lists of tabs 1 and 2 and the search box.
    auto dated = [&](QWidget *page, QHBoxLayout *bar, const char *from, const char *to, QDateEdit *&ds1, QDateEdit *&ds2) {
        bar->addWidget(new QLabel(QStringLiteral("查询日期："), page));
        bar->addWidget(ds1 = datePicker(page, from));
        bar->addWidget(new QLabel(QStringLiteral("至"), page));
        bar->addWidget(ds2 = datePicker(page, to));
    };
    auto visitLists = [&](QWidget *page, QHBoxLayout *bar, const char *const names[4], QComboBox *&consultant, QComboBox *&branch,
                          QComboBox *&type, QLineEdit *&search) {
        addLabelled(bar, page, QStringLiteral("会籍顾问："), consultant = consultants(page, names[0]));
        addLabelled(bar, page, QStringLiteral("刷卡分店："), branch = chainList(page, names[1], swipeIds));
        addLabelled(bar, page, QStringLiteral("会员类型："), type = cardTypeList(page, names[2], typeIds));
        addLabelled(bar, page, QStringLiteral("会员编码或名称："), search = edit(page, names[3]));
    };

    // 1 会员来访明细
    QHBoxLayout *bar = nullptr;
    QWidget *page = newPage(QStringLiteral("会员来访明细"), bar);
    dated(page, bar, "DateTimePicker1", "DateTimePicker2", DateTimePicker1, DateTimePicker2);
    static const char *const tab1[4] = {"AdvComboBox1", "AdvComboBox2", "AdvComboBox3", "AdvEdit1"};
    visitLists(page, bar, tab1, AdvComboBox1, AdvComboBox2, AdvComboBox3, AdvEdit1);
    finishBar(page, bar, 0);
    DBGridEh1 = makeGrid(page, "DBGridEh1", &CDS_Lfmx, kVisitColumns);
    body(page, DBGridEh1);

    // 2 会员来访汇总
    page = newPage(QStringLiteral("会员来访汇总"), bar);
    dated(page, bar, "DateTimePicker3", "DateTimePicker4", DateTimePicker3, DateTimePicker4);
    static const char *const tab2[4] = {"AdvComboBox4", "AdvComboBox5", "AdvComboBox6", "AdvEdit2"};
    visitLists(page, bar, tab2, AdvComboBox4, AdvComboBox5, AdvComboBox6, AdvEdit2);
    finishBar(page, bar, 1);
    DBGridEh2 = makeGrid(page, "DBGridEh2", &CDS_Lfhz,
                         {{"M_Hykh", "会员卡号", 90, Footer::Text}, {"M_Hymc", "会员姓名", 80, Footer::Count},
                          {"Hylx_Mc", "会员类型", 80}, {"cs", "登记次数", 80, Footer::Sum, 0}});
    body(page, DBGridEh2);

    // 3 会员来访月报
    page = newPage(QStringLiteral("会员来访月报"), bar);
    addLabelled(bar, page, QStringLiteral("会员卡号或姓名："), AdvEdit3 = edit(page, "AdvEdit3"));
    finishBar(page, bar, 2);
    Chart1 = new BarChart(page);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    body(page, Chart1);

    // 4 会员最近来访
    page = newPage(QStringLiteral("会员最近来访"), bar);
    bar->addWidget(new QLabel(QStringLiteral("最后一次来访超过"), page));
    AdvEdit_Ts = edit(page, "AdvEdit_Ts");
    AdvEdit_Ts->setValidator(new QIntValidator(0, 36500, AdvEdit_Ts));
    AdvEdit_Ts->setText(QString::number(Xtcs_Lftx));
    AdvEdit_Ts->setMaximumWidth(60);
    bar->addWidget(AdvEdit_Ts);
    bar->addWidget(new QLabel(QStringLiteral("天的会员"), page));
    addLabelled(bar, page, QStringLiteral("会籍顾问："), AdvComboBox7 = consultants(page, "AdvComboBox7"));
    addLabelled(bar, page, QStringLiteral("所属分店："), AdvComboBox8 = chainList(page, "AdvComboBox8", m_chainIds));
    addLabelled(bar, page, QStringLiteral("会员类型："), AdvComboBox9 = cardTypeList(page, "AdvComboBox9", typeIds));
    addLabelled(bar, page, QStringLiteral("会员编码或名称："), AdvEdit4 = edit(page, "AdvEdit4"));
    finishBar(page, bar, 3);
    DBGridEh3 = makeGrid(page, "DBGridEh3", &CDS_Zjlf,
                         {{"M_Hykh", "会员卡号", 90, Footer::Text}, {"M_Hymc", "会员姓名", 80, Footer::Count},
                          {"Hylx_Mc", "会员类型", 80}, {"Sk_Rq", "最后一次来访", 130}, {"M_Lxdh", "联系电话", 100},
                          {"M_Hjgw", "会籍顾问", 80}, {"Chain_Name", "所属分店", 100}});
    body(page, DBGridEh3);
    connect(AdvEdit_Ts, &QLineEdit::returnPressed, this, [this] { Query(4); });

    // 5 客流量分析
    page = newPage(QStringLiteral("客流量分析"), bar);
    dated(page, bar, "DateTimePicker5", "DateTimePicker6", DateTimePicker5, DateTimePicker6);
    AdvComboBox10 = new QComboBox(page);
    AdvComboBox10->setObjectName(QStringLiteral("AdvComboBox10"));
    AdvComboBox10->addItems({QStringLiteral("按日分析"), QStringLiteral("按月分析"), QStringLiteral("按类型分析"),
                             QStringLiteral("按性别分析")});
    addLabelled(bar, page, QStringLiteral("统计内容："), AdvComboBox10);
    finishBar(page, bar, 4);
    Chart2 = new BarChart(page);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    body(page, Chart2);

    // 6 会员在店情况
    page = newPage(QStringLiteral("会员在店情况"), bar);
    addLabelled(bar, page, QStringLiteral("刷卡分店："), AdvComboBox11 = chainList(page, "AdvComboBox11", swipeIds));
    addLabelled(bar, page, QStringLiteral("会员类型："), AdvComboBox12 = cardTypeList(page, "AdvComboBox12", typeIds));
    addLabelled(bar, page, QStringLiteral("会员编码或名称："), AdvEdit5 = edit(page, "AdvEdit5"));
    bar->addWidget(new QLabel(QStringLiteral("提示：此功能必须启用会员刷卡离场功能"), page));
    finishBar(page, bar, 5);
    QVector<Column> inStudio = kVisitColumns;
    inStudio.remove(4); // no check-out yet
    DBGridEh4 = makeGrid(page, "DBGridEh4", &CDS_Zdqk, inStudio);
    body(page, DBGridEh4);

    // A list change runs its tab's query; Enter in a search box likewise.
    const std::pair<QComboBox *, int> lists[] = {{AdvComboBox1, 1}, {AdvComboBox2, 1},  {AdvComboBox3, 1},
                                                 {AdvComboBox4, 2}, {AdvComboBox5, 2},  {AdvComboBox6, 2},
                                                 {AdvComboBox7, 4}, {AdvComboBox8, 4},  {AdvComboBox9, 4},
                                                 {AdvComboBox10, 5}, {AdvComboBox11, 6}, {AdvComboBox12, 6}};
    for (const auto &[combo, tab] : lists)
        connect(combo, &QComboBox::activated, this, [this, tab = tab] { Query(tab); });
    const std::pair<QLineEdit *, int> boxes[] = {{AdvEdit1, 1}, {AdvEdit2, 2}, {AdvEdit3, 3}, {AdvEdit4, 4}, {AdvEdit5, 6}};
    for (const auto &[box, tab] : boxes)
        connect(box, &QLineEdit::returnPressed, this, [this, tab = tab] { Query(tab); });
    for (DataGrid *g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4})
        AddGridMenu(g, [this] { return PageControl1->tabText(PageControl1->currentIndex()); });
    connect(buttons.exportButton, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(buttons.printButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    SetDBGrid(this);
    restoreLayouts();
}

void TF_Tjbb_Hylftj::Query(int tab)
{
    switch (tab) {
    case 1:
    case 2: {
        const bool detail = tab == 1;
        VisitFilter f;
        f.period = detail ? periodOf(DateTimePicker1, DateTimePicker2) : periodOf(DateTimePicker3, DateTimePicker4);
        f.consultant = chosenText(detail ? AdvComboBox1 : AdvComboBox4);
        f.chainName = chosenText(detail ? AdvComboBox2 : AdvComboBox5);
        f.cardType = chosenText(detail ? AdvComboBox3 : AdvComboBox6);
        f.search = (detail ? AdvEdit1 : AdvEdit2)->text();
        Select_SQL(detail ? visitDetailSql(f) : visitSummarySql(f), detail ? CDS_Lfmx : CDS_Lfhz);
        break;
    }
    case 3: queryMonths(); break;
    case 4: {
        VisitFilter f;
        f.consultant = chosenText(AdvComboBox7);
        f.chainId = chosenId(AdvComboBox8, m_chainIds);
        f.cardType = chosenText(AdvComboBox9);
        f.search = AdvEdit4->text();
        Select_SQL(absenceSql(f, absenceLimit(Clock::today(), AdvEdit_Ts->text().toInt())), CDS_Zjlf);
        break;
    }
    case 5: {
        const auto by = Traffic(qBound(0, AdvComboBox10->currentIndex(), 3));
        if (!Select_SQL(trafficSql(periodOf(DateTimePicker5, DateTimePicker6), by), CDS_Kll))
            return;
        m_state.trafficTitle = trafficTitle(by);
        m_state.trafficBars = chartBars(by == Traffic::Month ? barsOf(CDS_Kll, QStringLiteral("fz"), QStringLiteral("cs"), monthLabel)
                                                             : barsOf(CDS_Kll, QStringLiteral("fz"), QStringLiteral("cs")));
        render();
        break;
    }
    case 6: {
        VisitFilter f;
        f.chainName = chosenText(AdvComboBox11);
        f.cardType = chosenText(AdvComboBox12);
        f.search = AdvEdit5->text();
        Select_SQL(inStudioSql(f, Clock::today().toString(QStringLiteral("yyyy-MM-dd"))), CDS_Zdqk);
        break;
    }
    default: break;
    }
}

void TF_Tjbb_Hylftj::queryMonths()
{
    // A card number or a name: one match draws at once, several go through
    // the member picker.
    const QString text = AdvEdit3->text();
    DataSet &found = CM->CDS_SelectHy;
    const QString base = Member_SQL.isEmpty() ? BuildMember_SQL() : Member_SQL;
    if (!Select_SQL(base + memberSearch(text, QStringLiteral("M_Hykh")), found))
        return;
    if (found.isEmpty()) {
        msg::info(QStringLiteral("要查询的会员不存在，请重新输入！"), QStringLiteral("系统信息"));
        AdvEdit3->setFocus();
        return;
    }
    if (found.recordCount() > 1) {
        TF_SelectHy dlg({text}, this);
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return;
    }
    drawMonths(found.asString(QStringLiteral("M_Hykh")), found.asString(QStringLiteral("M_Hymc")));
}

void TF_Tjbb_Hylftj::drawMonths(const QString &card, const QString &name)
{
    if (!Select_SQL(visitMonthsSql(card), CDS_Yb))
        return;
    m_state.monthTitle = QStringLiteral("[") + name + QStringLiteral("]来访月报");
    m_state.monthBars = chartBars(barsOf(CDS_Yb, QStringLiteral("yf"), QStringLiteral("cs"), monthLabel));
    render();
}

DataGrid *TF_Tjbb_Hylftj::activeGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 0: return DBGridEh1;
    case 1: return DBGridEh2;
    case 3: return DBGridEh3;
    case 5: return DBGridEh4;
    default: return nullptr; // the chart tabs
    }
}

void TF_Tjbb_Hylftj::ExportClick()
{
    if (DataGrid *g = activeGrid())
        SaveExcel(g);
}

void TF_Tjbb_Hylftj::PrintClick()
{
    if (DataGrid *g = activeGrid())
        PrintGrid(g, PageControl1->tabText(PageControl1->currentIndex()));
}

void TF_Tjbb_Hylftj::render()
{
    Chart1->setTitle(m_state.monthTitle);
    Chart2->setTitle(m_state.trafficTitle);
    if (Chart1->bars() != m_state.monthBars)
        Chart1->setBars(m_state.monthBars);
    if (Chart2->bars() != m_state.trafficBars)
        Chart2->setBars(m_state.trafficBars);
}
