/*
 * Shows takings for a period, both as a report page with detail lists and as a shift statistics
 * window. The two share one summary widget and QueryBusiness, which fetches the totals and the
 * amounts by payment method in a single call and puts them into a state struct. The widget draws
 * what that state holds and reports clicks by signal; the owning page changes the state and
 * renders again. The chosen section number in the state drives both the filter on the amounts and
 * the floating panel that lists them. A new state replaces the old one after the call has
 * succeeded, so a failed query leaves the shown figures in place.
 */
#include "backoffice/reports/p_Tjbb_Yybb.h"

#include "backoffice/reports/ReportsKit.h"
#include "contract/packets/BusinessReportPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shell/Login.h"
#include "platform/base/Clock.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace reports;

// ---- the call ----------------------------------------------------------------------------

bool QueryBusiness(const QString &from, const QString &to, const QString &operatorName, const QString &chainId,
                   BusinessSummaryState &s, DataSet &detail)
{
    // The call fills local packets, so a failure returns before s or detail has been touched.
    Packet totals, rows;
    if (!CallServer([&](TServerMethods1Client &c, QString &msg) {
            return c.Select_Yybb(msg, from, to, operatorName, chainId, totals, rows);
        }))
        return false;
    s.totals = totalsTexts(totals);
    // New figures close the floating panel, whose section belonged to the previous result.
    s.section = 0;
    // A filter left from an open section is lifted before loading, so that methodLine works on the
    // complete set and not on one section's rows.
    detail.setFiltered(false);
    detail.loadPacket(std::move(rows));
    s.methodLine = methodLine(detail);
    return true;
}

// Limits the rows to one section by their zt field: section 2 keeps the rows with zt 2. Zero or
// less shows the complete set. A zt that does not convert to a number counts as 0 and belongs to
// no section.
void FilterSection(DataSet &detail, int section)
{
    if (section <= 0) {
        detail.setFiltered(false);
        return;
    }
    // The predicate is in place before filtering is switched on, so the grid does not pass through
    // the previous section's rows.
    detail.setFilterPredicate([section](const DataSetRecord &r) { return r.value(QStringLiteral("zt")).toInt() == section; });
    detail.setFiltered(true);
}

// ---- the summary -------------------------------------------------------------------------

namespace {

// One figure of the summary. field is its key in the totals map and also ends the value label's
// object name, so it must be spelled as the totals have it.
struct Line {
    const char *field;
    const char *caption;
};
struct Section {
    const char *title;
    QVector<Line> lines;
};
// The position gives the section number, counted from 1, which FilterSection compares with zt.
// Reordering the entries would therefore open the wrong rows under a title.
const QVector<Section> &sections()
{
    static const QVector<Section> s = {
        {"会员交费情况", {{"Khsf", "开户收费："}, {"Hjxf", "会籍续费："}, {"Czkjf", "储值卡交费："}, {"Hyhk", "会员还款："}}},
        {"会员消费情况", {{"czxf", "储值消费："}, {"xjxf", "现金消费："}, {"qtxf", "其它消费："}, {"gzxf", "挂账金额："}}},
        {"购买私教情况", {{"sjgmsl", "购买数量："}, {"sjzssl", "赠送数量："}}},
        {"衣柜出租情况", {{"zjje", "租金合计："}, {"yjje", "押金合计："}, {"znjje", "滞纳金合计："}}},
    };
    return s;
}
// The totals' keys, in the order of sections(). A further section needs an entry here, a place in
// m_sections and a higher limit in BusinessSummary::render.
const char *const kSectionTotals[4] = {"Hyjfqk_zje", "Hyxfqk_zje", "sjqk_zje", "yg_zje"};

// Makes an empty label named after its field, such as "Label_Khsf"; the text arrives with render.
// The minimum width keeps the row from collapsing while there are no figures.
QLabel *valueLabel(QWidget *parent, const QString &field)
{
    QLabel *l = ui::label(parent, QString(), (QStringLiteral("Label_") + field).toLatin1().constData());
    l->setMinimumWidth(90);
    return l;
}

} // namespace

