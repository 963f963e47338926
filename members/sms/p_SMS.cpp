/*
 * Runs the text message window: account and templates, a member search, free sending and the send
 * log, one page each. The slots change m_state and call render(), which brings switches, labels
 * and the current page in line with it. Settings go to the database first; only after a successful
 * write are m_state and the running program's copy changed. The member page does not send by
 * itself: it fills the number box of the custom page through setNumbers(), and SendClick() there
 * checks, sends and logs. All four pages must be built before load(), since render() touches
 * widgets on each of them.
 */
#include "members/sms/p_SMS.h"
#include "core/net/BusyCursor.h"

#include "contract/ColumnSizes.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/lists/ScreenKit.h"
#include "core/logic/sql/MemberSql.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "core/public/Setup.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/SmsWorkers.h"
#include "core/sms/U_SMS.h"
#include "members/members.h"
#include "members/records/RecordDialogs.h"
#include "members/sms/p_SMS_Dialogs.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/sms/SmsGateway.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <mutex>

using smscentre::Kind;
using smscentre::kKinds;

namespace {

// Selects length characters from start by setting the anchor first and then dragging the cursor:
// start 3 and length 2 mark characters 3 and 4. A negative start means there is no place to show
// and leaves the cursor alone.
void selectIn(QPlainTextEdit *edit, int start, int length)
{
    if (start < 0)
        return;
    QTextCursor c = edit->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}


void popupOn(DataGrid *grid, QMenu *menu)
{
    // The position in the signal is relative to the viewport, not to the view with its headers, so
    // it must be mapped through the viewport or the menu opens off the mouse. With menu as the
    // context object, the connection ends when the menu is destroyed.
    QTableView *view = grid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [menu, view](const QPoint &pos) { menu->popup(view->viewport()->mapToGlobal(pos)); });
}

} // namespace

TF_SMS::TF_SMS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS"));
    setWindowTitle(QStringLiteral("短信群发"));
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    setLayout(ui::column({PageControl1}));
    const char *captions[] = {"短信设置", "会员短信群发", "自定义短信群发", "短信发送查询"};
    QWidget *pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget(PageControl1);
        pages[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControl1->addTab(pages[i], QString::fromUtf8(captions[i]));
    }
    buildSettingsPage(pages[0]);
    buildMembersPage(pages[1]);
    buildCustomPage(pages[2]);
    buildLogPage(pages[3]);
    // Keeps the stored page in step with a tab chosen by hand. Without it the next render() would
    // see a difference and jump back to the old page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { m_state.page = i; });
    resize(900, 640);

    SetDBGrid(this);
    // Both ends start at today, so the first log query covers the current day unless the user
    // picks other dates.
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    // Comes last because it ends in render(), which reads memos and sets labels on all the pages
    // built above.
    load();
}

