/*
 * Provides the reminder screens: a dialog to add or edit a member's own reminder, a dialog for the
 * advanced query, a page with a query tab and a settings tab, and the functions the front desk
 * calls. The dialogs keep their values in m_state; read() or the change handlers fill it and
 * render() shows it, so the order of the two decides which side wins. Saved reminders go through
 * saveSql and deleteSql, and lists are filled by SQL built from a scope of today's date and the
 * three day settings. The page and the front desk share the add and edit dialog and reload their
 * own list once it is accepted.
 */
#include "members/reminders/ReminderScreens.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/logic/HyjfQueries.h"
#include "core/lists/PickerKit.h"
#include "members/records/RecordDialogs.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace reminders;

namespace {

using screen::named;

// 7 gives "07" and 12 gives "12". The boxes and the presets both use it, so a preset has the same
// text as an item in the list.
QString twoDigit(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// An editable box offering "01" ... "nn".
QComboBox *withNumbers(QComboBox *box, int last)
{
    for (int i = 1; i <= last; ++i)
        box->addItem(twoDigit(i));
    return box;
}

// A short box of whole days, on `preset`.
QLineEdit *asDays(QLineEdit *e, int preset)
{
    ui::setNumberRange(e, 0, 99999);
    e->setText(QString::number(preset));
    e->setMaximumWidth(60);
    return e;
}

// The buttons of these screens leave Enter to the boxes.
QPushButton *noEnter(QPushButton *b)
{
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- add / edit --------------------------------------------------------------------------

TF_Hygl_SjtxAdd::Input TF_Hygl_SjtxAdd::Input::fromRow(const QString &card, const QString &name, const DataSet &row)
{
    // The row has to carry ID, Sjtx_Zt, Sjtx_rq and Sjtx_Bz. Card and name are passed separately,
    // because the page and the front desk take them from different places.
    Input in;
    in.mode = Mode::Edit;
    in.card = card;
    in.name = name;
    in.id = row.asInteger(QStringLiteral("ID"));
    in.kind = row.asInteger(QStringLiteral("Sjtx_Zt"));
    in.rq = row.asString(QStringLiteral("Sjtx_rq"));
    in.text = row.asString(QStringLiteral("Sjtx_Bz"));
    return in;
}

TF_Hygl_SjtxAdd::TF_Hygl_SjtxAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_SjtxAdd"));
    setWindowTitle(QStringLiteral("添加事件提醒"));

    // Presets: now, today's day and this month; an edited reminder's
    // stored time replaces those of its kind where it reads.
    const QDateTime now = Clock::now();
    // Drops the seconds, so 14:35:27 becomes 14:35, the precision the pickers show.
    const QTime minute(now.time().hour(), now.time().minute());
    When &w = m_state.when;
    w.oneOff = QDateTime(now.date(), minute);
    w.daily = w.monthTime = w.yearTime = minute;
    w.monthDay = w.yearDay = twoDigit(now.date().day());
    w.yearMonth = twoDigit(now.date().month());
    m_state.mode = in.mode;
    m_state.card = in.card;
    m_state.name = in.name;
    if (in.mode == Mode::Edit) {
        m_state.id = in.id;
        // A stored kind outside the known range is shown as a one-off reminder; it would otherwise
        // select a page that does not exist.
        w.kind = in.kind >= OneOff && in.kind <= Yearly ? in.kind : OneOff;
        // Runs after the presets and after the kind is settled, since the kind decides how the
        // stored text is read.
        parseStamp(w.kind, in.rq, w);
        m_state.text = in.text;
    }

    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    AdvComboBox_Txlx = ui::compactComboBox(this, "AdvComboBox_Txlx");
    // The items follow the order of the kinds, which count from 1, so index = kind - 1. The pages
    // below are added in the same order; a new kind needs its place in both.
    for (int k = OneOff; k <= Yearly; ++k)
        AdvComboBox_Txlx->addItem(kindText(k));

    PageControl1 = named(new QStackedWidget(this), "PageControl1");
    // The controls are created without a parent and get their page here; the stacked widget then
    // takes over the page, so all are destroyed with the dialog.
    auto page = [this](std::initializer_list<QWidget *> controls) {
        auto *p = new QWidget;
        QHBoxLayout *h = ui::on(p, ui::row({}));
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(ui::label(p, QStringLiteral("提醒时间：")));
        for (QWidget *c : controls) {
            c->setParent(p);
            h->addWidget(c);
        }
        h->addStretch();
        PageControl1->addWidget(p);
    };
    DateTimePicker1 = named(new QDateTimeEdit, "DateTimePicker1");
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker2 = ui::timeBox(nullptr, "DateTimePicker2", QStringLiteral("HH:mm"));
    ComboBox1 = withNumbers(ui::comboBox(nullptr, "ComboBox1", true), 31);
    DateTimePicker3 = ui::timeBox(nullptr, "DateTimePicker3", QStringLiteral("HH:mm"));
    ComboBox2 = withNumbers(ui::comboBox(nullptr, "ComboBox2", true), 12);
    ComboBox3 = withNumbers(ui::comboBox(nullptr, "ComboBox3", true), 31);
    DateTimePicker4 = ui::timeBox(nullptr, "DateTimePicker4", QStringLiteral("HH:mm"));
    page({DateTimePicker1});
    page({DateTimePicker2});
    page({ComboBox1, ui::label(nullptr, QStringLiteral("号")), DateTimePicker3});
    page({ComboBox2, ui::label(nullptr, QStringLiteral("月")), ComboBox3, ui::label(nullptr, QStringLiteral("号")),
          DateTimePicker4});
    Memo1 = ui::plainTextEdit(this, "Memo1", columns::size("Sjtx", "Sjtx_Bz"));

    auto *save = noEnter(ui::button(this, "BitBtn1", QStringLiteral("保存"), [this] { BitBtn1Click(); }));
    auto *quit = noEnter(ui::button(this, "BitBtn2", QStringLiteral("退出"), [this] { reject(); }));
    setLayout(ui::column({
        ui::form({{QStringLiteral("会员卡号："), Label_Hykh},
                  {QStringLiteral("会员姓名："), Label_Hymc},
                  {QStringLiteral("提醒类型："), AdvComboBox_Txlx},
                  {QString(), PageControl1},
                  {QStringLiteral("提醒内容："), Memo1}}),
        ui::row({ui::stretch(0), save, quit}),
    }));

    // Connected only after the items are in. The first addItem already changes the current index,
    // and kindChanged would then read the controls before render() has filled them, overwriting
    // the presets.
    connect(AdvComboBox_Txlx, &QComboBox::currentIndexChanged, this, &TF_Hygl_SjtxAdd::kindChanged);
    render();
}

void TF_Hygl_SjtxAdd::read()
{
    // Takes the controls of all four pages, not only the visible one. The kind is left out,
    // because kindChanged keeps it.
    When &w = m_state.when;
    w.oneOff = DateTimePicker1->dateTime();
    w.daily = DateTimePicker2->time();
    w.monthDay = ComboBox1->currentText();
    w.monthTime = DateTimePicker3->time();
    w.yearMonth = ComboBox2->currentText();
    w.yearDay = ComboBox3->currentText();
    w.yearTime = DateTimePicker4->time();
    m_state.text = Memo1->toPlainText();
}

void TF_Hygl_SjtxAdd::render()
{
    const When &w = m_state.when;
    ::screen::setText(Label_Hykh, m_state.card);
    ::screen::setText(Label_Hymc, m_state.name);
    {
        // Without the block, opening a yearly reminder would move the box from index 0 to 3 and
        // start kindChanged, whose read() would replace the stored time with what the still
        // unfilled pickers show.
        const QSignalBlocker block(AdvComboBox_Txlx);
        AdvComboBox_Txlx->setCurrentIndex(w.kind - 1);
    }
    PageControl1->setCurrentIndex(w.kind - 1);
    // Written only when different, which leaves a picker alone if it already shows the value.
    if (DateTimePicker1->dateTime() != w.oneOff)
        DateTimePicker1->setDateTime(w.oneOff);
    // The first entry spells out the pair type, and the other two take theirs from it.
    for (auto [edit, t] : {std::pair{DateTimePicker2, w.daily}, {DateTimePicker3, w.monthTime}, {DateTimePicker4, w.yearTime}})
        if (edit->time() != t)
            edit->setTime(t);
    ::screen::setComboText(ComboBox1, w.monthDay);
    ::screen::setComboText(ComboBox2, w.yearMonth);
    ::screen::setComboText(ComboBox3, w.yearDay);
    ::screen::setText(Memo1, m_state.text);
}

void TF_Hygl_SjtxAdd::kindChanged(int index)
{
    // Reads before the kind changes, so values entered on the page being left are kept and are
    // there again when the operator returns to it. Index 2, for example, then becomes kind 3.
    read();
    m_state.when.kind = index + 1;
    render();
}

void TF_Hygl_SjtxAdd::BitBtn1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    read();
    OwnReminder r;
    // A time that cannot be built, which the editable day and month boxes allow, leaves the dialog
    // open for correction and saves nothing.
    if (!buildStamp(m_state.when, r.stamp)) {
        msg::info(QStringLiteral("提醒时间不正确，请重新选择！"));
        return;
    }
    // A new reminder goes out with id 0, an edited one with the ID of its row.
    r.id = m_state.mode == Mode::Edit ? m_state.id : 0;
    r.kind = m_state.when.kind;
    r.text = m_state.text;
    r.card = m_state.card;
    r.operatorName = U_Name;
    r.chainId = Chain_ID;
    // The second text ties the save to the member: card 1001 gives "reminder:1001".
    const Saving saving(QStringLiteral("提醒信息保存"), QStringLiteral("reminder:") + r.card);
    // The dialog closes only after the statement has succeeded; otherwise it stays open with the
    // entries still in it.
    if (Exec_SQL(saveSql(r), saving, {{"Sjtx", "Sjtx_Bz", r.text.trimmed()}}))
        accept();
}

// ---- advanced query ------------------------------------------------------------------------

TF_Hygl_SjtxGjcx::TF_Hygl_SjtxGjcx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_SjtxGjcx"));
    setWindowTitle(QStringLiteral("高级查询"));
    AdvComboBox_Txlx = ui::compactComboBox(this, "AdvComboBox_Txlx");
    // The index is used directly as the kind of the query, 0 to 7, and the eight pages below
    // follow the same order. The stored kinds sit three places further on here: a one-off reminder
    // is 1 in the table and 4 in this box.
    AdvComboBox_Txlx->addItems({QStringLiteral("所有提醒"), QStringLiteral("会员到期提醒"), QStringLiteral("衣柜到期提醒"),
                                QStringLiteral("会员生日提醒"), kindText(OneOff), kindText(Daily), kindText(Monthly),
                                kindText(Yearly)});
    PageControl1 = named(new QStackedWidget(this), "PageControl1");
    auto page = [this](std::initializer_list<QWidget *> controls) {
        auto *p = new QWidget;
        QHBoxLayout *h = ui::on(p, ui::row({}));
        for (QWidget *c : controls) {
            c->setParent(p);
            h->addWidget(c);
        }
        h->addStretch();
        PageControl1->addWidget(p);
    };
    const QTime now = Clock::now().time();
    // The day boxes start on the same three settings that scope() uses, so the advanced query
    // opens with the days of the plain one.
    AdvEdit_Hydq = asDays(ui::countBox(nullptr, "AdvEdit_Hydq"), Xtcs_Hydqtx);
    AdvEdit_Ygdq = asDays(ui::countBox(nullptr, "AdvEdit_Ygdq"), Xtcs_Ygdqtx);
    AdvEdit_Hysr = asDays(ui::countBox(nullptr, "AdvEdit_Hysr"), Xtcs_Sjtx);
    ui::setNumberCaption(AdvEdit_Hydq, QStringLiteral("会员到期天数"));
    ui::setNumberCaption(AdvEdit_Ygdq, QStringLiteral("衣柜到期天数"));
    ui::setNumberCaption(AdvEdit_Hysr, QStringLiteral("生日天数"));
    DateTimePicker1 = ui::datePicker(nullptr, "DateTimePicker1");
    DateTimePicker2 = ui::datePicker(nullptr, "DateTimePicker2");
    DateTimePicker3 = ui::timeBox(nullptr, "DateTimePicker3", QStringLiteral("HH:mm"), now);
    DateTimePicker4 = ui::timeBox(nullptr, "DateTimePicker4", QStringLiteral("HH:mm"), now);
    ComboBox1 = withNumbers(ui::comboBox(nullptr, "ComboBox1", true), 31);
    ComboBox2 = withNumbers(ui::comboBox(nullptr, "ComboBox2", true), 31);
    // The first box stays on its first item, so the monthly range opens as 01 to 30; the yearly
    // one below opens as 01-01 to 12-30 in the same way.
    ComboBox2->setCurrentText(QStringLiteral("30"));
    ComboBox3 = withNumbers(ui::comboBox(nullptr, "ComboBox3", true), 12);
    ComboBox4 = withNumbers(ui::comboBox(nullptr, "ComboBox4", true), 31);
    ComboBox5 = withNumbers(ui::comboBox(nullptr, "ComboBox5", true), 12);
    ComboBox5->setCurrentText(QStringLiteral("12"));
    ComboBox6 = withNumbers(ui::comboBox(nullptr, "ComboBox6", true), 31);
    ComboBox6->setCurrentText(QStringLiteral("30"));
    page({ui::label(nullptr, QStringLiteral("所有符合条件的提醒。"))});
    page({ui::label(nullptr, QStringLiteral("近")), AdvEdit_Hydq, ui::label(nullptr, QStringLiteral("天到期的会员"))});
    page({ui::label(nullptr, QStringLiteral("近")), AdvEdit_Ygdq, ui::label(nullptr, QStringLiteral("天到期的衣柜"))});
    page({ui::label(nullptr, QStringLiteral("近")), AdvEdit_Hysr, ui::label(nullptr, QStringLiteral("天过生日的会员"))});
    page({ui::label(nullptr, QStringLiteral("提醒时间：")), DateTimePicker1, ui::label(nullptr, QStringLiteral("至")), DateTimePicker2});
    page({ui::label(nullptr, QStringLiteral("提醒时间：")), DateTimePicker3, ui::label(nullptr, QStringLiteral("至")), DateTimePicker4});
    page({ui::label(nullptr, QStringLiteral("提醒时间：")), ComboBox1, ui::label(nullptr, QStringLiteral("至")), ComboBox2});
    page({ui::label(nullptr, QStringLiteral("提醒时间：")), ComboBox3, ui::label(nullptr, QStringLiteral("-")), ComboBox4,
          ui::label(nullptr, QStringLiteral("至")), ComboBox5, ui::label(nullptr, QStringLiteral("-")), ComboBox6});