// Builds the labels once; render later changes their texts only. The detail set is not read here
// but handed to the panel's grid, and it stays the caller's.
BusinessSummary::BusinessSummary(DataSet *detail, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_Summary"));
    setAutoFillBackground(true);
    QLabel *dateCaption = ui::label(this, QStringLiteral("查询日期："));
    Label_Rq = ui::label(this, QString(), "Label_Rq");
    QLabel *userCaption = ui::label(this, QStringLiteral("操作员："));
    Label_Czy = ui::label(this, QString(), "Label_Czy");
    // The head, then a section's group each, filled below.
    QVBoxLayout *v = ui::column({ui::row({dateCaption, Label_Rq, ui::spacing(30), userCaption, Label_Czy, ui::stretch()})});

    // Captions and values alternate along one grid row. The first section's four lines take
    // columns 0 to 7, its total 8 and 9, and the empty column 10 stretches to keep them to the
    // left.
    for (int i = 0; i < sections().size(); ++i) {
        const Section &sec = sections().at(i);
        QGroupBox *box = ui::groupBox(this, QString::fromUtf8(sec.title), QByteArray("GroupBox" + QByteArray::number(i + 1)).constData());
        QGridLayout *g = ui::grid({});
        box->setLayout(g);
        int col = 0;
        for (const Line &l : sec.lines) {
            g->addWidget(ui::label(box, QString::fromUtf8(l.caption)), 0, col++);
            QLabel *value = valueLabel(box, QString::fromLatin1(l.field));
            // Registering the label under its field is what lets render fill it; a label left out
            // here would stay blank.
            m_values.insert(QString::fromLatin1(l.field), value);
            g->addWidget(value, 0, col++);
        }
        // The link target is the section number itself, so the handler only converts it back: the
        // second group carries "2" and emits sectionClicked(2).
        QLabel *total = ui::label(box, QStringLiteral("<a href=\"%1\">合计金额：</a>").arg(i + 1),
                                  QByteArray("Label_Hj" + QByteArray::number(i + 1)).constData());
        total->setTextFormat(Qt::RichText);
        connect(total, &QLabel::linkActivated, this, [this](const QString &link) { emit sectionClicked(link.toInt()); });
        g->addWidget(total, 0, col++);
        QLabel *value = valueLabel(box, QString::fromLatin1(kSectionTotals[i]));
        m_values.insert(QString::fromLatin1(kSectionTotals[i]), value);
        g->addWidget(value, 0, col++);
        g->setColumnStretch(col, 1);
        ui::add(v, {box});
        // Indexed from 1 like the section numbers; render uses the box to place the panel.
        m_sections[i + 1] = box;
    }
    QGroupBox *overall = ui::groupBox(this, QStringLiteral("财务综合情况"), "GroupBox5");
    QLabel *income = ui::label(overall, QStringLiteral("合计收入："));
    // The overall income arrives with the other totals and is not added up here. The note below
    // names its parts for the user and should change along with the calculation behind zje.
    QLabel *zje = valueLabel(overall, QStringLiteral("zje"));
    m_values.insert(QStringLiteral("zje"), zje);
    QLabel *note = ui::label(overall, QStringLiteral("财务综合情况中的合计收入包括开启收费+会籍续费+储值卡交费+会员还款+现金消费+"
                                                    "其它消费+购买私教+衣柜租金+衣柜押金+衣柜滞纳金"));
    note->setWordWrap(true);
    // The note spans three columns under the figure, and the third takes the spare width so that
    // caption and amount stay together.
    QGridLayout *og = ui::grid({{income, 0, 0}, {zje, 0, 1}, {note, 1, 0, 1, 3}});
    og->setColumnStretch(2, 1);
    overall->setLayout(og);
    Label_Fkfs = ui::label(this, QString(), "Label_Fkfs");
    ui::add(v, {overall, Label_Fkfs, ui::stretch()});
    setLayout(v);

    // The floating panel over a section: its methods and amounts.
    Panel_Mx = new QFrame(this);
    // The panel is a child of the summary but in no layout, which lets it lie over the groups and
    // be moved freely by render.
    Panel_Mx->setObjectName(QStringLiteral("Panel_Mx"));
    Panel_Mx->setFrameShape(QFrame::Box);
    Panel_Mx->setAutoFillBackground(true);
    Label_MxTitle = ui::label(Panel_Mx, QString(), "Label_MxTitle");
    QToolButton *close = ui::speedButton(Panel_Mx, "Button_MxClose", QStringLiteral("×"));
    DataGrid *grid = lists::listGrid(Panel_Mx, "DBGridEh_Mx", detail,
                              {{"fkfs", "付款方式", 120, lists::Foot::Caption}, {"je", "金额", 100, lists::Foot::Sum}});
    Panel_Mx->setLayout(ui::column({ui::row({ui::stretched(Label_MxTitle), close}), grid}));
    Panel_Mx->resize(280, 200);
    Panel_Mx->hide();
    // Closing does not hide the panel directly. The owner sets the section to 0 and renders, so
    // the state and the screen cannot disagree.
    connect(close, &QToolButton::clicked, this, [this] { emit panelClosed(); });
}