void TF_SMS::buildSettingsPage(QWidget *page)
{
    QGroupBox *account = ui::groupBox(page, QStringLiteral("短信用户信息"));
    AdvEdit1 = ui::lineEdit(account, "AdvEdit1", columns::size("SMS_SYS", "SMS_Name"));
    AdvEdit2 = ui::lineEdit(account, "AdvEdit2", ui::kNotSaved);
    AdvEdit2->setEchoMode(QLineEdit::Password);
    ComboBox1 = ui::comboBox(account, "ComboBox1");
    ComboBox1->addItems({QStringLiteral("网通用户"), QStringLiteral("电信用户")});
    Label18 = ui::label(account, QString(), "Label18");
    Button_Login = ui::button(account, "Button_Login", QStringLiteral("登录"));
    Button_Balance = ui::button(account, "Button_Balance", QStringLiteral("显示余额"));
    Button_Password = ui::button(account, "Button_Password", QStringLiteral("修改密码"));
    CheckBox5 = ui::checkBox(account, "CheckBox5", QStringLiteral("软件启动时自动登录"));
    account->setLayout(ui::form({{QStringLiteral("用户名称："), AdvEdit1},
                                 {QStringLiteral("用户密码："), AdvEdit2},
                                 {QStringLiteral("选择网络："), ComboBox1},
                                 {QStringLiteral("剩余条数："), Label18},
                                 {QString(), ui::row({Button_Login, Button_Balance, Button_Password})},
                                 {QString(), CheckBox5}}));
    // The account, then the kinds' groups two to a line, the help under them.
    QGridLayout *grid = ui::on(page, ui::grid({{account, 0, 0}}));
    connect(Button_Login, &QPushButton::clicked, this, &TF_SMS::LoginClick);
    connect(Button_Balance, &QPushButton::clicked, this, &TF_SMS::BalanceClick);
    connect(Button_Password, &QPushButton::clicked, this, &TF_SMS::PasswordClick);
    // clicked, not toggled: showing the loaded value sends nothing.
    connect(CheckBox5, &QCheckBox::clicked, this, &TF_SMS::AutoLoginClick);

    // The widget arrays are filled by i, but the slots reach them with int(k). The entry
    // kindInfo(i) must therefore carry the kind whose value is i, or a click would save one kind's
    // text under another.
    for (int i = 0; i < kKinds; ++i) {
        const smscentre::KindInfo &info = smscentre::kindInfo(i);
        QGroupBox *group = ui::groupBox(page);
        m_switches[i] = ui::checkBox(group, info.switchName, QString::fromUtf8(info.caption));
        const QString memoName = QString::fromLatin1(info.memoName);
        m_memos[i] = ui::plainTextEdit(group, info.memoName, columns::sizeOf("SMS_SYS", info.templateColumn));
        m_memos[i]->setMaximumHeight(70);
        // Stands only until load() has run; from then on counterText() supplies the words.
        m_counters[i] = ui::label(group, QStringLiteral("您还可以输入60个汉字"));
        m_counters[i]->setObjectName(QStringLiteral("Label_") + memoName);
        auto *save = ui::button(group, "", QStringLiteral("保存"));
        // The names are built from the kind's memo name, so the buttons of different groups can be
        // told apart although they share one caption.
        save->setObjectName(QStringLiteral("Button_Save_") + memoName);
        auto *clear = ui::button(group, "", QStringLiteral("清空"));
        clear->setObjectName(QStringLiteral("Button_Clear_") + memoName);
        auto *note = ui::label(group, QString::fromUtf8(info.note));
        note->setWordWrap(true);
        group->setLayout(
            ui::column({m_switches[i], m_memos[i], ui::row({m_counters[i], ui::stretch(), save, clear}), note}));
        // The account takes cell 0 and kind i takes cell i + 1 of a grid two cells wide: kind 0
        // lands in row 0, column 1, kind 1 in row 1, column 0, and kind 2 in row 1, column 1.
        grid->addWidget(group, (i + 1) / 2, (i + 1) % 2);
        // A copy made for each round, captured by value, so every button keeps its own kind after
        // the loop has ended.
        const Kind k = info.kind;
        connect(m_switches[i], &QCheckBox::clicked, this, [this, k](bool on) { SwitchClick(k, on); });
        connect(save, &QPushButton::clicked, this, [this, k] { SaveTemplateClick(k); });
        connect(clear, &QPushButton::clicked, this, [this, k] { ClearTemplateClick(k); });
        connect(m_memos[i], &QPlainTextEdit::textChanged, this,
                [this, i] { screen::setText(m_counters[i], smscentre::counterText(m_memos[i]->toPlainText())); });
    }
    QGroupBox *help = ui::groupBox(page, QStringLiteral("参数说明"));
    auto *params = ui::plainTextEdit(help, "Memo4", ui::kNotSaved);
    params->setReadOnly(true);
    params->setPlainText(QStringLiteral(
        "<会员卡号>、<会员姓名>、<交费金额>、<消费金额>、<累计消费>、<本次积分>、<当前积分>、<卡内余额>、<当前日期>、<当前时间>、\n"
        "<生日日期>、<兑换积分>、<会员类型> 、<到期日期>、<可用次数>以上是系统开发的参数，用户可以根据自己的需要加到短信内容中，系\n"
        "统会自动替换成相应的内容。"));
    help->setLayout(ui::column({params}));
    // Rows 0 to 2 have six cells, one of them the account's, so the fixed row 3 lies below the
    // groups for up to five kinds. More kinds need a later row here.
    grid->addWidget(help, 3, 0, 1, 2);
}