    auto *ok = noEnter(ui::button(this, "BitBtn1", QStringLiteral("确定"), [this] {
        // The number boxes are checked before accepting, because outcome() reads them afterwards
        // without a way to refuse.
        if (ui::checkNumberBoxes(this))
            accept();
    }));
    auto *quit = noEnter(ui::button(this, "BitBtn2", QStringLiteral("退出"), [this] { reject(); }));
    auto *v = ui::column({ui::row({ui::label(this, QStringLiteral("提醒类型：")), AdvComboBox_Txlx, ui::stretch(0)}),
                          PageControl1, ui::row({ui::stretch(0), ok, quit})});
    setLayout(v);
    connect(AdvComboBox_Txlx, &QComboBox::currentIndexChanged, this, &TF_Hygl_SjtxGjcx::kindChanged);
    render();
}

void TF_Hygl_SjtxGjcx::kindChanged(int index)
{
    m_state.kind = index;
    render();
}

void TF_Hygl_SjtxGjcx::render()
{
    {
        // Keeps render() from starting kindChanged, which would call render() again.
        const QSignalBlocker block(AdvComboBox_Txlx);
        if (AdvComboBox_Txlx->currentIndex() != m_state.kind)
            AdvComboBox_Txlx->setCurrentIndex(m_state.kind);
    }
    PageControl1->setCurrentIndex(m_state.kind);
}