// Brings the widget into line with the state. The copy in m_shown is what paintOn prints later.
void BusinessSummary::render(const BusinessSummaryState &s)
{
    m_shown = s;
    Label_Rq->setText(s.periodText);
    Label_Czy->setText(s.operatorText);
    // A field missing from the totals gives an empty text, so no figure of an earlier state is
    // left standing.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        it.value()->setText(s.totals.value(it.key()));
    Label_Fkfs->setText(s.methodLine);
    // The range guards the index into m_sections; any other number hides the panel.
    if (s.section >= 1 && s.section <= 4) {
        Label_MxTitle->setText(sectionTitle(s.section));
        // The panel starts at x 0 and is first put at half the width, at 450 in a summary 900
        // wide. After that it keeps its x and moves only vertically, to the top of the clicked
        // section's group.
        Panel_Mx->move(Panel_Mx->x() > 0 ? Panel_Mx->x() : width() / 2, m_sections[s.section]->y());
        Panel_Mx->show();
        Panel_Mx->raise();
    } else {
        Panel_Mx->hide();
    }
}

// Has the same effect as a click on the section's total link, for use from code.
void BusinessSummary::clickSection(int section)
{
    emit sectionClicked(section);
}

// Draws the last rendered state into the given rectangle of the painter's device, using a second
// summary widget built for the purpose. The widget on the screen is neither resized nor changed.
void BusinessSummary::paintOn(QPainter &painter, const QRect &page)
{
    // The figures as shown, laid out afresh for the page: as wide as the
    // page at the screen's 96 points per inch, drawn at the device's own
    // resolution, and without the floating panel (a help for the screen).
    const QPaintDevice *device = painter.device();
    // Device dots per screen point: a printer at 1200 dots per inch gives 12.5. Without a device
    // the scale is 1.
    const double sx = device ? device->logicalDpiX() / 96.0 : 1.0;
    const double sy = device ? device->logicalDpiY() / 96.0 : 1.0;
    // An empty set for the sheet's panel grid. It is declared before the sheet so that it outlives
    // it.
    DataSet none;
    BusinessSummary sheet(&none);
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    // Nothing is filled behind the figures, so the paper stays blank.
    sheet.setAutoFillBackground(false);
    BusinessSummaryState shown = m_shown;
    // Section 0 keeps the floating panel hidden on the sheet; m_shown itself is not altered.
    shown.section = 0;
    sheet.render(shown);
    // No narrower than its lines need: a page too small for them shrinks
    // the whole, it never cuts or stretches.
    const int width = qMax(int(page.width() / sx), sheet.minimumSizeHint().width());
    // The width is fixed first because the wrapped note's height depends on it.
    sheet.resize(width, sheet.sizeHint().height());
    // The sheet is never shown, so its layout is activated by hand; otherwise the child widgets
    // could still have their initial positions and sizes.
    if (sheet.layout())
        sheet.layout()->activate();
    // Takes the larger of the current height and the layout's minimum, so that the last lines are
    // not cut off.
    const int height = qMax(sheet.height(), sheet.layout() ? sheet.layout()->minimumSize().height() : 0);
    sheet.resize(width, height);
    // Shrinks but never enlarges, with one factor for both directions. A page 9000 dots wide at
    // scale 12.5 offers 720 points; if the lines need 900, the factor is 9000 / (12.5 * 900) =
    // 0.8, or less if the height demands it.
    const double fit = qMin(1.0, qMin(page.width() / (sx * width), page.height() / (sy * height)));
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(sx * fit, sy * fit);
    // The qualified name is needed because this class's own render(state) hides QWidget's.
    // DrawChildren alone leaves out the window background.
    sheet.QWidget::render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.restore();
}