void TF_SMS::buildMembersPage(QWidget *page)
{
    QLabel *caption = ui::label(page, QStringLiteral("请输入会员编号或姓名："));
    Edit1 = ui::lineEdit(page, "Edit1", ui::kNotSaved);
    Button_Query = ui::button(page, "Button_Query", QStringLiteral("查询"));
    Button_Gjcx = ui::button(page, "Button_Gjcx", QStringLiteral("高级查询"));
    Button_Qf = ui::button(page, "Button_Qf", QStringLiteral("群发短信"));
    // The grid shows CDS_Hyxx, the same data set that the simple query fills, the advanced query
    // receives and both send commands read. What is sent to is therefore what the grid last
    // listed.
    DBGridEh1 = lists::listGrid(page, "DBGridEh1", &CDS_Hyxx, {
        {"M_Hykh", "会员卡号", 90, lists::Foot::Caption}, {"M_Hymc", "会员姓名", 90, lists::Foot::Count},
        {"Hylx_Mc", "会员类型", 90}, {"M_Xb", "性别", 90},
        {"M_Lxdh", "联系电话", 90}, {"M_Jrrq", "加入时间", 90}, {"M_Kkrq", "开卡时间", 90}, {"M_Dqrq", "到期时间", 90},
        {"Cssm", "有效次数", 90}, {"M_Xfje", "累计消费", 90}, {"M_Skcs", "健身次数", 90}, {"M_Money", "卡内余额", 90},
        {"M_Jf", "会员积分", 90}, {"ztsm", "会员状态", 90}, {"Csrq", "会员生日", 90}, {"M_Jsjl", "健身教练", 90},
        {"M_Ygbh", "衣柜编号", 90}, {"M_Jsxq", "健身需求", 90}, {"M_Xxly", "信息来源", 90}, {"M_Hjgw", "会籍顾问", 90},
        {"M_Bz", "备注", 90}, {"M_Zjhm", "证件号码", 90}, {"M_Lxdz", "联系地址", 90}, {"M_JsrMc", "介绍人", 90},
        {"Chain_Name", "所属分店", 90},
    });
    QVBoxLayout *v =
        ui::on(page, ui::column({ui::row({caption, Edit1, Button_Query, Button_Gjcx, Button_Qf, ui::stretch()}), DBGridEh1}));
    // Gives all spare height to the grid, item 1; the query row above keeps its own height.
    v->setStretch(1, 1);
    PopupMenu1 = new QMenu(DBGridEh1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1->addAction(QStringLiteral("给当前选中的会员发短信")), &QAction::triggered, this, &TF_SMS::SendCurrentClick);
    // Goes to the same slot as the 群发短信 button, so menu and button cannot drift apart.
    connect(PopupMenu1->addAction(QStringLiteral("给当前查到的所有会员发短信")), &QAction::triggered, this, &TF_SMS::GroupSendClick);
    popupOn(DBGridEh1, PopupMenu1);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_SMS::QueryClick);
    connect(Button_Query, &QPushButton::clicked, this, &TF_SMS::QueryClick);
    connect(Button_Gjcx, &QPushButton::clicked, this, &TF_SMS::AdvancedQueryClick);
    connect(Button_Qf, &QPushButton::clicked, this, &TF_SMS::GroupSendClick);
}