Advanced TF_Hygl_SjtxGjcx::outcome() const
{
    // Reads the controls directly, so it has to be called while the dialog still exists. Only the
    // fields of the chosen kind are filled.
    Advanced q;
    q.kind = m_state.kind;
    // The null in place 0 lets kinds 1 to 3 serve as the index; the other cases do not touch the
    // array.
    const QLineEdit *days[] = {nullptr, AdvEdit_Hydq, AdvEdit_Ygdq, AdvEdit_Hysr};
    switch (q.kind) {
    case 1:
    case 2:
    case 3:
        q.days = ui::countOf(days[q.kind]);
        break;
    case 4:
        q.from = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
        q.to = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case 5:
        // Without an AM/PM mark in the format, hh counts 24 hours: five past two in the afternoon
        // is "14:05".
        q.from = DateTimePicker3->time().toString(QStringLiteral("hh:mm"));
        q.to = DateTimePicker4->time().toString(QStringLiteral("hh:mm"));
        break;
    case 6:
        q.from = ComboBox1->currentText().trimmed();
        q.to = ComboBox2->currentText().trimmed();
        break;
    case 7:
        // Month and day are joined with a dash: "03" and "15" give "03-15". The boxes are
        // editable, so typed text is trimmed first.
        q.from = ComboBox3->currentText().trimmed() + QLatin1Char('-') + ComboBox4->currentText().trimmed();
        q.to = ComboBox5->currentText().trimmed() + QLatin1Char('-') + ComboBox6->currentText().trimmed();
        break;
    default:
        break;
    }
    return q;
}