// Prints the figures shown at the moment on a single A4 page; paintOn scales them to fit, so no
// page break is handled.
void BusinessSummary::printPreview(const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(title);
    QPrintPreviewDialog dlg(&printer, window());
    dlg.setObjectName(QStringLiteral("PrintPreview_Summary"));
    dlg.setWindowTitle(title);
    // The dialog asks for painting whenever it needs the pages, for the preview as well as for
    // printing. The painter is opened anew for each request and ends with the lambda, which
    // completes the output.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter *p) {
        QPainter painter(p);
        paintOn(painter, painter.viewport());
    });
    // The dialog has no direct access to its preview, so it is looked up among the children; if it
    // is not found, the default zoom stays.
    if (auto *preview = dlg.findChild<QPrintPreviewWidget *>())
        preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    dlg.resize(900, 700);
    lists::execDialog(&dlg);
}

// ---- the business report -----------------------------------------------------------------

TF_Tjbb_Yybb::TF_Tjbb_Yybb(QWidget *parent) : TListPage(QStringLiteral("F_Tjbb_Yybb"), parent)
{
    setWindowTitle(QStringLiteral("营业报表"));
    RadioButton1 = ui::radioButton(this, "RadioButton1", QStringLiteral("当天营业"));
    RadioButton2 = ui::radioButton(this, "RadioButton2", QStringLiteral("当月营业"));
    RadioButton3 = ui::radioButton(this, "RadioButton3", QStringLiteral("自定义查询"));
    RadioButton1->setChecked(true);
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1");
    Label_Z = ui::label(this, QStringLiteral("至"), "Label_Z");
    DateTimePicker2 = ui::datePicker(this, "DateTimePicker2");
    QLabel *userCaption = ui::label(this, QStringLiteral("操作员："));
    AdvComboBox1 = ui::comboBox(this, "AdvComboBox1");
    Load_Users(AdvComboBox1);
    // Inserted after loading so that it comes first. Inserting before the selected entry moves the
    // selection along, hence the explicit index 0.
    AdvComboBox1->insertItem(0, QStringLiteral("所有操作员"));
    AdvComboBox1->setCurrentIndex(0);
    QLabel *chainCaption = ui::label(this, QStringLiteral("所属分店："));
    // m_chainIds belongs to this box's entries, and filter() reads the two together; changing one
    // without the other would select the wrong branch.
    AdvComboBox2 = chainList(this, "AdvComboBox2", m_chainIds);
    QPushButton *query = ui::button(this, "BitBtn1", QStringLiteral("查询"));
    QHBoxLayout *bar = ui::row({RadioButton1, RadioButton2, RadioButton3, DateTimePicker1, Label_Z, DateTimePicker2,
                                userCaption, AdvComboBox1, chainCaption, AdvComboBox2, query});
    // 导出 打印 退出 after the query bar; on the summary tab print shows the
    // summary's form and export does nothing.
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "Button_Print", "Button_Exit", "Button_Export"}};
    spec.order = lists::exportPrintExit();
    spec.pushButtons = true;
    spec.rowMenu = false; // each detail grid has its menu, below
    // Asked at the moment of the action, so it answers for the tab then visible and gives null on
    // the summary.
    spec.printed = [this] { return activeGrid(); };
    spec.print = [this] { PrintClick(); };
    spec.row = bar;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_summary = new BusinessSummary(&CDS_Hyjfqk, PageControl1);
    // The tab order is used as numbers in queryTab and activeGrid: 0 is the summary, 1 to 4 are
    // the detail grids in the order added here.
    PageControl1->addTab(m_summary, QStringLiteral("营业情况"));
    DBGridEh1 = lists::listGrid(PageControl1, "DBGridEh1", &CDS_Jfqk,
                         {{"Hyjfjl_Rq", "交费日期", 130, lists::Foot::Caption}, {"Hyjfjl_M_Hykh", "会员卡号", 90, lists::Foot::Count},
                          {"M_Hymc", "会员姓名", 80}, {"M_Lxdh", "联系电话", 100}, {"jfsm", "交费类型", 80},
                          {"Hyjfjl_Jfje", "交费金额", 80, lists::Foot::Sum}, {"Hyjfjl_Yhje", "优惠金额", 80, lists::Foot::Sum},
                          {"Hyjfjl_Fkfs", "付款方式", 70}, {"Chain_Name", "交费分店", 90}, {"U_Name", "操作员", 70},
                          {"Hyjfjl_Bz", "备注", 150}});
    PageControl1->addTab(DBGridEh1, QStringLiteral("会员交费情况"));
    DBGridEh2 = lists::listGrid(PageControl1, "DBGridEh2", &CDS_Xfqk,
                         {{"Hyjfjl_Rq", "消费日期", 130, lists::Foot::Caption}, {"Consumption_Hykh", "会员卡号", 90, lists::Foot::Count},
                          {"M_Hymc", "会员姓名", 80}, {"Consumption_Spid", "商品编号", 80}, {"Goods_Mc", "商品名称", 120},
                          {"Goods_dw", "单位", 50}, {"Consumption_dj", "单价", 70}, {"Consumption_sl", "数量", 60, lists::Foot::Sum},
                          {"Consumption_dzl", "折扣率", 60}, {"zje", "总金额", 80, lists::Foot::Sum}, {"U_Name", "操作员", 70},
                          {"Hyjfjl_Fkfs", "付款方式", 70}, {"Chain_Name", "消费分店", 90}});
    PageControl1->addTab(DBGridEh2, QStringLiteral("会员消费情况"));
    DBGridEh3 = lists::listGrid(PageControl1, "DBGridEh3", &CDS_Sjqk,
                         {{"Sjgl_Gmrq", "购买日期", 90, lists::Foot::Caption}, {"Sjgl_Ygmc", "教练姓名", 80, lists::Foot::Count},
                          {"Sjgl_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"Sjgl_Xmmc", "项目名称", 100},
                          {"Sjgl_Dj", "单价", 70}, {"Sjgl_Sl", "购买次数", 70, lists::Foot::Sum}, {"zje", "总金额", 80, lists::Foot::Sum},
                          {"Sjgl_Ssje", "实收金额", 80}, {"Sjgl_Sysl", "剩余次数", 70, lists::Foot::Sum}, {"Sjgl_Dqrq", "有效期至", 90},
                          {"Sjgl_Zt", "状态", 60}, {"Chain_Name", "购买分店", 90}, {"Sjgl_Bz", "备注", 120}, {"U_Name", "操作员", 70}});
    PageControl1->addTab(DBGridEh3, QStringLiteral("私教购买情况"));
    DBGridEh4 = lists::listGrid(PageControl1, "DBGridEh4", &CDS_Xxly, {{"M_Xxly", "信息来源", 150}, {"sl", "数量", 80, lists::Foot::Sum}});
    PageControl1->addTab(DBGridEh4, QStringLiteral("会员信息来源"));
    lists::listBar(this, DBGridEh1, spec);
    setLayout(ui::column({bar, ui::stretched(PageControl1)}));
    for (DataGrid *g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4})
        AddGridMenu(g, [this] { return PageControl1->tabText(PageControl1->currentIndex()); });

    // clicked is used and not toggled, because render sets the buttons by code and that must not
    // start another query.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { PeriodClick(0); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { PeriodClick(1); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { PeriodClick(2); });
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { Query(); });
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { Query(); });
    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(m_summary, &BusinessSummary::sectionClicked, this, [this](int s) { SectionClick(s); });
    // The page owns the section number, so closing the panel means resetting it and rendering.
    connect(m_summary, &BusinessSummary::panelClosed, this, [this] {
        m_state.summary.section = 0;
        render();
    });
    SetDBGrid(this);
    // The four detail tabs keep their layouts; the section panel's grid does not.
    keepLayoutsOf({QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh3"), QStringLiteral("DBGridEh4")});
    restoreLayouts();
    // Opening the page runs no query. The head shows today and the chosen operator, while the
    // figures stay empty until the first query.
    m_state.summary.periodText = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    m_state.summary.operatorText = AdvComboBox1->currentText();
    render();
}

reports::BusinessFilter TF_Tjbb_Yybb::filter() const
{
    // Today's date is read at each use, so a page left open past midnight queries the new day. The
    // pickers' dates are passed along whatever the period choice is.
    return {businessPeriod(m_state.period, Clock::today(), DateTimePicker1->date(), DateTimePicker2->date()),
            chosenText(AdvComboBox1), chosenId(AdvComboBox2, m_chainIds)};
}

// Takes 0, 1 or 2 for today, this month and a custom period, in the order of the radio buttons.
void TF_Tjbb_Yybb::PeriodClick(int choice)
{
    // The cast relies on BusinessPeriod being declared in that same order; an outlying number is
    // bounded, 5 becoming 2.
    m_state.period = BusinessPeriod(qBound(0, choice, 2));
    // filter() uses m_state.period, so the period has to be stored before the text is built.
    m_state.summary.periodText = businessPeriodText(m_state.period, filter().period);
    render();
    // A custom period waits, since the user still has to set the dates that have just been
    // enabled.
    if (m_state.period != BusinessPeriod::Custom)
        Query();
}

void TF_Tjbb_Yybb::Query()
{
    const BusinessFilter f = filter();
    // The call works on a copy, which becomes the state on success.
    BusinessSummaryState next = m_state.summary;
    next.operatorText = AdvComboBox1->currentText();
    if (!QueryBusiness(f.period.from, f.period.to, f.operatorName, f.chainId, next, CDS_Hyjfqk))
        return;
    next.periodText = businessPeriodText(m_state.period, f.period);
    m_state.summary = next;
    render();
    // Runs after the summary has succeeded and uses the same controls for the detail list.
    queryTab();
}

// Loads the list of the visible tab alone, so a query costs at most one list besides the summary.
// The other lists keep the rows they have.
void TF_Tjbb_Yybb::queryTab()
{
    const BusinessFilter f = filter();
    switch (PageControl1->currentIndex()) {
    case 1: Select_SQL(businessPaymentsSql(f), CDS_Jfqk); break;
    case 2: Select_SQL(businessConsumptionSql(f), CDS_Xfqk); break;
    case 3: Select_SQL(businessLessonsSql(f), CDS_Sjqk); break;
    // The sources are limited by branch only; period and operator have no influence on them.
    case 4: Select_SQL(businessSourcesSql(f.chainId), CDS_Xxly); break;
    // The summary tab has nothing further to load.
    default: break;
    }
}

// Works on the rows already loaded, without a call to the server; render applies the filter and
// opens the panel.
void TF_Tjbb_Yybb::SectionClick(int section)
{
    m_state.summary.section = section;
    render();
}

// Null on the summary tab, which PrintClick takes as the sign to print the summary's own form.
DataGrid *TF_Tjbb_Yybb::activeGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 1: return DBGridEh1;
    case 2: return DBGridEh2;
    case 3: return DBGridEh3;
    case 4: return DBGridEh4;
    default: return nullptr;
    }
}