void TF_SMS::buildCustomPage(QWidget *page)
{
    QGroupBox *numbers = ui::groupBox(page, QStringLiteral("要发送的手机号"));
    auto *note = ui::label(numbers, QStringLiteral("用户可以自己输入电话号码，一行一个号码；也可以用文本文件或EXCEL文件导入电话号码。"));
    note->setWordWrap(true);
    Label12 = ui::label(numbers, QString(), "Label12");
    // A label posing as a link: as external links are not opened by default, a click only emits
    // linkActivated. The target text "check" is not used, since the slot takes no argument.
    Label_Check = ui::label(numbers, QStringLiteral("<a href=\"check\">检查手机号</a>"), "Label_Check");
    Button_Txt = ui::button(numbers, "Button_Txt", QStringLiteral("导入文本文件"));
    Button_Excel = ui::button(numbers, "Button_Excel", QStringLiteral("导入EXCEL文件"));
    Memo_Tel = ui::plainTextEdit(numbers, "Memo_Tel", ui::kNotSaved);
    // One number is one line, so long lines must not wrap and look like two numbers.
    Memo_Tel->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui::on(numbers, ui::column({note, ui::row({Label12, ui::stretch(), Label_Check}), ui::row({Button_Txt, Button_Excel}),
                                Memo_Tel}))
        ->setStretch(3, 1);

    // Page 0 holds the message to write and page 1 the answer after sending. render() picks by
    // index, so the two addWidget calls below have to keep this order.
    Notebook1 = ui::named(new QStackedWidget(page), "Notebook1");
    QGroupBox *content = ui::groupBox(Notebook1, QStringLiteral("发送内容"));
    auto *cnote = ui::label(content, QStringLiteral("群发短信的内容请不要使用参数；不要存在# % & [ ]等字符。"));
    cnote->setWordWrap(true);
    Label14 = ui::label(content, QString(), "Label14");
    Memo_SMS = ui::plainTextEdit(content, "Memo_SMS", ui::kNotSaved);
    Button_Send = ui::button(content, "Button_Send", QStringLiteral("发送"));
    Button_Exit = ui::button(content, "Button_Exit", QStringLiteral("退出"));
    Button_Check = ui::button(content, "Button_Check", QStringLiteral("内容检查"));
    ui::on(content, ui::column({cnote, Label14, Memo_SMS, ui::row({Button_Check, ui::stretch(), Button_Send, Button_Exit})}))
        ->setStretch(2, 1);
    Notebook1->addWidget(content);
    QGroupBox *result = ui::groupBox(Notebook1, QStringLiteral("返回信息"));
    Memo_Resut = ui::plainTextEdit(result, "Memo_Resut", ui::kNotSaved);
    Memo_Resut->setReadOnly(true);
    Button_Back = ui::button(result, "Button_Back", QStringLiteral("返回"));
    QVBoxLayout *rv = ui::on(result, ui::column({Memo_Resut, Button_Back}));
    rv->setStretch(0, 1);
    rv->setAlignment(Button_Back, Qt::AlignRight);
    Notebook1->addWidget(result);
    QHBoxLayout *h = ui::on(page, ui::row({numbers, Notebook1}));
    h->setStretch(0, 1);
    h->setStretch(1, 1);

    // The page's own check is separate from sending: SendClick() does not call it, so numbers are
    // looked through here only when the user asks.
    connect(Label_Check, &QLabel::linkActivated, this, &TF_SMS::CheckPhonesClick);
    connect(Button_Txt, &QPushButton::clicked, this, &TF_SMS::ImportTxtClick);
    connect(Button_Excel, &QPushButton::clicked, this, &TF_SMS::ImportExcelClick);
    connect(Button_Send, &QPushButton::clicked, this, &TF_SMS::SendClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_Check, &QPushButton::clicked, this, &TF_SMS::ContentCheckClick);
    connect(Button_Back, &QPushButton::clicked, this, &TF_SMS::BackClick);
    // Follows every change of the box, whether typed, imported or put there by setNumbers(), so
    // those places need not update the count themselves.
    connect(Memo_Tel, &QPlainTextEdit::textChanged, this,
            [this] { screen::setText(Label12, smscentre::phonesCounterText(Memo_Tel->toPlainText())); });
    connect(Memo_SMS, &QPlainTextEdit::textChanged, this,
            [this] { screen::setText(Label14, smscentre::counterText(Memo_SMS->toPlainText())); });
}