// ---- the page ------------------------------------------------------------------------------

TF_Hygl_Sjtx::TF_Hygl_Sjtx(QWidget *parent) : TListPage(QStringLiteral("F_Hygl_Sjtx"), parent)
{
    setWindowTitle(QStringLiteral("事件提醒"));
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildQueryPage(), QStringLiteral("提醒查询"));
    PageControl1->addTab(buildSettingsPage(), QStringLiteral("提醒设置"));

    setLayout(ui::column({PageControl1}));
    PageControl1->setCurrentIndex(0);
    // Both calls come after the two tabs are built, when the three grids exist.
    SetDBGrid(this);
    restoreLayouts();
}

QWidget *TF_Hygl_Sjtx::buildQueryPage()
{
    auto *queryPage = new QWidget;
    RadioButton1 = ui::radioButton(queryPage, "RadioButton1", QStringLiteral("所有提醒"));
    RadioButton2 = ui::radioButton(queryPage, "RadioButton2", QStringLiteral("会员到期提醒"));
    RadioButton3 = ui::radioButton(queryPage, "RadioButton3", QStringLiteral("衣柜到期提醒"));
    RadioButton4 = ui::radioButton(queryPage, "RadioButton4", QStringLiteral("会员生日提醒"));
    RadioButton1->setChecked(true);
    DBGridEh1 = lists::listGrid(queryPage, "DBGridEh1", &CDS_Txcx,
                                {{"M_Hykh", "会员卡号", 90},
                                 {"M_Hymc", "会员姓名", 80},
                                 {"Hylx_Mc", "会员类型", 80},
                                 {"M_Lxdh", "联系电话", 100},
                                 {"M_Hjgw", "会籍顾问", 70},
                                 {"txlx", "提醒类型", 90, lists::Foot::Caption},
                                 {"txrq", "提醒时间", 120, lists::Foot::Count},
                                 {"txbz", "提醒内容", 240}});
    // Names go by position; the three null ones belong to add, edit and delete, which this list
    // does not offer. The handler list after them is empty for the same reason.
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "Button_Dy", "Button_Tc", "Button_Dc"},
                        {},
                        {{"Button_Cx", QStringLiteral("查询"), [this] { Button_CxClick(); }, false},
                         {"Button_Gjcx", QStringLiteral("高级查询"), [this] { Button_GjcxClick(); }, false}}};
    // Own button 0 is "查询" and 1 is "高级查询", in the order of the list above.
    spec.order = {lists::Place::ownButton(0), lists::Place::ownButton(1), lists::Place::Export, lists::Place::Print,
                  lists::Place::Exit};
    spec.pushButtons = true;
    // The bar continues this row, so the four radio buttons stand before the push buttons.
    spec.row = ui::row({RadioButton1, RadioButton2, RadioButton3, RadioButton4, ui::spacing(12)});
    const lists::ListBar bar = lists::listBar(queryPage, DBGridEh1, spec);
    queryPage->setLayout(ui::column({bar.row, ui::stretched(DBGridEh1, 1)}));
    return queryPage;
}