void TF_Tjbb_Yybb::PrintClick()
{
    if (DataGrid *g = activeGrid())
        PrintGrid(g, PageControl1->tabText(PageControl1->currentIndex()));
    else
        m_summary->printPreview(windowTitle());
}

// Sets the controls from the state, so callers change m_state first and then call this.
void TF_Tjbb_Yybb::render()
{
    const bool custom = m_state.period == BusinessPeriod::Custom;
    RadioButton1->setChecked(m_state.period == BusinessPeriod::Today);
    RadioButton2->setChecked(m_state.period == BusinessPeriod::Month);
    RadioButton3->setChecked(custom);
    // The dates can be edited for a custom period only.
    DateTimePicker1->setEnabled(custom);
    DateTimePicker2->setEnabled(custom);
    Label_Z->setEnabled(custom);
    // The filter is set before the panel is shown, so that it opens with the right section's rows.
    FilterSection(CDS_Hyjfqk, m_state.summary.section);
    m_summary->render(m_state.summary);
}

// ---- the shift statistics ------------------------------------------------------------------

TF_Jbtj::TF_Jbtj(const Input &in, QWidget *parent) : QWidget(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Jbtj"));
    setWindowTitle(QStringLiteral("交班统计"));
    QLabel *fromCaption = ui::label(this, QStringLiteral("查询时间："));
    // The shift starts at the login time. If Dl_Date yields no valid time, the current time is
    // used and the user has to set the start.
    const QDateTime login = loginTime(Dl_Date);
    DateTimePicker1 = new QDateTimeEdit(login.isValid() ? login : Clock::now(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateTimeEdit(Clock::now(), this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateTimeEdit *d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
        d->setCalendarPopup(true);
    }
    QLabel *toCaption = ui::label(this, QStringLiteral("至"));
    QPushButton *query = ui::button(this, "BitBtn1", QStringLiteral("查询"));
    QPushButton *print = ui::button(this, "BitBtn2", QStringLiteral("打印"));
    QPushButton *handOver = ui::button(this, "BitBtn3", QStringLiteral("开始交班"));
    QPushButton *exit = ui::button(this, "BitBtn4", QStringLiteral("退出"));
    QGroupBox *box = ui::groupBox(this, QStringLiteral("交班统计"));
    m_summary = new BusinessSummary(&CDS_Hyjfqk, box);
    box->setLayout(ui::column({m_summary}));
    setLayout(ui::column({ui::row({fromCaption, DateTimePicker1, toCaption, DateTimePicker2, query, print, handOver, exit,
                                   ui::stretch()}),
                          ui::stretched(box)}));

    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(print, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(handOver, &QPushButton::clicked, this, [this] { HandOverClick(); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_summary, &BusinessSummary::sectionClicked, this, [this](int s) { SectionClick(s); });
    // Section 0 stands for none and hides the panel.
    connect(m_summary, &BusinessSummary::panelClosed, this, [this] { SectionClick(0); });

    // The bounds go through shiftBound here as in Query, so the opening text and a later query
    // treat the pickers alike.
    m_state.from = shiftBound(DateTimePicker1->dateTime());
    m_state.to = shiftBound(DateTimePicker2->dateTime());
    m_state.summary.periodText = m_state.from + QStringLiteral("至") + m_state.to;
    m_state.summary.operatorText = U_Name;
    render();
}

// Covers the logged-in operator and branch, taken from U_Name and Chain_ID; the user can change
// nothing but the time range.
void TF_Jbtj::Query()
{
    const QString from = shiftBound(DateTimePicker1->dateTime()), to = shiftBound(DateTimePicker2->dateTime());
    BusinessSummaryState next = m_state.summary;
    next.periodText = from + QStringLiteral(" 至 ") + to;
    if (!QueryBusiness(from, to, U_Name, Chain_ID, next, CDS_Hyjfqk))
        return;
    // The bounds are stored after the call has succeeded, so that m_state.from and m_state.to
    // describe the figures shown.
    m_state.from = from;
    m_state.to = to;
    m_state.summary = next;
    render();
}

void TF_Jbtj::PrintClick()
{
    m_summary->printPreview(windowTitle());
}

void TF_Jbtj::HandOverClick()
{
    // A handler passed in with the input takes precedence; without one the hand-over goes to
    // U_Login. Both receive 1.
    const HandOver run = m_in.handOver ? m_in.handOver : HandOver([](int zt) { return U_Login(zt); });
    run(1);
    // Closes after the handler has returned, so the statistics stay open while it runs.
    close();
}

void TF_Jbtj::SectionClick(int section)
{
    m_state.summary.section = section;
    render();
}

// Same order as on the report page: first the rows are filtered, then the summary is drawn and its
// panel opened or hidden.
void TF_Jbtj::render()
{
    FilterSection(CDS_Hyjfqk, m_state.summary.section);
    m_summary->render(m_state.summary);
}

// A plain QWidget does not close on Escape the way a dialog does, so it is handled here; other
// keys go on to the base class.
void TF_Jbtj::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