void TF_SMS::buildLogPage(QWidget *page)
{
    DateTimePicker1 = NewDatePicker(page, "DateTimePicker1");
    DateTimePicker2 = NewDatePicker(page, "DateTimePicker2");
    QLabel *from = ui::label(page, QStringLiteral("查询时间："));
    QLabel *to = ui::label(page, QStringLiteral("至"));
    Button_Date = ui::button(page, "Button_Date", QStringLiteral("▼"));
    QLabel *what = ui::label(page, QStringLiteral("查询条件："));
    Edit2 = ui::lineEdit(page, "Edit2", ui::kNotSaved);
    Edit2->setPlaceholderText(QStringLiteral("可以输入电话号码、短信内容查询"));
    Edit2->setToolTip(Edit2->placeholderText());
    Button_LogQuery = ui::button(page, "Button_LogQuery", QStringLiteral("查询"));
    Button_LogExport = ui::button(page, "Button_LogExport", QStringLiteral("导出"));
    Button_LogClear = ui::button(page, "Button_LogClear", QStringLiteral("清除"));
    dxDBGrid1 = lists::listGrid(page, "dxDBGrid1", &CDS_Record,
                                {{"Date_Time", "日期", 140, lists::Foot::Caption}, {"Tel", "电话号码", 120, lists::Foot::Count},
                                 {"nr", "发送内容", 260}, {"zt", "发送状态", 120}, {"U_Name", "操作员", 80},
                                 {"bz", "短信类型", 90}});
    QVBoxLayout *v = ui::on(page, ui::column({ui::row({from, DateTimePicker1, to, DateTimePicker2, Button_Date, what, Edit2,
                                                        Button_LogQuery, Button_LogExport, Button_LogClear}),
                                               dxDBGrid1}));
    v->setStretch(1, 1);
    auto *menu = new QMenu(dxDBGrid1);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    connect(menu->addAction(QStringLiteral("导出")), &QAction::triggered, this, &TF_SMS::LogExportClick);
    connect(menu->addAction(QStringLiteral("清除")), &QAction::triggered, this, &TF_SMS::LogClearClick);
    popupOn(dxDBGrid1, menu);
    // The date menu is handed both pickers and the query button, so it can only be made once all
    // three exist.
    Button_Date->setMenu(CreateDateMenu(this, DateTimePicker1, DateTimePicker2, Button_LogQuery));
    connect(Edit2, &QLineEdit::returnPressed, this, &TF_SMS::LogQueryClick);
    connect(Button_LogQuery, &QPushButton::clicked, this, &TF_SMS::LogQueryClick);
    connect(Button_LogExport, &QPushButton::clicked, this, &TF_SMS::LogExportClick);
    connect(Button_LogClear, &QPushButton::clicked, this, &TF_SMS::LogClearClick);
}

void TF_SMS::load()
{
    DataSet row;
    // When the query fails, m_state.settings stays as it was made and the boxes show those initial
    // values.
    if (Select_SQL(smscentre::settingsQuery(), row))
        m_state.settings = smscentre::settingsFromRow(row);
    // The boxes show the row; nothing is written back (the switches react
    // to clicks only).
    AdvEdit1->setText(m_state.settings.name);
    AdvEdit2->setText(m_state.settings.password);
    ComboBox1->setCurrentIndex(m_state.settings.net);
    // The memos are filled here and not in render(). That lets render() run after any click
    // without wiping a template the user is still typing.
    for (int i = 0; i < kKinds; ++i)
        m_memos[i]->setPlainText(m_state.settings.templates[i]);
    render();
}

// Brings the widgets in line with m_state but leaves the typed texts alone: account boxes,
// templates, numbers and message are only read here, for their counters. It can be called after
// any change of state, as it writes nothing to the database.
void TF_SMS::render()
{
    screen::setText(Label18, m_state.balance);
    screen::setChecked(CheckBox5, m_state.settings.autoLogin);
    for (int i = 0; i < kKinds; ++i) {
        screen::setChecked(m_switches[i], m_state.settings.on[i]);
        screen::setText(m_counters[i], smscentre::counterText(m_memos[i]->toPlainText()));
    }
    screen::setText(Label12, smscentre::phonesCounterText(Memo_Tel->toPlainText()));
    screen::setText(Label14, smscentre::counterText(Memo_SMS->toPlainText()));
    screen::setText(Memo_Resut, m_state.result);
    // View 2 is the answer of the last sending; any other value, the starting one included, shows
    // the message page.
    Notebook1->setCurrentIndex(m_state.view == 2 ? 1 : 0);
    // The change comes back through currentChanged, which stores the same page number again, so no
    // loop arises.
    if (PageControl1->currentIndex() != m_state.page)
        PageControl1->setCurrentIndex(m_state.page);
}