QWidget *TF_Hygl_Sjtx::buildSettingsPage()
{
    auto *setPage = new QWidget;
    // Three parts work in a chain: the tree and the search box choose the members in DBGridEh2,
    // and the current member decides which reminders DBGridEh3 shows. The add, edit and delete
    // buttons belong to the reminders.
    RzTreeView1 = cardTypeTree(setPage, [this](const QString &num) { treeClick(num); });
    AdvEdit1 = ui::lineEdit(setPage, "AdvEdit1", ui::kNotSaved);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Hygl_Sjtx::memberQuery);
    DBGridEh2 = lists::listGrid(setPage, "DBGridEh2", &CDS_Hyxx,
                                {{"M_Hykh", "会员卡号", 90, lists::Foot::Caption},
                                 {"M_Hymc", "会员姓名", 80, lists::Foot::Count},
                                 {"Hylx_Mc", "会员类型", 80},
                                 {"M_Xb", "性别", 40},
                                 {"M_Jrrq", "加入时间", 80},
                                 {"M_Kkrq", "开卡时间", 80},
                                 {"M_Dqrq", "到期时间", 80},
                                 {"Cssm", "有效次数", 60},
                                 {"M_Lxdh", "联系电话", 90},
                                 {"ztsm", "会员状态", 60},
                                 {"Csrq", "会员生日", 80},
                                 {"M_Hjgw", "会籍顾问", 70},
                                 {"Chain_Name", "所属分店", 80}});
    DBGridEh3 = lists::listGrid(setPage, "DBGridEh3", &CDS_Sjtx,
                                {{"tssm", "提醒类型", 90}, {"Sjtx_rqsm", "提醒时间", 140}, {"Sjtx_Bz", "提醒内容", 260}});
    // The member's reminders: 添加提醒 修改提醒 (also a double click) 删除提醒.
    lists::BarSpec spec{{"Button4", "Button5", "Button6", nullptr, nullptr, nullptr},
                        {[this] { addClick(); }, [this] { editClick(); }, [this] { deleteClick(); }}};
    spec.captions = {QStringLiteral("添加提醒"), QStringLiteral("修改提醒"), QStringLiteral("删除提醒")};
    spec.pushButtons = true;
    spec.rowMenu = false;
    spec.row = ui::row({ui::label(setPage, QStringLiteral("请输入会员编码或名称：")), AdvEdit1,
                        noEnter(ui::button(setPage, "Button2", QStringLiteral("查询"), [this] { memberQuery(); })),
                        noEnter(ui::button(setPage, "Button3", QStringLiteral("高级查询"), [this] {
                            TF_Hygl_Gjcx dlg(&CDS_Hyxx, this);
                            lists::execDialog(&dlg);
                            // The dialog works on CDS_Hyxx, so the current member may be another
                            // one afterwards; the reminders are loaded again whether it was
                            // accepted or not.
                            memberClick();
                        }))});
    QHBoxLayout *sbar = lists::listBar(setPage, DBGridEh3, spec).row;
    connect(DBGridEh2->view(), &QAbstractItemView::clicked, this, [this] { memberClick(); });
    QVBoxLayout *right = ui::column({sbar, ui::stretched(DBGridEh2, 3), ui::stretched(DBGridEh3, 2)});
    QHBoxLayout *sh = ui::on(setPage, ui::row({RzTreeView1, right}));
    sh->setStretchFactor(right, 1);
    return setPage;
}

