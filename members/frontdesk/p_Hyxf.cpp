/*
 * Shows one member at the front desk: a look-up fills the panel and the record lists, and buttons
 * run actions that are registered by name. What is shown is kept in m_state; methods change it
 * first and then call render(), which copies it to the widgets. Typed text, a read card, a
 * fingerprint and a changed member all pass through SelectHyxx to OpenHyxx, which fills the panel
 * and loads the current page, while other pages load when they are opened. Actions have to be
 * registered before the frame is built, because most buttons and menu items take their enabled
 * state during construction.
 */
#include "members/frontdesk/p_Hyxf.h"
#include "members/logic/MoneyLogic.h"
#include "core/net/ReadsAhead.h"
#include "core/net/BusyCursor.h"

#include "core/devices/IC4442.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/MoneyColumns.h"
#include "core/lists/UiBuilder.h"
#include "core/lists/p_Image.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/PhotoActions.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/public/ShellHooks.h"
#include "core/state/AppState.h"
#include "members/frontdesk/TF_Hyxf_Jsdj.h"
#include "core/shared/TF_Hyxf_Mm.h"
#include "members/members.h"
#include "core/lists/PickerKit.h"
#include "core/shared/p_SelectHy.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

using namespace frontdesk;

namespace {

// The frame built last; it is set in the constructor and cleared in the destructor, and instance()
// returns null in between frames.
TF_Hyxf *g_frame = nullptr;
// Function-local statics are created on first use, so registering works even from another file's
// static initialisation, whatever the order.
QMap<QString, FrameAction> &buttonActions()
{
    static QMap<QString, FrameAction> m;
    return m;
}
QMap<int, FrameAction> &pageLoaders()
{
    static QMap<int, FrameAction> m;
    return m;
}
// Left empty, it makes SelectHyxx fall back to TF_SelectHy::pickFrom.
MemberPicker &memberPicker()
{
    static MemberPicker p;
    return p;
}
// Each function in here that is set replaces one dialog of the check-in; CheckinSteps tests them
// one by one.
CheckinDialogs &checkinDialogs()
{
    static CheckinDialogs d;
    return d;
}

// Back to the look-up box after an action, so that the next swipe is a
// look-up; not while another page hides the desk (its keys are its own).
void backToSearch(QLineEdit *box)
{
    if (box->isVisible())
        box->setFocus();
}

QLabel *caption(const QString &text, QWidget *parent)
{
    QLabel *l = ui::label(parent, text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

namespace frontdesk {
// Registering a name again replaces its earlier action. The frame looks the action up at each
// click, but the enabled state of a button is not refreshed by a later registration.
void registerButtonAction(const QString &buttonName, FrameAction action) { buttonActions()[buttonName] = std::move(action); }
void registerPageLoader(int page, FrameAction loader) { pageLoaders()[page] = std::move(loader); }
void setMemberPicker(MemberPicker picker) { memberPicker() = std::move(picker); }
void setCheckinDialogs(CheckinDialogs dialogs) { checkinDialogs() = std::move(dialogs); }
QStringList registeredButtonActions() { return buttonActions().keys(); }
} // namespace frontdesk

TF_Hyxf *TF_Hyxf::instance() { return g_frame; }

// The check-in's interactive steps on the frame.
class TF_Hyxf::CheckinSteps : public CheckinUi
{
public:
    explicit CheckinSteps(TF_Hyxf &f) : m_f(f) {}
    void focusSearch() override { m_f.focusSearch(); }
    bool askPassword(const CheckinMember &m) override
    {
        // A registered function decides alone; the password dialog is not even created then.
        if (checkinDialogs().askPassword)
            return checkinDialogs().askPassword(m);
        TF_Hyxf_Mm dlg({m.hykh, m.hymc, m.mm}, &m_f);
        return lists::execDialog(&dlg) == QDialog::Accepted;
    }
    // `choice` is written from the dialog only when it is accepted; after a cancel the caller's
    // value is unchanged.
    bool confirm(const CheckinMember &m, CheckinChoice &choice) override
    {
        if (checkinDialogs().confirm)
            return checkinDialogs().confirm(m, choice);
        TF_Hyxf_Jsdj dlg({m.hykh, m.tsxx}, &m_f);
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return false;
        choice = dlg.outcome();
        return true;
    }
    // The dialog shows the member's photo.
    void planConfirm(ReadsAhead &ahead, const CheckinMember &m) override
    {
        // Same condition as in confirm(): with a registered function no dialog opens and no photo
        // would be needed.
        if (!checkinDialogs().confirm)
            PlanImageRead(ahead, m.hykh, QStringLiteral("hy"));
    }
    // The member is looked up again so that the panel and the visits show the new check-in, or the
    // panel is cleared if the settings ask for that.
    void afterCheckin(const CheckinMember &m) override { m_f.memberChanged(m.hykh); }
    void planAfterCheckin(ReadsAhead &ahead, const CheckinMember &m) override { m_f.planMemberChanged(ahead, m.hykh); }

private:
    // A plain reference, so the object must not outlive the frame; Button8Click creates one for
    // the length of a single check-in.
    TF_Hyxf &m_f;
};

// The order of the steps matters. The search bar comes first because the timers are connected to
// its box, the pages are built before wireUi connects their grids and buttons, and the parameters
// are applied last because they call render(), which touches every widget, including the menu item
// N_Qdjz that addGridMenus creates.
TF_Hyxf::TF_Hyxf(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Hyxf1"));
    g_frame = this;

    QHBoxLayout *bar = buildSearchBar();
    Timer2 = new SwipeTimer(this);
    m_swipePoll = new QTimer(this);
    // The poll looks at Timer2 every 20 ms, but only runs while AdvEdit_CxKeyPress has found
    // Timer2 enabled.
    m_swipePoll->setInterval(20);
    connect(Timer2, &SwipeTimer::clearBox, AdvEdit_Cx, &QLineEdit::clear);
    connect(m_swipePoll, &QTimer::timeout, this, &TF_Hyxf::Timer2Timer);

    buildMemberPanel();
    buildPhotoPanels();
    buildPages();
    setLayout(ui::column({bar, Panel2, ui::stretched(PageControl1, 1)}));
    wireUi();

    SetDBGrid(this);
    // The parameters loaded before the frame existed apply at once; later
    // loads and changes arrive through the parameter owner's signal.
    const auto applySystemParams = [this] {
        applySwipeOnly(Xtcs_Hyznsk);
        showSwipeStateColumn(Xtcs_Hytcsk);
        // Comes after applySwipeOnly because both set the search caption: with both settings on,
        // the card reader's text is the one that stays.
        if (Xtsc_ICzt)
            applyIcReader();
    };
    applySystemParams();
    // With `this` as the context object the connection ends with the frame, so a later change
    // cannot call into a destroyed one.
    connect(&appState().params(), &SystemParams::changed, this, applySystemParams);
    // Starts with no member, closed lists and the sale's settle button hidden.
    Button4Click();
}

QHBoxLayout *TF_Hyxf::buildSearchBar()
{
    Label_Cx = ui::label(this, m_state.searchCaption);
    AdvEdit_Cx = ui::lineEdit(this, "AdvEdit_Cx", ui::kNotSaved);
    AdvEdit_Cx->setMinimumWidth(200);
    // The filter sees the keys before the box does, which lets eventFilter time a swipe, block
    // copy and paste, and take Enter for the look-up.
    AdvEdit_Cx->installEventFilter(this);
    SpeedButton1 = ui::speedButton(this, "SpeedButton1", QStringLiteral("查找"), QStringLiteral("查找会员"));
    Button1 = ui::button(this, "Button1", QStringLiteral("添加会员"));
    Button2 = ui::button(this, "Button2", QStringLiteral("修改会员"));
    Button3 = ui::button(this, "Button3", QStringLiteral("照片操作"));
    Button4 = ui::button(this, "Button4", QStringLiteral("清除会员"));
    Button12 = ui::button(this, "Button12", QStringLiteral("会籍续费"));
    for (QPushButton *b : {Button1, Button2, Button3, Button4, Button12})
        b->setAutoDefault(false);
    return ui::row({Label_Cx, AdvEdit_Cx, SpeedButton1, ui::spacing(12), Button1, Button2, Button3, Button12, Button4,
                    ui::stretch(0)});
}

void TF_Hyxf::buildMemberPanel()
{
    Panel2 = ui::named(new QWidget(this), "Panel2");
    QGridLayout *grid = ui::on(Panel2, ui::grid({}));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Both side buttons have to exist before the table below, which copies their pointers.
    SpeedButton2 = ui::speedButton(Panel2, "SpeedButton2", QStringLiteral("…"));
    SpeedButton3 = ui::speedButton(Panel2, "SpeedButton3", QStringLiteral("…"));
    // One caption and value of the panel. `label` is the address of the frame's own pointer, so
    // the loop both creates the label and stores it; `side` is null where no button follows the
    // value.
    struct Pair {
        const char *caption;
        QLabel **label;
        const char *name;
        QToolButton *side;
    };
    const Pair pairs[] = {
        {"会员卡号：", &Label_Hykh, "Label_Hykh", nullptr}, {"会员姓名：", &Label_Hymc, "Label_Hymc", nullptr},
        {"会员类型：", &Label_Hylx, "Label_Hylx", nullptr}, {"会员状态：", &Label_Hyzt, "Label_Hyzt", nullptr},
        {"累计刷卡：", &Label_Skcs, "Label_Skcs", nullptr}, {"卡内余额：", &Label_Money, "Label_Money", nullptr},
        {"会员积分：", &Label_Jf, "Label_Jf", nullptr},     {"剩余次数：", &Label_Cs, "Label_Cs", nullptr},
        {"开卡日期：", &Label_Kkrq, "Label_Kkrq", nullptr}, {"到期日期：", &Label_Dqrq, "Label_Dqrq", nullptr},
        {"剩余天数：", &Label_Syts, "Label_Syts", nullptr}, {"有效时段：", &Label_Sd, "Label_Sd", nullptr},
        {"上次来访：", &Label_Sclf, "Label_Sclf", nullptr}, {"健身教练：", &Label_Jsjl, "Label_Jsjl", SpeedButton2},
        {"会籍顾问：", &Label_Hjgw, "Label_Hjgw", nullptr}, {"衣柜编号：", &Label_Ygbh, "Label_Ygbh", SpeedButton3},
        {"衣柜效期：", &Label_Ygdq, "Label_Ygdq", nullptr}, {"联系电话：", &Label_Lxdh, "Label_Lxdh", nullptr},
        {"健身需求：", &Label_Jsxq, "Label_Jsxq", nullptr},
    };
    const int perRow = 4;
    int i = 0;
    for (const Pair &p : pairs) {
        QLabel *value = *p.label = ui::label(Panel2, QString(), p.name);
        value->setStyleSheet(QStringLiteral("color:#0b4f9c;font-weight:bold;"));
        value->setMinimumWidth(110);
        // Four pairs fill a row and each pair takes two grid columns. The balance is entry 5, so
        // its row is 5 / 4 = 1 and its caption column is (5 % 4) * 2 = 2, with the value in column
        // 3.
        const int row = i / perRow, col = (i % perRow) * 2;
        grid->addWidget(caption(QString::fromUtf8(p.caption), Panel2), row, col);
        if (p.side) {
            value->setMinimumWidth(0); // the side button shares the column
            QHBoxLayout *cell = ui::row({value, p.side, ui::stretch(0)});
            cell->setSpacing(4);
            grid->addLayout(cell, row, col + 1);
        } else {
            grid->addWidget(value, row, col + 1);
        }
        ++i;
    }
    // Rounds up to the first free row: 19 pairs give (19 + 3) / 4 = 5, as rows 0 to 4 are taken. A
    // pair added to the table moves the notice and the remarks down by itself.
    const int tipRow = (i + perRow - 1) / perRow;
    Label_Tsxx = ui::label(Panel2, QString(), "Label_Tsxx");
    Label_Tsxx->setStyleSheet(QStringLiteral("color:#c0392b;font-weight:bold;"));
    Label_Tsxx->setWordWrap(true);
    grid->addWidget(caption(QStringLiteral("提示信息："), Panel2), tipRow, 0);
    // Spans the 7 columns that remain beside the caption.
    grid->addWidget(Label_Tsxx, tipRow, 1, 1, perRow * 2 - 1);
    grid->addWidget(caption(QStringLiteral("其它信息："), Panel2), tipRow + 1, 0, Qt::AlignTop | Qt::AlignRight);
    Memo1 = ui::plainTextEdit(Panel2, nullptr, ui::kNotSaved);
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(48);
    grid->addWidget(Memo1, tipRow + 1, 1, 1, perRow * 2 - 1);
    // Only the odd columns, which hold the values, share spare width; the captions keep their own.
    for (int c = 1; c < perRow * 2; c += 2)
        grid->setColumnStretch(c, 1);
}

void TF_Hyxf::buildPhotoPanels()
{
    // This panel and Panel_Zw are in no layout. They float over the frame: resizeEvent places them
    // and render() shows, hides and raises them.
    Panel_Zp = ui::named(new QFrame(this), "Panel_Zp");
    Panel_Zp->setFrameShape(QFrame::Box);
    Panel_Zp->setAutoFillBackground(true);
    Panel_Zp->hide();
    Image_zp = ui::named(new TImageLabel(Panel_Zp), "Image_zp");
    Image_zp->setFixedSize(160, 200);
    Image_zp->setFrameShape(QFrame::Box);
    Image_zp->setAlignment(Qt::AlignCenter);
    Image_zp->setScaledContents(true);
    Image_zp->setToolTip(QStringLiteral("双击采集照片或\r\n右击进行其它操作"));
    photo::addPhotoMenu(Image_zp);
    QHBoxLayout *zpButtons = ui::row({});
    const std::pair<const char *, std::function<void()>> zpActions[] = {
        {"采集照片", [this] { photo::takePhoto(Image_zp); }},
        {"保存", [this] { PhotoSaveClick(); }},
        {"退出", [this] { PhotoExitClick(); }}};
    for (const auto &[text, run] : zpActions) {
        zpButtons->addWidget(ui::button(Panel_Zp, nullptr, QString::fromUtf8(text), run));
    }
    Panel_Zp->setLayout(ui::column({ui::stretched(Image_zp, 0, Qt::AlignHCenter), zpButtons}));
    // No layout of the frame sizes this panel, so it has to take the size of its contents itself.
    Panel_Zp->adjustSize();
    Panel_Zw = ui::label(this, QStringLiteral("正在采集指纹...."), "Panel_Zw");
    Panel_Zw->setProperty("Tag", 99);
    Panel_Zw->setAlignment(Qt::AlignCenter);
    Panel_Zw->setFixedSize(220, 60);
    Panel_Zw->setFrameShape(QFrame::Box);
}

void TF_Hyxf::buildPages()
{
    // The tab order is a contract: loadPage and the registered page loaders address the pages by
    // these indexes, with the visits at 0 and the record pages from 1 to 5.
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildVisitsPage(), QStringLiteral("会员消费记录"));
    buildRecordPages();
    // Comes after both page builders, because the menus are attached to grids that must already
    // exist.
    addGridMenus();
}

QWidget *TF_Hyxf::buildVisitsPage()
{
    auto *page0 = new QWidget;
    DBGridEh1 = lists::listGrid(page0, "DBGridEh1", &CDS_Hysk,
                                {{"Sk_Rq", "登记日期"}, {"Chain_Name", "刷卡分店", 90}, {"ztsm", "刷卡状态", 60}},
                                QStringLiteral("会员健身登记"));
    // A visit's date and time, whole: "yyyy-MM-dd hh:mm:ss" in the grid's font.
    const int dateTimeWidth = DBGridEh1->view()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    DBGridEh1->setColumnWidth(0, dateTimeWidth);
    // Column 2 is the swipe status; render() keeps it in step with the setting afterwards.
    DBGridEh1->setColumnVisible(2, m_state.swipeStateColumn);
    Button8 = ui::button(page0, "Button8", QStringLiteral("健身登记"));
    DBGridEh2 = lists::listGrid(page0, "DBGridEh2", &CDS_Xfxx,
                                {{"Hyjfjl_Rq", "消费日期", 130}, {"Consumption_Spid", "商品编号", 80}, {"Goods_Mc", "商品名称", 110},
                                 {"Goods_dw", "单位", 40}, {"Consumption_dj", "单价", 60}, {"Consumption_sl", "数量", 50},
                                 {"Consumption_dzl", "折扣率", 50}, {"zje", "总金额", 70}, {"U_Name", "操作员", 70}});
    DBGridEh2->setColumnWidth(0, dateTimeWidth); // the purchase's date and time, whole
    ShowAsMoney(DBGridEh2, {QStringLiteral("zje")});
    // The sale's buttons under the purchases; "取单结账" only while a bill of
    // this branch is on account (render).
    Button9 = ui::button(page0, "Button9", QStringLiteral("添加消费"));
    Button10 = ui::button(page0, "Button10", QStringLiteral("会员退货"));
    Button11 = ui::button(page0, "Button11", QStringLiteral("取单结账"));
    for (QPushButton *b : {Button8, Button9, Button10, Button11})
        b->setAutoDefault(false);
    // Button8 is left out: the check-in is run by the frame itself and needs no registered action.
    for (QPushButton *b : {Button9, Button10, Button11})
        b->setEnabled(buttonActions().contains(b->objectName()));
    QVBoxLayout *left = ui::column({ui::stretched(DBGridEh1, 1), Button8});
    QVBoxLayout *right =
        ui::column({ui::stretched(DBGridEh2, 1), ui::row({Button9, Button10, Button11, ui::stretch(0)})});
    // The visits take two parts of the width, the purchases five.
    QHBoxLayout *p0 = ui::on(page0, ui::row({left, right}));
    p0->setStretchFactor(left, 2);
    p0->setStretchFactor(right, 5);
    return page0;
}

void TF_Hyxf::buildRecordPages()
{
    const struct {
        const char *title;
        std::initializer_list<std::pair<const char *, DataSet *>> grids;
    } pages[] = {
        {"会员交费管理", {{"DBGridEh5", &CDS_Hyjftj}}},
        {"私教综合管理", {{"DBGridEh3", &CDS_Sjjl}, {"DBGridEh4", &CDS_Sjxf}}},
        {"会员提醒记录", {{"DBGridEh6", &CDS_Hytx}}},
        {"兑换商品记录", {{"DBGridEh7", &CDS_Dhjf}}},
        {"会员请假", {{"DBGridEh8", &CDS_Hyqj}}},
    };
    // Where each new grid is stored, in the order in which `pages` lists them. This table,
    // gridColumns and `pages` are walked together, so a grid added to or moved in one has to be
    // changed in all three.
    DataGrid **gridSlots[] = {&DBGridEh5, &DBGridEh3, &DBGridEh4, &DBGridEh6, &DBGridEh7, &DBGridEh8};
    // The columns of the pages' grids, in the grids' order.
    const QVector<lists::Column> gridColumns[] = {
        {{"Hyjfjl_Rq", "交费日期", 130}, {"jfsm", "交费类型", 80}, {"Hyjfjl_Jfje", "交费金额", 70},
         {"Hyjfjl_Yhje", "优惠金额", 70}, {"Hyjfjl_Fkfs", "付款方式", 70}, {"U_Name", "操作员", 70}, {"Hyjfjl_Bz", "备注", 160}},
        {{"Sjgl_Ygmc", "会员私教记录|教练姓名", 80}, {"Sjgl_Xmmc", "会员私教记录|项目名称", 100},
         {"gmsl", "会员私教记录|购买次数", 60}, {"sysl", "会员私教记录|剩余次数", 60}, {"Sjgl_Dqrq", "会员私教记录|到期日期", 90}},
        {{"Sjxf_rq", "会员私教消费记录|消费日期", 130}, {"Sjxf_Xmmc", "会员私教消费记录|项目名称", 100},
         {"Sjxf_Sl", "会员私教消费记录|消费次数", 60}, {"Sjxf_Jsjl", "会员私教消费记录|教练姓名", 80},
         {"Sjxf_Bz", "会员私教消费记录|备注", 120}, {"U_Name", "会员私教消费记录|操作员", 70}},
        {{"txlx", "提醒类型", 100}, {"txrq", "提醒时间", 130}, {"txbz", "提醒内容", 300}},
        {{"Exchange_Rq", "兑换日期", 130}, {"Exchange_Spid", "商品编号", 80}, {"Exchange_Spmc", "商品名称", 110},
         {"Exchange_Sl", "数量", 50}, {"Exchange_Jf", "兑换积分", 70}, {"U_Name", "操作员", 70}, {"Exchange_Bz", "备注", 200}},
        {{"Hyqj_rq", "登记日期", 130}, {"Hyqj_Begin", "开始时间", 90}, {"Hyqj_End", "结束时间", 90},
         {"Hyqj_Ts", "请假天数", 60}, {"U_Name", "操作员", 70}, {"Hyqj_Bz", "备注", 160}},
    };
    // The pages' action buttons; each runs its registered action and stays
    // disabled while none is registered.
    const std::initializer_list<std::pair<const char *, const char *>> pageButtons[] = {
        {{"Button13", "会籍退费"}, {"Button14", "储值交费"}, {"Button15", "储值退费"}, {"Button16", "打印"}},
        {{"Button17", "购买私教"}, {"Button18", "私教消费"}},
        {{"Button19", "添加提醒"}, {"Button20", "修改提醒"}, {"Button21", "删除提醒"}},
        {{"Button22", "添加商品"}, {"Button24", "删除商品"}},
        {{"Button23", "添加请假"}, {"Button25", "会员销假"}, {"Button26", "删除请假"}},
    };
    // `s` counts grids across all pages and `pageNo` counts pages. The second page (pageNo 1) has
    // two grids and takes s = 1 and 2, which are DBGridEh3 and DBGridEh4; the third page then
    // starts at s = 3.
    int s = 0, pageNo = 0;
    for (const auto &p : pages) {
        auto *page = new QWidget;
        QHBoxLayout *lay = ui::row({});
        for (const auto &[name, ds] : p.grids) {
            DataGrid *g = *gridSlots[s] = lists::listGrid(page, name, ds, gridColumns[s]);
            lay->addWidget(g);
            ++s;
        }
        QHBoxLayout *buttons = ui::row({});
        for (const auto &[name, text] : pageButtons[pageNo]) {
            QPushButton *b = ui::button(page, name, QString::fromUtf8(text));
            b->setAutoDefault(false);
            b->setEnabled(buttonActions().contains(b->objectName()));
            // The object name given to the button is also the key of its action, so renaming a
            // button cuts it off from its registration.
            connect(b, &QPushButton::clicked, this, [this, b] { runAction(b->objectName()); });
            buttons->addWidget(b);
        }
        buttons->addStretch();
        QVBoxLayout *pageLay = ui::on(page, ui::column({lay, buttons}));
        pageLay->setStretchFactor(lay, 1);
        PageControl1->addTab(page, QString::fromUtf8(p.title));
        ++pageNo;
    }
}

void TF_Hyxf::wireUi()
{
    // A double click on the purchases or on the redemptions sells, on a row
    // or on the empty grid of a member who bought nothing yet.
    for (DataGrid *g : {DBGridEh2, DBGridEh7}) {
        connect(g, &DataGrid::doubleClicked, this, [this] { runAction(QStringLiteral("Button9")); });
        // Mouse events on a view arrive at its viewport, so the filter has to sit there to see a
        // double click on the empty area.
        g->view()->viewport()->installEventFilter(this);
    }
    connect(DBGridEh3, &DataGrid::doubleClicked, this, [this] { runAction(QStringLiteral("Button17")); });
    connect(DBGridEh6, &DataGrid::doubleClicked, this, [this] { runAction(QStringLiteral("Button20")); });

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Hyxf::SpeedButton1Click);
    connect(Button4, &QPushButton::clicked, this, &TF_Hyxf::Button4Click);
    connect(Button8, &QPushButton::clicked, this, &TF_Hyxf::Button8Click);
    // Buttons 1, 2, 3 and 12 stay enabled without an action; a click then only returns the focus
    // to the search box.
    for (QPushButton *b : {Button1, Button2, Button3, Button12, Button9, Button10, Button11})
        connect(b, &QPushButton::clicked, this, [this, b] { runAction(b->objectName()); });
    // A click on the expiry value renews too, when an expiry is shown.
    Label_Dqrq->installEventFilter(this);
    // A click on the balance tops it up; one on the locker's end renews or
    // returns it.
    Label_Money->installEventFilter(this);
    // For these two labels the action is registered under the label's own object name, which
    // eventFilter passes to runAction.
    Label_Ygdq->installEventFilter(this);
    for (QToolButton *b : {SpeedButton2, SpeedButton3})
        connect(b, &QToolButton::clicked, this, [this, b] { runAction(b->objectName()); });
    // Connected after the tabs were added, because adding the first one changes the current index
    // too and would call the handler during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TF_Hyxf::PageControl1Change);
}

TF_Hyxf::~TF_Hyxf()
{
    // A newer frame may have taken the pointer over already; destroying the older one must not
    // clear it.
    if (g_frame == this)
        g_frame = nullptr;
}

// The look-up's result set: the shared one of CM when that exists, otherwise the frame's own.
// Every reader has to go through here, so that SelectHyxx and OpenHyxx work on the same rows.
DataSet &TF_Hyxf::selectHy() { return CM ? CM->CDS_SelectHy : m_ownSelect; }

// Copies m_state to the widgets and changes no state, so it may be called after any change and as
// often as needed. A value set directly on a widget would be lost at the next call.
void TF_Hyxf::render()
{
    const PanelState &p = m_state.panel;
    const PanelValues &v = p.member;
    const std::pair<QLabel *, QString> values[] = {
        {Label_Hykh, v.hykh}, {Label_Hymc, v.hymc}, {Label_Hylx, v.hylx}, {Label_Hyzt, v.hyzt},
        {Label_Skcs, v.skcs}, {Label_Money, v.money}, {Label_Jf, v.jf},   {Label_Cs, v.cs},
        {Label_Kkrq, v.kkrq}, {Label_Dqrq, v.dqrq},  {Label_Syts, v.syts}, {Label_Sd, v.sd},
        {Label_Sclf, p.sclf}, {Label_Jsjl, v.jsjl},  {Label_Hjgw, v.hjgw}, {Label_Ygbh, p.ygbh},
        {Label_Ygdq, p.ygdq}, {Label_Lxdh, v.lxdh},  {Label_Jsxq, v.jsxq}, {Label_Tsxx, p.tsxx}};
    for (const auto &[label, text] : values)
        label->setText(text);
    // Setting the text resets the cursor and the scroll position, so unchanged remarks are left
    // alone.
    if (Memo1->toPlainText() != v.bz)
        Memo1->setPlainText(v.bz);
    // The side buttons sit 4 pixels right of their value's text (the
    // cell's spacing), at the value's left edge when it is empty; they are
    // there while a member is shown.
    Label_Jsjl->setVisible(!v.jsjl.isEmpty());
    Label_Ygbh->setVisible(!p.ygbh.isEmpty());
    SpeedButton2->setVisible(p.shown());
    SpeedButton3->setVisible(p.shown());
    Button11->setVisible(m_state.settleButton);
    // The menu item follows Button11, so the two ways to settle a bill appear and vanish together.
    N_Qdjz->setVisible(m_state.settleButton);

    Label_Cx->setText(m_state.searchCaption);
    // Swipe-only: no context menu either, nothing to copy or paste.
    AdvEdit_Cx->setContextMenuPolicy(m_state.swipeOnly ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    if (DBGridEh1->isColumnVisible(2) != m_state.swipeStateColumn)
        DBGridEh1->setColumnVisible(2, m_state.swipeStateColumn);
    Panel_Zw->setVisible(m_state.fingerPanel);
    // Raised because the panel overlaps its sibling widgets and could otherwise be covered by
    // them.
    if (m_state.fingerPanel)
        Panel_Zw->raise();
    // The photo panel belongs to the card it was opened for: opened for 1001, it is hidden as soon
    // as the panel shows 1002, so a photo cannot be taken for the wrong member.
    const bool photoOpen = !m_state.photoCard.isEmpty() && m_state.photoCard == shownCard();
    Panel_Zp->setVisible(photoOpen);
    if (photoOpen)
        Panel_Zp->raise();
}

void TF_Hyxf::addGridMenus()
{
    // Each page's menu runs the page's buttons (an item whose action is not
    // there is disabled, like its button).
    const struct {
        DataGrid *grid;
        std::initializer_list<std::pair<const char *, const char *>> items;
    } menus[] = {
        {DBGridEh2, {{"Button9", "添加消费"}, {"Button10", "会员退货"}, {"Button11", "取单结账"}, {nullptr, nullptr},
                     {"N37", "补打小票"}}},
        {DBGridEh5, {{"Button12", "会籍续费"}, {"Button13", "会籍退费"}, {"Button14", "储值交费"},
                     {"Button15", "储值退费"}, {nullptr, nullptr}, {"Button16", "打印"}}},
        {DBGridEh4, {{"Button18", "私教消费"}, {"N39", "补打小票"}}},
        {DBGridEh6, {{"Button19", "添加提醒"}, {"Button20", "修改提醒"}, {"Button21", "删除提醒"}}},
        {DBGridEh7, {{"Button22", "添加商品"}, {"Button24", "删除商品"}}},
        {DBGridEh8, {{"Button23", "添加请假"}, {"Button25", "会员销假"}, {"Button26", "删除请假"}}},
    };
    for (const auto &[grid, items] : menus) {
        // The grid is the menu's parent and deletes it along with itself.
        auto *menu = new QMenu(grid);
        menu->setObjectName(QStringLiteral("PopupMenu_") + grid->objectName());
        // DBGridEh4 is the one grid here whose menu has no item for choosing columns.
        if (grid != DBGridEh4) {
            connect(menu->addAction(QStringLiteral("设置显示列")), &QAction::triggered, grid, [grid] { SeTtitle(grid); });
            if (items.size() > 0)
                menu->addSeparator();
        }
        for (const auto &[control, text] : items) {
            // A null name in the table stands for a separator line.
            if (!control) {
                menu->addSeparator();
                continue;
            }
            const QString name = QString::fromLatin1(control);
            QAction *a = menu->addAction(QString::fromUtf8(text));
            // A menu's own item by its name ("N37"), one standing for a
            // button as "N_" and the button's.
            a->setObjectName(name.startsWith(QLatin1Char('N')) ? name : QStringLiteral("N_") + name);
            a->setEnabled(buttonActions().contains(name));
            // Kept for render(), which shows and hides this item; it has to be set before the
            // first render().
            if (name == QLatin1String("Button11"))
                N_Qdjz = a;
            connect(a, &QAction::triggered, this, [this, name] { runAction(name); });
        }
        QTableView *view = grid->view();
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position of the request is relative to the viewport, not to the view with its
        // header, so it is mapped from there.
        connect(view, &QWidget::customContextMenuRequested, menu,
                [menu, view](const QPoint &pos) { menu->popup(view->viewport()->mapToGlobal(pos)); });
    }
}

// --- photo ----------------------------------------------------------------------------

void TF_Hyxf::showPhotoPanel()
{
    const QString card = shownCard();
    if (card.isEmpty())
        return;
    LoadImage(card, QStringLiteral("hy"), Image_zp);
    // PhotoSaveClick stores the picture under this remembered card. It is set after the image was
    // loaded, so the panel does not open with an earlier picture.
    m_state.photoCard = card;
    render();
}

// True only when the photo was saved. Without an open photo, without the permission or after a
// failed save the panel stays as it is, so a picture just taken is not lost.
bool TF_Hyxf::PhotoSaveClick()
{
    if (m_state.photoCard.isEmpty() || !Check_Qx(qx::Hygl, qx::item::Hygl_Xgzp))
        return false;
    if (!SaveImage(m_state.photoCard, QStringLiteral("hy"), Image_zp))
        return false;
    PhotoExitClick();
    return true;
}

void TF_Hyxf::PhotoExitClick()
{
    // An empty card is what closes the panel; render() does the hiding.
    m_state.photoCard.clear();
    render();
}

void TF_Hyxf::clearSearch()
{
    // Unlike backToSearch, this takes the focus without asking whether the box is visible.
    AdvEdit_Cx->clear();
    AdvEdit_Cx->setFocus();
}

// The key may also be a menu item such as "N37" or a label such as "Label_Money". A name without
// an action yields an empty function and is skipped.
void TF_Hyxf::runAction(const QString &button)
{
    if (auto a = buttonActions().value(button))
        a(*this);
    // Whatever the action did (a sale, a locker, a renewal), the next swipe
    // is a look-up: the card reader types into the focused box.
    backToSearch(AdvEdit_Cx);
}

// --- search ---------------------------------------------------------------------------

bool TF_Hyxf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label_Dqrq && event->type() == QEvent::MouseButtonRelease) {
        // Without an expiry date the click does nothing, so nothing is renewed by a click on an
        // empty value.
        if (!m_state.panel.member.dqrq.trimmed().isEmpty())
            runAction(QStringLiteral("Button12"));
        // False lets the label handle the event as well.
        return false;
    }
    if ((watched == Label_Money || watched == Label_Ygdq) && event->type() == QEvent::MouseButtonRelease) {
        runAction(watched->objectName());
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (DataGrid *g : {DBGridEh2, DBGridEh7})
            if (g && watched == g->view()->viewport()
                && !g->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid()) {
                // A row's double click comes as the grid's own signal.
                runAction(QStringLiteral("Button9"));
                return true;
            }
    }
    if (watched == AdvEdit_Cx) {
        // Qt sends ShortcutOverride before the key press. Accepting it keeps a shortcut elsewhere
        // from taking the key, and the KeyPress that follows is then swallowed by the same test.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Swipe-only: a card number may not be pasted or copied.
            if (m_state.swipeOnly && (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste))) {
                event->accept();
                return true;
            }
            if (event->type() == QEvent::KeyPress) {
                const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
                // Both Enter keys become character 13, whatever text they carry. Keys without
                // text, such as Shift or the arrows, give a null character and are not counted as
                // input.
                const QChar ch = enter ? QChar(13) : (k->text().isEmpty() ? QChar() : k->text().at(0));
                if (!ch.isNull())
                    AdvEdit_CxKeyPress(ch);
                // The look-up has been handled by now, so Enter goes no further; other keys
                // continue to the box and are typed.
                if (enter)
                    return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TF_Hyxf::AdvEdit_CxKeyPress(QChar key)
{
    // Timer2 decides whether this key completes the input, given the swipe-only setting. The poll
    // is brought in line with Timer2 before the look-up starts, since a message or picker opened
    // by the look-up runs its own event loop, in which timers continue to fire.
    const bool enter = Timer2->keyPressed(key, Xtcs_Hyznsk);
    if (Timer2->enabled())
        m_swipePoll->start();
    else
        m_swipePoll->stop();
    if (enter)
        SpeedButton1Click();
}

void TF_Hyxf::Timer2Timer()
{
    // May emit clearBox, which empties the search box, and may end the timing; the poll has
    // nothing left to do then.
    Timer2->poll();
    if (!Timer2->enabled())
        m_swipePoll->stop();
}

void TF_Hyxf::SpeedButton1Click()
{
    // Covers the whole look-up, as it lasts until the method returns.
    BusyCursor busy;
    // The box text goes as typed: the equality forms trim it, the LIKE
    // forms keep its blanks. Swipe-only always matches the card number.
    SelectHyxx(AdvEdit_Cx->text(), Xtcs_Hyznsk);
}

// Queues the reads that a look-up of this card will need, without changing the frame. It has to
// name the same reads as SelectHyxx and OpenHyxx: the statement comes from the same builder and
// settings, and a change there belongs here too.
void TF_Hyxf::planLookup(ReadsAhead &ahead, const QString &card, bool Mhcx)
{
    if (card.isEmpty())
        return;
    ahead.select(BuildHyxxSql(Member_SQL, card, Mhcx, LookupSettings::fromGlobals()));
    PlanPanelReads(ahead, card);
    // Only the first page reads its lists in this class; the other pages load through registered
    // functions whose reads are not known here.
    if (PageControl1->currentIndex() == 0) {
        PlanVisitsRead(ahead, card);
        PlanPurchasesRead(ahead, card);
    }
}

// Runs the look-up and opens the member found. The search button, memberChanged and the
// fingerprint search all end here; `Mhcx` true matches by card number, as a swipe does.
void TF_Hyxf::SelectHyxx(const QString &T_Str, bool Mhcx)
{
    const QString sql = BuildHyxxSql(Member_SQL, T_Str, Mhcx, LookupSettings::fromGlobals());
    DataSet &ds = selectHy();
    // The panel's reads of the card typed go out with the look-up; for a
    // member found by another number they are let go unused.
    ReadsAhead ahead;
    // `ahead` lives until the method returns, so the reads that OpenHyxx makes from the switch
    // below still fall within its lifetime.
    planLookup(ahead, T_Str.trimmed(), Mhcx);
    switch (RunHyxxLookup(sql, ds)) {
    // The panel keeps its member and the box its text, so the look-up can be repeated.
    case LookupResult::Failed:
        return;
    case LookupResult::None:
        msg::info(QStringLiteral("查询的会员不存在，请重新输入！"), QStringLiteral("系统信息"));
        // The unknown number is removed, or the next swipe would be added to it; the member shown
        // before stays in the panel.
        clearSearch();
        return;
    case LookupResult::One:
        OpenHyxx();
        return;
    case LookupResult::Several: {
        const MemberPicker &pick = memberPicker();
        // A picker that returns true has to leave `ds` on the chosen row, because OpenHyxx reads
        // the current one. After a cancel the typed text stays for another try.
        if (pick ? pick(Button1, ds) : TF_SelectHy::pickFrom(ds, Button1))
            OpenHyxx();
        else
            backToSearch(AdvEdit_Cx);
        return;
    }
    }
}

void TF_Hyxf::OpenHyxx()
{
    DataSet &ds = selectHy();
    if (!ds.active() || ds.isEmpty())
        return;
    // A new panel: the row's values and the locker; the last visit and the
    // notice follow.
    PanelState &p = m_state.panel;
    // Replacing the whole state drops the last visit, locker and notice of the member before, also
    // where the new member has none.
    p = PanelState();
    p.member = PanelFromRow(ds, Clock::today());
    // The locker comes before the notice, because Get_Tsxx is given the locker's end date.
    frontdesk::Get_Ygxx(p.member.hykh, p.ygbh, p.ygdq);
    render();
    // Has to run before loadPage: this assigns the notice, while Select_Hysk appends the visit
    // reminder to it. In the other order the reminder would be overwritten.
    Get_Tsxx();
    // Drops the rows of the member before. The current page is loaded right below; the others
    // count as empty and load when their tab is opened.
    closeLists();
    loadPage(PageControl1->currentIndex(), false);
    clearSearch();
}

void TF_Hyxf::Get_Tsxx()
{
    QString text;
    // When there is no result the notice in the panel is left as it was.
    if (frontdesk::Get_Tsxx(m_state.panel.member.hykh, m_state.panel.ygdq, text)) {
        m_state.panel.tsxx = text;
        render();
    }
}

void TF_Hyxf::Select_Hysk()
{
    PanelState &p = m_state.panel;
    // Without the visits the last visit and the notice stay unchanged.
    if (!frontdesk::Select_Hysk(p.member.hykh, CDS_Hysk))
        return;
    p.sclf = LastVisit(CDS_Hysk);
    // Added to the notice from Get_Tsxx, not put in its place.
    p.tsxx += Get_Lftx(p.sclf);
    render();
}

void TF_Hyxf::closeLists()
{
    for (DataSet *ds : {&CDS_Hysk, &CDS_Xfxx, &CDS_Hyjftj, &CDS_Sjjl, &CDS_Sjxf, &CDS_Hytx, &CDS_Dhjf, &CDS_Hyqj})
        ds->close();
}

// With `onlyEmpty` a list is read only if it is closed or has no rows, which is what switching
// tabs uses; a list that came back empty is therefore read again at the next visit. False reads
// the page in any case, as for a new member.
void TF_Hyxf::loadPage(int page, bool onlyEmpty)
{
    auto empty = [](const DataSet &ds) { return !ds.active() || ds.isEmpty(); };
    if (page == 0) {
        if (!onlyEmpty || empty(CDS_Hysk))
            Select_Hysk();
        if (!onlyEmpty || empty(CDS_Xfxx)) {
            Select_Xfxx(m_state.panel.member.hykh, CDS_Xfxx);
            // Worked out from the purchases just read, so it has to follow Select_Xfxx; the branch
            // number limits it to bills of this branch.
            m_state.settleButton = HasOpenOnAccount(CDS_Xfxx, Chain_ID);
            render();
        }
        return;
    }
    // The lists behind each tab, indexed by page number. Members are named by pointer to member,
    // so one static table serves any frame; page 0 is an empty entry because it was handled above.
    static const QList<QList<DataSet TF_Hyxf::*>> lists = {
        {}, {&TF_Hyxf::CDS_Hyjftj}, {&TF_Hyxf::CDS_Sjjl, &TF_Hyxf::CDS_Sjxf}, {&TF_Hyxf::CDS_Hytx},
        {&TF_Hyxf::CDS_Dhjf}, {&TF_Hyxf::CDS_Hyqj}};
    // Also catches -1, the index a tab widget reports when it has no current page.
    if (page < 1 || page >= lists.size())
        return;
    bool need = !onlyEmpty;
    // One empty list is enough to load the whole page: if the coach courses have rows but their
    // use has none, the loader for page 2 still runs for both.
    for (auto m : lists[page])
        need = need || empty(this->*m);
    if (need)
        if (auto loader = pageLoaders().value(page))
            loader(*this);
}

void TF_Hyxf::PageControl1Change(int page)
{
    // Without a member there is nothing to load, so browsing the tabs of an empty panel causes no
    // reads.
    if (m_state.panel.shown())
        loadPage(page, true);
}

void TF_Hyxf::Button4Click()
{
    // The empty panel: Hyxx_Ts and Hyxx_Cs 0, Hylx_Dzl 1, M_Xfje 0.
    m_state.panel = PanelState();
    // Kept outside the panel state, so replacing the panel does not reset it.
    m_state.settleButton = false;
    render();
    closeLists();
    backToSearch(AdvEdit_Cx);
}

// The card to reload after a change: the one given, trimmed, or the shown member's when it is
// blank. Planning and reloading both use it, so they agree on the card.
QString TF_Hyxf::changedCard(const QString &card) const
{
    return card.trimmed().isEmpty() ? shownCard() : card.trimmed();
}

void TF_Hyxf::planMemberChanged(ReadsAhead &ahead, const QString &card)
{
    // With this setting memberChanged only clears the panel, so there is nothing to read ahead.
    if (!Xtcs_Hyxfzdqc)
        planLookup(ahead, changedCard(card), true);
}

// To be called after something changed a member's data. Depending on the setting it clears the
// panel for the next customer or looks the member up again, which refreshes the panel and the
// current page; with no card at all it clears too.
void TF_Hyxf::memberChanged(const QString &card)
{
    const QString hykh = changedCard(card);
    if (Xtcs_Hyxfzdqc || hykh.isEmpty()) {
        Button4Click();
        return;
    }
    SelectHyxx(hykh, true);
}

// Changes only what is shown, without a new look-up; the next look-up replaces the value with the
// one from its row.
void TF_Hyxf::showCoach(const QString &coach)
{
    if (!m_state.panel.shown())
        return;
    m_state.panel.member.jsjl = coach;
    render();
}

void TF_Hyxf::showBalance(double knje)
{
    // Without a member there must be no amount on the panel, so the call is ignored.
    if (!m_state.panel.shown())
        return;
    // As the look-up shows M_Money.
    m_state.panel.member.money = money::money2(knje) + QStringLiteral("元");
    render();
}

void TF_Hyxf::focusSearch() { AdvEdit_Cx->setFocus(); }

// --- check-in ------------------------------------------------------------------------------

void TF_Hyxf::Button8Click()
{
    CheckinSteps ui(*this);
    // RunCheckin decides the course of the check-in and calls back into `ui` for each interactive
    // step. The member's data is taken from the panel beforehand, since afterCheckin replaces or
    // clears that panel.
    RunCheckin(CheckinMemberFrom(m_state.panel), ui);
    backToSearch(AdvEdit_Cx);
}

// --- shell -----------------------------------------------------------------------------------

void TF_Hyxf::frontDeskStart()
{
    // Each start shows the visits page, with no member left from before.
    PageControl1->setCurrentIndex(0);
    Button4Click();
}

void TF_Hyxf::readCardAndSearch()
{
    AdvEdit_Cx->setFocus();
    // The reader is given the search box, and the look-up then uses the text in it; when the read
    // fails nothing is searched.
    if (Read_IC(this, AdvEdit_Cx))
        SpeedButton1Click();
}

void TF_Hyxf::showFingerPanel()
{
    // Stays up until Select_FingerPrint receives a template and takes it down.
    m_state.fingerPanel = true;
    render();
}

void TF_Hyxf::Select_FingerPrint(const QByteArray &tpl)
{
    // An engine set on the frame comes before the device of the running program. With neither, the
    // card stays empty and the search ends in the question below.
    FingerprintEngine *engine = m_engine ? m_engine : appState().run().devices.fingerprint;
    const QString card = engine ? FindFingerprintCard(*engine, apppaths::file(QStringLiteral("FingerPrint")), tpl) : QString();
    // Taken down before the look-up or the question, so that the waiting panel does not stay
    // behind a dialog.
    m_state.fingerPanel = false;
    render();
    if (!card.isEmpty()) {
        SelectHyxx(card, true);
        return;
    }
    if (msg::ask(QStringLiteral("在本地未找到指纹信息，是否要从服务器上下载指纹信息?")))
        if (auto run = shell::dialogRunner(QStringLiteral("TF_Hyxx_Xzzw")))
            run();
}

void TF_Hyxf::applySwipeOnly(bool swipeOnly)
{
    m_state.swipeOnly = swipeOnly;
    if (swipeOnly) {
        m_state.searchCaption = QStringLiteral("请刷卡(F12)：");
    } else {
        // A swipe still being timed is dropped; otherwise the timer could clear text typed after
        // the switch.
        Timer2->stop();
        m_swipePoll->stop();
    }
    render();
}

void TF_Hyxf::showSwipeStateColumn(bool show)
{
    // Stored in the state rather than set on the grid alone, so that restoreGrids can enforce it
    // again after loading a saved layout.
    m_state.swipeStateColumn = show;
    render();
}

void TF_Hyxf::applyIcReader()
{
    m_state.searchCaption = QStringLiteral("输入会员卡号或按F12读卡：");
    render();
}

QList<DataGrid *> TF_Hyxf::grids() const
{
    // In tab order. Restoring and saving both walk this list, so a grid missing here would keep no
    // layout.
    return {DBGridEh1, DBGridEh2, DBGridEh5, DBGridEh3, DBGridEh4, DBGridEh6, DBGridEh7, DBGridEh8};
}

void TF_Hyxf::restoreGrids()
{
    // The frame's object name goes into both restoring and saving, so the two have to use the same
    // one to find a layout again.
    for (DataGrid *g : grids())
        RestoreGridLayout(g, objectName());
    // DBGridEh1's status column follows the settings, whatever was saved.
    render();
}

void TF_Hyxf::saveGrids()
{
    for (DataGrid *g : grids())
        SaveGridLayout(g, objectName());
}

void TF_Hyxf::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centred across the frame: 1000 wide with a panel of 220 gives x = (1000 - 220) / 2 = 390.
    Panel_Zw->move((width() - Panel_Zw->width()) / 2, 132);
    // Opens below the search bar, lined up with the left edge of Button2 and the top of the member
    // panel.
    Panel_Zp->move(Button2->x(), Panel2->y());
}

// Makes the frame known to the shell, which creates it through the factory when it needs one. The
// two hooks ask for the current frame when they are called instead of keeping a pointer, so they
// do nothing while no frame exists.
void registerFrontDesk()
{
    shell::registerFrame(shell::FrameSlot::Hyxf, [](QWidget *p) { return new TF_Hyxf(p); });
    shell::Hooks &h = shell::hooks();
    h.restoreFrontDeskGrids = [] {
        if (auto *f = TF_Hyxf::instance())
            f->restoreGrids();
    };
    h.saveFrontDeskGrids = [] {
        if (auto *f = TF_Hyxf::instance())
            f->saveGrids();
    };
}