void TF_SMS::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- account -------------------------------------------------------------------------

void TF_SMS::LoginClick()
{
    // The name is trimmed, but the password is taken exactly as typed, since blanks may belong to
    // it. The steps below run in a fixed order: fields, gateway, database, running program, ini
    // file, balance. Each early return leaves the later ones undone.
    const QString name = AdvEdit1->text().trimmed();
    const QString password = AdvEdit2->text();
    const QString refusal = smscentre::loginFieldsRefusal(name, password);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        (name.isEmpty() ? AdvEdit1 : AdvEdit2)->setFocus();
        return;
    }
    // currentIndex() is -1 when nothing is selected; qMax turns that into 0, the first network, so
    // both the host lookup and the saved value get a usable index.
    const int net = qMax(0, ComboBox1->currentIndex());
    const QString hosts = smsNetworkHosts(net);
    // 0 means logged in. Any other code ends the method after the message, with the cursor put in
    // the name or password box if loginFocus() names one.
    const int r = SMS_dl(name, password, hosts);
    msg::info(smscentre::loginAnswer(r));
    if (r != 0) {
        if (smscentre::loginFocus(r) == smscentre::Field::Name)
            AdvEdit1->setFocus();
        else if (smscentre::loginFocus(r) == smscentre::Field::Password)
            AdvEdit2->setFocus();
        return;
    }
    // Written only after the gateway has accepted the account, so a mistyped password never
    // replaces the stored one. If the write fails, m_state, the program's copy and the ini file
    // keep the old account.
    const Saving saving(QStringLiteral("短信账号保存"));
    if (!Exec_SQL(smscentre::accountStatement(name, password, net), saving, {{"SMS_SYS", "SMS_Name", name}}))
        return;
    smscentre::applyAccount(name, password, net);
    m_state.settings.name = name;
    m_state.settings.password = password;
    m_state.settings.net = net;
    // This PC's address list; the running program keeps its own until the
    // next start.
    IniFile(apppaths::sysSetup2Ini()).writeString(QStringLiteral("SMS"), QStringLiteral("Net"), hosts);
    // Also stands in for a render() here, because BalanceClick() ends by showing the state.
    BalanceClick();
}

void TF_SMS::BalanceClick()
{
    int points = 0;
    const int r = SMS_Cxye(points);
    QString message;
    // Yields up to two texts: one for the label and one to pop up. An empty label text leaves the
    // last known balance standing instead of blanking it.
    const QString text = smscentre::balanceText(r, points, &message);
    if (!text.isEmpty())
        m_state.balance = text;
    // Before the message, so that the label is already current while the box waits for the user.
    render();
    if (!message.isEmpty())
        msg::info(message);
}

void TF_SMS::PasswordClick()
{
    TF_SMS_Pass dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The new password goes into both the state and the box; otherwise the next click on 登录 would
    // send the old one. Cancelling the dialog changes neither.
    m_state.settings.password = dlg.outcome().password;
    AdvEdit2->setText(m_state.settings.password);
    render();
}

void TF_SMS::AutoLoginClick(bool on)
{
    const Saving saving(QStringLiteral("短信自动登录设置"));
    if (Exec_SQL(smscentre::autoLoginStatement(on), saving))
        m_state.settings.autoLogin = on;
    render(); // a failed write shows the stored value again
}

// --- switches and templates ---------------------------------------------------------------

void TF_SMS::SwitchClick(Kind k, bool on)
{
    // The second text carries the kind's number, for example "smsswitch:2" for value 2, so saves
    // of different switches are told apart. The program's copy follows only on success. render()
    // runs either way, because the click has already flipped the box and a failed write must turn
    // it back.
    const Saving saving(QStringLiteral("短信开关设置"), QStringLiteral("smsswitch:") + QString::number(int(k)));
    if (Exec_SQL(smscentre::switchStatement(k, on), saving)) {
        m_state.settings.on[int(k)] = on;
        smscentre::applySwitch(k, on);
    }
    render();
}