// Built anew for each query, so a page left open past midnight still counts from the current day.
// The order of the days is membership, locker, birthday, as in loadDeskList.
Scope TF_Hygl_Sjtx::scope() const { return Scope{Clock::today(), {Xtcs_Hydqtx, Xtcs_Ygdqtx, Xtcs_Sjtx}}; }

void TF_Hygl_Sjtx::read()
{
    // If none of the three special buttons is checked, the query covers all parts.
    m_state.parts = RadioButton2->isChecked()   ? MembershipExpiry
                    : RadioButton3->isChecked() ? LockerExpiry
                    : RadioButton4->isChecked() ? Birthdays
                                                : AllParts;
    m_state.memberText = AdvEdit1->text();
}

void TF_Hygl_Sjtx::render()
{
    screen::setChecked(RadioButton1, m_state.parts == AllParts);
    screen::setChecked(RadioButton2, m_state.parts == MembershipExpiry);
    screen::setChecked(RadioButton3, m_state.parts == LockerExpiry);
    screen::setChecked(RadioButton4, m_state.parts == Birthdays);
    screen::setText(AdvEdit1, m_state.memberText);
}

void TF_Hygl_Sjtx::Button_CxClick()
{
    read();
    // The union covers only the chosen part, or all of them for AllParts.
    Select_SQL(unionSql(scope(), m_state.parts), CDS_Txcx);
}

void TF_Hygl_Sjtx::Button_GjcxClick()
{
    TF_Hygl_SjtxGjcx dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    const Advanced q = dlg.outcome();
    // "所有提醒" is the plain query over all parts. render() has to move the radio button first,
    // because Button_CxClick reads the buttons again and would otherwise query the part chosen
    // before.
    if (q.kind == 0) {
        m_state.parts = AllParts;
        render();
        Button_CxClick();
        return;
    }
    // The radio buttons stay as they were, so the next "查询" returns to the part they show.
    Select_SQL(advancedSql(scope(), q), CDS_Txcx);
}

void TF_Hygl_Sjtx::treeClick(const QString &typeId)
{
    // "0" is the node for all types. The filter is kept in m_state, and later searches by text
    // stay within the type.
    m_state.typeFilter = typeId == QLatin1String("0") ? QString() : typeId;
    memberQuery();
}

void TF_Hygl_Sjtx::memberQuery()
{
    read();
    // The conditions are appended with " and ", so Member_SQL must already end inside a where
    // clause. Type 5 adds " and M_Hylx='5'", and no type adds nothing. Unlike the member list,
    // this search keeps to the branch logged in to and to members with M_zt 0.
    QString sql = Member_SQL + QStringLiteral(" and Member.Chain_ID=") + QuotedStr(Chain_ID)
        + money::memberSearchCondition(m_state.memberText);
    if (!m_state.typeFilter.isEmpty())
        sql += QStringLiteral(" and M_Hylx=") + QuotedStr(m_state.typeFilter);
    sql += QStringLiteral(" and M_zt=0");
    // New members mean another current row, so the reminders below are loaded to match. If the
    // query fails, they are left alone.
    if (Select_SQL(sql, CDS_Hyxx))
        memberClick();
}

QString TF_Hygl_Sjtx::currentCard() const
{
    // An empty text means there is no member, be it that no query has run or that it found nobody.
    // The callers test for that instead of looking at the dataset.
    return CDS_Hyxx.active() && !CDS_Hyxx.isEmpty() ? CDS_Hyxx.asString(QStringLiteral("M_Hykh")) : QString();
}

void TF_Hygl_Sjtx::memberClick()
{
    const QString card = currentCard();
    if (card.isEmpty()) {
        // Closing clears the previous member's reminders from the grid, and editClick and
        // deleteClick then stop at their test for an active dataset.
        CDS_Sjtx.close();
        return;
    }
    Select_SQL(memberRemindersSql(card), CDS_Sjtx);
}

void TF_Hygl_Sjtx::addClick()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    TF_Hygl_SjtxAdd::Input in;
    in.card = card;
    in.name = CDS_Hyxx.asString(QStringLiteral("M_Hymc"));
    TF_Hygl_SjtxAdd dlg(in, this);
    // The saved reminder appears by loading the list again, not by adding a row here.
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        memberClick();
}