void TF_SMS::SaveTemplateClick(Kind k)
{
    QPlainTextEdit *m = m_memos[int(k)];
    const QString text = m->toPlainText();
    // Checked before anything is written. On a refusal the cursor goes to the single character at
    // check.position, and the text stays in the memo to be corrected.
    const SmsTextCheck check = smscentre::checkTemplate(k, text);
    if (check.result != SmsTextCheck::Ok) {
        msg::info(check.message);
        m->setFocus();
        selectIn(m, check.position, 1);
        return;
    }
    const Saving saving(QStringLiteral("短信模板保存"), QStringLiteral("smstemplate:") + QString::number(int(k)));
    if (!Exec_SQL(smscentre::templateStatement(k, text), saving, {{"SMS_SYS", smscentre::kindInfo(k).templateColumn, text.trimmed()}}))
        return;
    // The state holds the trimmed text while the memo keeps the blanks as typed, so the two can
    // differ until the window is opened again.
    m_state.settings.templates[int(k)] = text.trimmed();
    smscentre::applyTemplate(k, text);
    msg::info(QStringLiteral("保存成功！"));
}

void TF_SMS::ClearTemplateClick(Kind k)
{
    // Empties the memo and, through textChanged, its counter. The stored template stays in force
    // until 保存 is clicked, and it returns when the window is next opened.
    m_memos[int(k)]->clear(); // not saved
}

// --- members -------------------------------------------------------------------------------

void TF_SMS::QueryClick()
{
    // Member_SQL serves as the base when it is filled; only when it is empty is a base query built
    // for this search.
    const QString base = Member_SQL.isEmpty() ? BuildMember_SQL() : Member_SQL;
    Select_SQL(smscentre::membersQuery(base, Edit1->text()), CDS_Hyxx);
}

void TF_SMS::AdvancedQueryClick()
{
    // The dialog gets the page's own data set, so its exit code is of no interest here.
    TF_Hygl_Gjcx dlg(&CDS_Hyxx, this);
    lists::execDialog(&dlg);
}

// Replaces whatever the number box held with one number per line, then turns to the custom page by
// way of m_state.page. The message text is not touched, so it may be written before the members
// are chosen.
void TF_SMS::setNumbers(const QStringList &numbers)
{
    Memo_Tel->setPlainText(numbers.join(QLatin1Char('\n')));
    m_state.page = CustomPage;
    render();
}

void TF_SMS::GroupSendClick()
{
    // Before the first query the data set is not active, and a query may find nobody; in both
    // cases the typed numbers stay and the page does not change.
    if (CDS_Hyxx.active() && !CDS_Hyxx.isEmpty())
        setNumbers(smscentre::groupNumbers(CDS_Hyxx));
}

void TF_SMS::SendCurrentClick()
{
    if (CDS_Hyxx.active() && !CDS_Hyxx.isEmpty())
        setNumbers(smscentre::currentNumber(CDS_Hyxx));
}

// --- custom send ----------------------------------------------------------------------------

void TF_SMS::ImportTxtClick()
{
    TF_SMS_Txt dlg(this);
    // The imported list takes the place of the numbers in the box and is not added to them.
    // Cancelling keeps what was there.
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        Memo_Tel->setPlainText(dlg.outcome().text.trimmed());
}

void TF_SMS::ImportExcelClick()
{
    TF_SMS_Excel dlg(this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        Memo_Tel->setPlainText(dlg.outcome().text.trimmed());
}

void TF_SMS::CheckPhonesClick()
{
    const smscentre::PhoneCheck c = smscentre::checkPhones(Memo_Tel->toPlainText());
    msg::info(c.message);
    // The message is shown for every outcome, but only an invalid number has a place to mark.
    if (c.result == smscentre::PhoneCheck::Invalid) {
        Memo_Tel->setFocus();
        selectIn(Memo_Tel, c.start, c.length);
    }
}

// Explains why the content check said no. A missing login gets its own sentence; for other codes
// the error text is shown and the part it complains about is marked in the message box, if it can
// be found there.
void TF_SMS::showContentRefusal(int code, const QString &error)
{
    if (code == sms::kCheckNotLoggedIn) {
        msg::info(QStringLiteral("用户未登录，请先登录！"));
        return;
    }
    msg::showMessage(error);
    const QString part = smscentre::errorFragment(error);
    // Searched for in the untrimmed box, although the check saw trimmed text: with two leading
    // blanks, a part at position 3 of the checked text is found at 5, where it really stands. An
    // empty part must give -1, because indexOf() would report it at 0.
    const int at = part.isEmpty() ? -1 : int(Memo_SMS->toPlainText().indexOf(part));
    if (at >= 0) {
        Memo_SMS->setFocus();
        selectIn(Memo_SMS, at, int(part.size()));
    }
}

void TF_SMS::ContentCheckClick()
{
    const QString text = Memo_SMS->toPlainText().trimmed();
    if (text.isEmpty()) {
        msg::info(QStringLiteral("请输入短信内容！"));
        return;
    }
    QString error;
    const int r = SMS_CheckContent(text, error);
    if (r != 0) {
        showContentRefusal(r, error);
        return;
    }
    msg::info(QStringLiteral("检查完成，输入内容全部合法！"));
}

void TF_SMS::SendClick()
{
    // Both texts are trimmed once, and the same values are then checked, sent and logged.
    const QString numbers = Memo_Tel->toPlainText().trimmed();
    const QString text = Memo_SMS->toPlainText().trimmed();
    const QString refusal = smscentre::sendRefusal(numbers, text);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        (numbers.isEmpty() ? Memo_Tel : Memo_SMS)->setFocus();
        return;
    }
    // Asked before the lock is taken, so the send workers are not held up while the user decides.
    // A no leaves both boxes as they are.
    if (smscentre::asksBeforeSending(text) && !msg::ask(smscentre::longTextQuestion()))
        return;
    // Declared outside the block because they carry the outcome past the end of the lock.
    QString error, failed, result;
    int checked = 0;
    {
        // Checked and sent as one step, so that no send worker logs in
        // between; the messages come after the lock is let go.
        std::lock_guard<std::recursive_mutex> g(sms::gatewayLock());
        // Ends with the block too, so the normal cursor is back before any message appears.
        BusyCursor busy;
        checked = SMS_CheckContent(text, error);
        if (checked == 0)
            SMS_Send(numbers, text, failed, result);
    }
    // After a refused check nothing was sent, so there is no answer page and no log row.
    if (checked != 0) {
        showContentRefusal(checked, error);
        return;
    }
    m_state.result = smscentre::resultText(result, failed);
    m_state.view = 2;
    render();
    // The log row takes its result from m_state.result, the same text the user sees on the answer
    // page.
    Update_SMS(smscentre::sendLogRow(numbers, text, m_state.result));
}

void TF_SMS::BackClick()
{
    // Only the view changes; numbers and message are still in their boxes, so the text can be
    // edited and sent again.
    m_state.view = 1;
    render();
}

// --- log --------------------------------------------------------------------------------------

void TF_SMS::LogQueryClick()
{
    Select_SQL(smscentre::logQuery(DateTimePicker1->date(), DateTimePicker2->date(), Edit2->text()), CDS_Record);
}

void TF_SMS::LogExportClick()
{
    SaveExcel(dxDBGrid1);
}

void TF_SMS::LogClearClick()
{
    if (!msg::ask(QStringLiteral("是否要清除所有的短信记录?")))
        return;
    const Saving saving(QStringLiteral("短信记录清除"));
    // Closing the data set empties the grid without another query. If the statement fails, the
    // rows stay visible, as they still exist.
    if (Exec_SQL(smscentre::clearLogStatement(), saving))
        CDS_Record.close();
}

void registerSmsCentre()
{
    // The window is made anew at each opening and destroyed on closing, so load() reads the
    // settings afresh and unsaved drafts are gone.
    shell::registerDialog(QStringLiteral("TF_SMS"), [] {
        TF_SMS dlg;
        lists::execDialog(&dlg);
    });
}