void TF_Hygl_Sjtx::editClick()
{
    const QString card = currentCard();
    // Needs both rows: the member for card and name, and the reminder for what is to be edited.
    if (card.isEmpty() || !CDS_Sjtx.active() || CDS_Sjtx.isEmpty())
        return;
    TF_Hygl_SjtxAdd dlg(TF_Hygl_SjtxAdd::Input::fromRow(card, CDS_Hyxx.asString(QStringLiteral("M_Hymc")), CDS_Sjtx), this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        memberClick();
}

void TF_Hygl_Sjtx::deleteClick()
{
    if (!CDS_Sjtx.active() || CDS_Sjtx.isEmpty())
        return;
    if (!msg::ask(QStringLiteral("是否要删除该提醒信息?")))
        return;
    // The key carries the reminder's own ID: 42 gives "reminderdelete:42".
    const Saving saving(QStringLiteral("提醒信息删除"), QStringLiteral("reminderdelete:") + QString::number(CDS_Sjtx.asInteger(QStringLiteral("ID"))));
    // The row leaves the list only after the server has deleted it, and the rest of the list is
    // kept without a new query.
    if (Exec_SQL(deleteSql(CDS_Sjtx.asInteger(QStringLiteral("ID"))), saving))
        CDS_Sjtx.deleteRecord();
}

// ---- the front desk ---------------------------------------------------------------------

namespace reminders {

void loadDeskList(TF_Hyxf &f)
{
    // Without a member on the desk the list is left as it is.
    const QString card = f.shownCard();
    if (card.isEmpty())
        return;
    // The same date and days as on the page, here narrowed to the one card shown.
    Scope s{Clock::today(), {Xtcs_Hydqtx, Xtcs_Ygdqtx, Xtcs_Sjtx}, card, true};
    Select_SQL(unionSql(s), f.CDS_Hytx);
}

void addAtDesk(TF_Hyxf &f)
{
    // A reminder needs a member, so nothing opens while the panel shows none.
    if (!f.state().panel.shown())
        return;
    TF_Hygl_SjtxAdd::Input in;
    in.card = f.shownCard();
    in.name = f.state().panel.member.hymc;
    TF_Hygl_SjtxAdd dlg(in, &f);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        loadDeskList(f);
}

namespace {
// The desk's current own reminder; false (after the refusal for a built-in one) otherwise.
bool ownDeskRow(TF_Hyxf &f)
{
    const DataSet &rows = f.CDS_Hytx;
    if (!f.state().panel.shown() || !rows.active() || rows.isEmpty())
        return false;
    // The desk list mixes stored reminders with built-in ones that have no stored row to edit or
    // delete. The refusal is told here, so the callers just return.
    const QString refusal = builtInRefusal(rows);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        return false;
    }
    return true;
}
} // namespace

void editAtDesk(TF_Hyxf &f)
{
    if (!ownDeskRow(f))
        return;
    // The desk list has to supply the same columns as the page's reminder list, because fromRow
    // reads both.
    TF_Hygl_SjtxAdd dlg(TF_Hygl_SjtxAdd::Input::fromRow(f.shownCard(), f.state().panel.member.hymc, f.CDS_Hytx), &f);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        loadDeskList(f);
}

void deleteAtDesk(TF_Hyxf &f)
{
    if (!ownDeskRow(f))
        return;
    // Asked only after ownDeskRow has passed, so the operator is not asked to confirm something
    // that would then be refused.
    if (!msg::ask(QStringLiteral("是否要删除该提醒信息?")))
        return;
    const Saving saving(QStringLiteral("提醒信息删除"), QStringLiteral("reminderdelete:") + QString::number(f.CDS_Hytx.asInteger(QStringLiteral("ID"))));
    // As on the page, the row goes only after the statement succeeds, and the desk list is not
    // loaded again.
    if (Exec_SQL(deleteSql(f.CDS_Hytx.asInteger(QStringLiteral("ID"))), saving))
        f.CDS_Hytx.deleteRecord();
}

} // namespace reminders
