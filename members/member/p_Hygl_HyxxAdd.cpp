/*
 * Runs the dialog that adds a member or edits one. Its values live in m_state: a handler calls
 * read() to take over what the controls hold, changes the state, then calls render() to write it
 * back, so a render() without a read() before it drops what was typed since. Saving takes one
 * snapshot with form(), checks it, settles the money of a new member, and sends member, locker and
 * commissions in a single server call. Photo, fingerprints, face device, message and receipts
 * follow after that call has succeeded, and their failure does not undo the save.
 */
#include "members/member/p_Hygl_HyxxAdd.h"
#include "core/net/BusyCursor.h"

#include "contract/Rules.h"
#include "contract/packets/MemberPacket.h"
#include "core/devices/IC4442.h"
#include "core/devices/U_Face.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/lists/p_Image.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/PhotoActions.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/deskshell/p_Ys_Set.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "core/state/AppState.h"
#include "members/lockers/p_Xzyg.h"
#include "core/lists/PickerKit.h"
#include "members/pickers/p_Fkts.h"
#include "core/shared/p_SelectHy.h"
#include "members/pickers/p_Sfts.h"
#include "members/logic/MoneyLogic.h"
#include "members/pickers/p_Ygtc.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using memberjoin::FocusField;
using memberjoin::MemberForm;


namespace {

// Serves both as the dialog's object name and as the ini section of its two remembered options, so
// changing it would lose the stored choices.
const QString kSection = QStringLiteral("F_Hygl_HyxxAdd");
// The form carries dates as text in this pattern. It is used for writing and for parsing back, so
// both directions have to keep the same one.
const QString kDate = QStringLiteral("yyyy-MM-dd");

// QDateEdit's own first date: what a date the form leaves empty reads back as.
const QDate kPickerStart(2000, 1, 1);

// Refills a box from text with one entry per line. Carriage returns and blank lines are dropped:
// "A\r\n\r\nB" gives the two entries A and B. A drop-down list ends up on its first entry, so a
// caller that wants the old choice back must restore it itself.
void setItems(QComboBox *c, const QString &lines)
{
    // Saved before clear(), because emptying the box and adding the first entry both change the
    // text of an editable box.
    const QString keep = c->isEditable() ? c->currentText() : QString();
    c->clear();
    for (QString line : lines.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.trimmed().isEmpty())
            c->addItem(line);
    }
    if (c->isEditable())
        c->setEditText(keep);
}

// Controls side by side in one cell of a form grid, without margins of their
// own; `stretched`, when given, takes the room the others leave.
QWidget *cellRow(QWidget *parent, std::initializer_list<ui::Item> items, QWidget *stretched = nullptr)
{
    auto *box = new QWidget(parent);
    QHBoxLayout *lay = ui::on(box, ui::row(items));
    lay->setContentsMargins(0, 0, 0, 0);
    // The stretched control must be one of the items, since Qt looks for it in this layout and
    // changes nothing when it is not there.
    if (stretched)
        lay->setStretchFactor(stretched, 1);
    return box;
}

} // namespace

// The two-column form at the top: caption and control per column, line
// by line.
struct TF_Hygl_HyxxAdd::GridRows {
    // Parent of the captions that add() makes.
    QWidget *owner;
    QGridLayout *grid;
    // Grid row being filled. Both columns use it until next() is called; without that call the
    // following pair would land in the same cells.
    int line = 0;

    // A caption and its control in column `col` (0 or 1) of the current line.
    QLabel *add(const QString &caption, QWidget *control, int col)
    {
        // The caption is returned so that the caller can keep it, as with Label_Cs and Label3,
        // which render() later hides or shows together with their controls.
        QLabel *l = ui::label(owner, caption);
        place(l, control, col);
        return l;
    }
    // An existing caption (or none) and its control.
    void place(QWidget *caption, QWidget *control, int col)
    {
        // One form column takes two grid columns: col 0 uses 0 and 1, col 1 uses 2 for the caption
        // and 3 for the control.
        if (caption)
            grid->addWidget(caption, line, col * 2);
        grid->addWidget(control, line, col * 2 + 1);
    }
    void next() { ++line; }
};

// The order is fixed. buildUi() makes the controls that FormCreate() fills, and FormCreate()
// resets m_state, so a member row or a seed applied earlier would be wiped out.
TF_Hygl_HyxxAdd::TF_Hygl_HyxxAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    buildUi();
    FormCreate();
    // Registers this dialog as the member enrolment dialog; the destructor takes the entry back.
    shell::setEnrolDialog(shell::EnrolKind::Member, this);
    if (in.mode == Mode::Edit && in.member) {
        // Xghy() is what switches the state to edit mode. Asking for Mode::Edit without a member
        // row does not reach it, and the form keeps the defaults from FormCreate().
        Xghy(*in.member);
    } else if (in.mode == Mode::Add && in.seed) {
        // The seed goes over the defaults straight into the state, so render() follows at once. A
        // read() in between would put the unseeded contents of the controls back.
        memberjoin::applySeed(m_state.form, *in.seed);
        render();
    }
}

TF_Hygl_HyxxAdd::~TF_Hygl_HyxxAdd()
{
    // A join paid and not booked stays with the number typed last, the one
    // the operator will type again.
    if (m_order.scan().pending())
        m_order.follow(AdvEdit_Hykh->text());
    m_order.release();
    // The entry is cleared just when it still points here; another dialog may have registered
    // itself in the meantime and must stay registered.
    if (shell::enrolDialog(shell::EnrolKind::Member) == this)
        shell::setEnrolDialog(shell::EnrolKind::Member, nullptr);
}

// C++ evaluates a braced list from left to right, so the parts are created in the order written,
// which Qt's default tab order follows. wireUi() comes last because it connects controls and
// installs filters on pointers that must exist by then.
void TF_Hygl_HyxxAdd::buildUi()
{
    // The parts are made in the list's order, top to bottom.
    setLayout(ui::column({buildMemberFields(), buildPages(), buildIdPanel(), buildChatPanel(), buildFoot()}));
    // None of the dialog's buttons presses on Enter: Enter moves between the boxes.
    for (QPushButton *b : {SpeedButton_ID, SpeedButton11, SpeedButton_Wx, SpeedButton1, SpeedButton2, SpeedButton7,
                           SpeedButton3, SpeedButton8, SpeedButton4, Button11, Button_Zp1, Button_Zp2, Button_Zp3,
                           Button_Zp4, Button7, Button8, Button9, Button10, SpeedButton5, SpeedButton6, SpeedButton9,
                           SpeedButton10})
        b->setAutoDefault(false);

    PopupMenu_Srzt = new QMenu(this);
    // The position in the menu is the stored calendar value: 0 for 公历, 1 for 农历. Label2Click()
    // ticks by the same position, so the entries cannot be reordered alone.
    for (int i = 0; i < 2; ++i) {
        QAction *a = PopupMenu_Srzt->addAction(i == 0 ? QStringLiteral("公历") : QStringLiteral("农历"));
        a->setCheckable(true);
        // The index is captured by value, as the loop variable is gone when the menu is used.
        connect(a, &QAction::triggered, this, [this, i] { setBirthdayCalendar(i); });
    }
    wireUi();
}

// Fills the top grid pair by pair and hands it to buildUi(), which places it in the dialog.
// Captions and controls that change places between modes are kept in members for render().
QGridLayout *TF_Hygl_HyxxAdd::buildMemberFields()
{
    GridRows rows{this, ui::grid({})};
    AdvEdit_Hykh = ui::lineEdit(this, "AdvEdit_Hykh", packets::memberFields(), "M_Hykh");
    SpeedButton_ID = ui::button(this, "SpeedButton_ID", QStringLiteral("ID"));
    rows.add(QStringLiteral("会员卡号："), cellRow(this, {AdvEdit_Hykh, SpeedButton_ID}), 0);
    AdvEdit_Hyxm = ui::lineEdit(this, "AdvEdit_Hyxm", packets::memberFields(), "M_Hymc");
    rows.add(QStringLiteral("会员姓名："), AdvEdit_Hyxm, 1);
    rows.next();
    AdvComboBox_Hylx = ui::comboBox(this, "AdvComboBox_Hylx");
    rows.add(QStringLiteral("会员类型："), AdvComboBox_Hylx, 0);
    DateTimePicker_Jrrq = ui::datePicker(this, "DateTimePicker_Jrrq", kPickerStart);
    rows.add(QStringLiteral("加入日期："), DateTimePicker_Jrrq, 1);
    rows.next();
    // -1: no limit.
    AdvEdit_Cs = ui::countBox(this, "AdvEdit_Cs", -1);
    // Starts blank; choosing a card type fills in the number.
    AdvEdit_Cs->clear();
    Label_Cs = rows.add(QStringLiteral("有效次数："), AdvEdit_Cs, 0);
    // -1: no limit.
    AdvEdit_Ts = ui::countBox(this, "AdvEdit_Ts", -1);
    AdvEdit_Ts->clear();
    Label_Ts = rows.add(QStringLiteral("有效天数："), AdvEdit_Ts, 1);
    rows.next();
    // The open and expiry dates take the places of visits and days in edit
    // mode of an opened card.
    DateTimePicker_Kkrq = ui::datePicker(this, "DateTimePicker_Kkrq", kPickerStart);
    Label3 = ui::named(rows.add(QStringLiteral("开卡日期："), DateTimePicker_Kkrq, 0), "Label3");
    DateTimePicker_Dqrq = ui::datePicker(this, "DateTimePicker_Dqrq", kPickerStart);
    // Shares its cell with the expiry picker. For an opened card render() shows one of the two:
    // the date when there is an expiry, this text when there is none.
    Label_Dqrq = ui::label(this, QStringLiteral("无到期日期"), "Label_Dqrq");
    Label4 = ui::named(rows.add(QStringLiteral("到期日期："), cellRow(this, {DateTimePicker_Dqrq, Label_Dqrq}), 1),
                       "Label4");
    rows.next();
    AdvEdit_Yj = ui::amountBox(this, "AdvEdit_Yj");
    AdvEdit_Yj->clear();
    // The operator cannot type a list price, yet form() reads it back from this box, so its text
    // feeds the difference that collectPayment() asks about.
    AdvEdit_Yj->setEnabled(false);
    rows.add(QStringLiteral("原 售 价："), AdvEdit_Yj, 0);
    AdvEdit_Ssje = ui::lineEdit(this, "AdvEdit_Ssje", ui::kNotSaved);
    ui::limitAmountBox(AdvEdit_Ssje, false);
    rows.add(QStringLiteral("实收金额："), AdvEdit_Ssje, 1);
    rows.next();
    AdvComboBox_Fkfs = ui::comboBox(this, "AdvComboBox_Fkfs");
    SpeedButton11 = ui::button(this, "SpeedButton11", QStringLiteral("…"));
    SpeedButton11->setToolTip(QStringLiteral("编辑付款方式"));
    rows.add(QStringLiteral("付款方式："), cellRow(this, {AdvComboBox_Fkfs, SpeedButton11}, AdvComboBox_Fkfs), 0);
    AdvEdit_Lxdh = ui::lineEdit(this, "AdvEdit_Lxdh", packets::memberFields(), "M_Lxdh");
    rows.add(QStringLiteral("联系电话："), AdvEdit_Lxdh, 1);
    rows.next();
    addPersonalFields(rows);
    return rows.grid;
}

// Continues on the line buildMemberFields() has reached. The rows are taken by reference so that
// both methods advance the same line counter.
void TF_Hygl_HyxxAdd::addPersonalFields(GridRows &rows)
{
    AdvEdit_Mm1 = ui::lineEdit(this, "AdvEdit_Mm1", ui::kNotSaved);
    AdvEdit_Mm1->setEchoMode(QLineEdit::Password);
    rows.add(QStringLiteral("消费密码："), AdvEdit_Mm1, 0);
    AdvEdit_Mm2 = ui::lineEdit(this, "AdvEdit_Mm2", ui::kNotSaved);
    AdvEdit_Mm2->setEchoMode(QLineEdit::Password);
    rows.add(QStringLiteral("确认密码："), AdvEdit_Mm2, 1);
    rows.next();
    // The upper bound of nine digits stays below 2147483647, the limit of a 32-bit integer.
    AdvEdit_Jf = ui::countBox(this, "AdvEdit_Jf", 0, 999999999);
    AdvEdit_Jf->clear();
    rows.add(QStringLiteral("会员积分："), AdvEdit_Jf, 0);
    AdvComboBox_Xb = ui::comboBox(this, "AdvComboBox_Xb");
    // The form stores the text of the entry, not its position. FormCreate() names 女 as the
    // default, so a changed wording has to be changed there too.
    AdvComboBox_Xb->addItems({QStringLiteral("男"), QStringLiteral("女")});
    rows.add(QStringLiteral("会员性别："), AdvComboBox_Xb, 1);
    rows.next();
    Label2 = ui::label(this, QStringLiteral("会员生日："), "Label2");
    Label2->setCursor(Qt::PointingHandCursor);
    // A plain label sends no click signal, so eventFilter() watches it and turns a mouse release
    // into Label2Click().
    Label2->installEventFilter(this);
    CheckBox_Csrq = ui::checkBox(this, "CheckBox_Csrq", QString());
    DateTimePicker_Csrq = ui::datePicker(this, "DateTimePicker_Csrq", kPickerStart);
    rows.place(Label2, cellRow(this, {CheckBox_Csrq, DateTimePicker_Csrq}, DateTimePicker_Csrq), 0);
    AdvEdit_Zjhm = ui::lineEdit(this, "AdvEdit_Zjhm", packets::memberFields(), "M_Zjhm");
    rows.add(QStringLiteral("证件号码："), AdvEdit_Zjhm, 1);
    rows.next();
    AdvEdit_Lxdz = ui::lineEdit(this, "AdvEdit_Lxdz", packets::memberFields(), "M_Lxdz");
    rows.add(QStringLiteral("联系地址："), AdvEdit_Lxdz, 0);
    CheckBox_Wx = ui::checkBox(this, "CheckBox_Wx", QStringLiteral("绑定微信号"));
    // The box carries its own text, so the caption cell beside it stays empty.
    rows.place(nullptr, CheckBox_Wx, 1);
    rows.next();
    AdvEdit_NickName = ui::lineEdit(this, "AdvEdit_NickName", packets::memberFields(), "NickName");
    rows.add(QStringLiteral("微信呢称："), AdvEdit_NickName, 0);
    AdvEdit_OpenID = ui::lineEdit(this, "AdvEdit_OpenID", packets::memberFields(), "OpenID");
    SpeedButton_Wx = ui::button(this, "SpeedButton_Wx", QStringLiteral("…"));
    SpeedButton_Wx->setToolTip(QStringLiteral("选择微信好友"));
    rows.add(QStringLiteral("OpenID："), cellRow(this, {AdvEdit_OpenID, SpeedButton_Wx}, AdvEdit_OpenID), 1);
}

// The order of the tabs matters: render() hides the fingerprint page by its index, 2. A tab
// inserted before it would be hidden in its place.
QTabWidget *TF_Hygl_HyxxAdd::buildPages()
{
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(TabSheet1 = buildOtherPage(), QStringLiteral("其它信息"));
    PageControl1->addTab(TabSheet2 = buildPhotoPage(), QStringLiteral("会员照片"));
    PageControl1->addTab(TabSheet3 = buildFingerPage(), QStringLiteral("采集指纹"));
    return PageControl1;
}

QWidget *TF_Hygl_HyxxAdd::buildOtherPage()
{
    // Made without a parent; the tab widget takes ownership when buildPages() adds the page.
    auto *page = ui::named(new QWidget, "TabSheet1");
    QGridLayout *g1 = ui::on(page, ui::grid({}));
    AdvComboBox_Jsjl = ui::comboBox(page, "AdvComboBox_Jsjl");
    AdvComboBox_Hjgw = ui::comboBox(page, "AdvComboBox_Hjgw");
    // The consultant shares its column with the narrow side buttons; a
    // name needs the room of the coach's box.
    for (QComboBox *c : {AdvComboBox_Jsjl, AdvComboBox_Hjgw})
        c->setMinimumWidth(150);
    // Editable, so free text is allowed. wireUi() relies on this, because lineEdit() is null for a
    // box that is not editable.
    AdvComboBox_Jsxq = ui::comboBox(page, "AdvComboBox_Jsxq", true);
    SpeedButton1 = ui::button(page, "SpeedButton1", QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("编辑健身需求"));
    AdvEdit_Yg = ui::lineEdit(page, "AdvEdit_Yg", ui::kNotSaved);
    // Read-only because the locker comes from a dialog that also delivers rent, deposit and dates.
    // Typed text would have none of them behind it.
    AdvEdit_Yg->setReadOnly(true);
    SpeedButton2 = ui::button(page, "SpeedButton2", QStringLiteral("选择衣柜"));
    SpeedButton7 = ui::button(page, "SpeedButton7", QStringLiteral("清除衣柜"));
    AdvEdit_Jsr = ui::lineEdit(page, "AdvEdit_Jsr", ui::kNotSaved);
    // Read-only for a similar reason: the name shown here goes with the introducer's card number,
    // which is kept in the state alone.
    AdvEdit_Jsr->setReadOnly(true);
    SpeedButton3 = ui::button(page, "SpeedButton3", QStringLiteral("选择介绍人"));
    SpeedButton8 = ui::button(page, "SpeedButton8", QStringLiteral("删除介绍人"));
    AdvComboBox_Xxly = ui::comboBox(page, "AdvComboBox_Xxly", true);
    SpeedButton4 = ui::button(page, "SpeedButton4", QStringLiteral("…"));
    SpeedButton4->setToolTip(QStringLiteral("编辑信息来源"));
    AdvEdit_Bz = ui::lineEdit(page, "AdvEdit_Bz", packets::memberFields(), "M_Bz");
    Button11 = ui::button(page, "Button11", QStringLiteral("员工提成"));
    g1->addWidget(ui::label(page, QStringLiteral("健身教练：")), 0, 0);
    g1->addWidget(AdvComboBox_Jsjl, 0, 1);
    g1->addWidget(ui::label(page, QStringLiteral("会籍顾问：")), 0, 2);
    g1->addWidget(AdvComboBox_Hjgw, 0, 3);
    g1->addWidget(ui::label(page, QStringLiteral("健身需求：")), 1, 0);
    g1->addWidget(AdvComboBox_Jsxq, 1, 1);
    g1->addWidget(SpeedButton1, 1, 2);
    g1->addWidget(ui::label(page, QStringLiteral("衣柜编号：")), 2, 0);
    g1->addWidget(AdvEdit_Yg, 2, 1);
    g1->addWidget(SpeedButton2, 2, 2);
    g1->addWidget(SpeedButton7, 2, 3);
    g1->addWidget(ui::label(page, QStringLiteral("介绍人：")), 3, 0);
    g1->addWidget(AdvEdit_Jsr, 3, 1);
    g1->addWidget(SpeedButton3, 3, 2);
    g1->addWidget(SpeedButton8, 3, 3);
    g1->addWidget(ui::label(page, QStringLiteral("信息来源：")), 4, 0);
    g1->addWidget(AdvComboBox_Xxly, 4, 1);
    g1->addWidget(SpeedButton4, 4, 2);
    g1->addWidget(ui::label(page, QStringLiteral("备注信息：")), 5, 0);
    g1->addWidget(AdvEdit_Bz, 5, 1, 1, 2);
    g1->addWidget(Button11, 5, 3);
    return page;
}

QWidget *TF_Hygl_HyxxAdd::buildPhotoPage()
{
    auto *page = ui::named(new QWidget, "TabSheet2");
    // Must be made as a TImageLabel, since wireUi() casts the pointer to that type to reach its
    // double click signal.
    Image_zp = ui::named(new TImageLabel(page), "Image_zp");
    Image_zp->setFixedSize(160, 200);
    Image_zp->setFrameShape(QFrame::Box);
    Image_zp->setAlignment(Qt::AlignCenter);
    Image_zp->setScaledContents(true);
    // With this policy Qt builds the context menu from the actions added to the image below.
    Image_zp->setContextMenuPolicy(Qt::ActionsContextMenu);
    Button_Zp1 = ui::button(page, "Button_Zp1", QStringLiteral("采集照片"));
    Button_Zp2 = ui::button(page, "Button_Zp2", QStringLiteral("从文件获取"));
    Button_Zp3 = ui::button(page, "Button_Zp3", QStringLiteral("查看照片"));
    Button_Zp4 = ui::button(page, "Button_Zp4", QStringLiteral("清除照片"));
    page->setLayout(ui::row({Image_zp, ui::column({Button_Zp1, Button_Zp2, Button_Zp3, Button_Zp4, ui::stretch()})}));
    // The menu entries call the same methods as the four buttons, so the permission test inside
    // those methods covers both ways in.
    const std::pair<QString, void (TF_Hygl_HyxxAdd::*)()> zpItems[] = {
        {QStringLiteral("采集照片"), &TF_Hygl_HyxxAdd::takePhoto},
        {QStringLiteral("从文件获取"), &TF_Hygl_HyxxAdd::photoFromFile},
        {QStringLiteral("查看照片"), &TF_Hygl_HyxxAdd::viewPhoto},
        {QStringLiteral("清除照片"), &TF_Hygl_HyxxAdd::clearPhoto}};
    for (const auto &it : zpItems) {
        // The image is the parent and deletes the action together with itself.
        auto *a = new QAction(it.first, Image_zp);
        connect(a, &QAction::triggered, this, it.second);
        Image_zp->addAction(a);
    }
    return page;
}

QWidget *TF_Hygl_HyxxAdd::buildFingerPage()
{
    auto *page = ui::named(new QWidget, "TabSheet3");
    QGridLayout *g3 = ui::on(page, ui::grid({}));
    // wireUi() casts this image to TImageLabel for its double click, so it has to be made as one.
    // The second image is a plain label and must not be cast that way.
    Image_Zw1 = ui::named(new TImageLabel(page), "Image_Zw1");
    Image_Zw2 = ui::label(page, QString(), "Image_Zw2");
    for (QLabel *l : {Image_Zw1, Image_Zw2}) {
        l->setFixedSize(120, 150);
        l->setFrameShape(QFrame::Box);
        l->setScaledContents(true);
    }
    // Both fingers start with this hint under an empty frame.
    const QString fingerHint = QStringLiteral("点击指纹登记\n开始采集指纹");
    Label_Zw1 = ui::label(page, fingerHint, "Label_Zw1");
    Label_Zw2 = ui::label(page, fingerHint, "Label_Zw2");
    Button7 = ui::button(page, "Button7", QStringLiteral("指纹登记"));
    Button8 = ui::button(page, "Button8", QStringLiteral("清除指纹"));
    Button9 = ui::button(page, "Button9", QStringLiteral("指纹登记"));
    Button10 = ui::button(page, "Button10", QStringLiteral("清除指纹"));
    g3->addWidget(Image_Zw1, 0, 0, 1, 2);
    g3->addWidget(Label_Zw1, 1, 0, 1, 2);
    g3->addWidget(Button7, 2, 0);
    g3->addWidget(Button8, 2, 1);
    g3->addWidget(Image_Zw2, 0, 2, 1, 2);
    g3->addWidget(Label_Zw2, 1, 2, 1, 2);
    g3->addWidget(Button9, 2, 2);
    g3->addWidget(Button10, 2, 3);
    return page;
}

// Hiding the panel does not take its box out of the form: form() reads Edit_ID whether the panel
// is visible or not, so a number entered once goes along with the save.
QWidget *TF_Hygl_HyxxAdd::buildIdPanel()
{
    // The ID panel and the chat-account panel, hidden until asked for.
    Panel2 = ui::groupBox(this, QString(), "Panel2");
    QGridLayout *p2 = ui::on(Panel2, ui::grid({}));
    Edit_ID = ui::lineEdit(Panel2, "Edit_ID", packets::memberFields(), "M_Idkh");
    SpeedButton5 = ui::button(Panel2, "SpeedButton5", QStringLiteral("保存"));
    SpeedButton6 = ui::button(Panel2, "SpeedButton6", QStringLiteral("取消"));
    p2->addWidget(ui::label(Panel2, QStringLiteral("输入ID卡号：")), 0, 0);
    p2->addWidget(Edit_ID, 0, 1);
    p2->addWidget(SpeedButton5, 0, 2);
    p2->addWidget(SpeedButton6, 0, 3);
    p2->addWidget(ui::label(Panel2, QStringLiteral("ID卡分为卡面号与卡内号，在“会员卡号”\n后输入卡面号，“输入ID卡号”后输入卡\n内号。")),
                  1, 0, 1, 4);
    return Panel2;
}

QWidget *TF_Hygl_HyxxAdd::buildChatPanel()
{
    Panel1 = ui::groupBox(this, QString(), "Panel1");
    QGridLayout *p1 = ui::on(Panel1, ui::grid({}));
    AdvEdit_WxSelect = ui::lineEdit(Panel1, "AdvEdit_WxSelect", ui::kNotSaved);
    SpeedButton9 = ui::button(Panel1, "SpeedButton9", QStringLiteral("查询"));
    SpeedButton10 = ui::button(Panel1, "SpeedButton10", QStringLiteral("关闭"));
    // The grid is bound to Cds_WxSelect, so loading or closing that dataset is what fills or
    // empties the list.
    DBGridEh3 = lists::listGrid(Panel1, "DBGridEh3", &Cds_WxSelect,
                                {{"NickName", "微信昵称", 140, lists::Foot::Caption}, {"Address", "地址", 200}});
    DBGridEh3->setFooterVisible(true);
    p1->addWidget(ui::label(Panel1, QStringLiteral("输入微信昵称：")), 0, 0);
    p1->addWidget(AdvEdit_WxSelect, 0, 1);
    p1->addWidget(SpeedButton9, 0, 2);
    p1->addWidget(SpeedButton10, 0, 3);
    p1->addWidget(DBGridEh3, 1, 0, 1, 4);
    return Panel1;
}

QHBoxLayout *TF_Hygl_HyxxAdd::buildFoot()
{
    // The position of an entry is the value that is stored and sent. FormCreate() accepts 0 to 2,
    // and Button1Click() treats 0 as a card without dates to announce, so entries cannot be
    // reordered alone.
    AdvComboBox_Kkms = ui::comboBox(this, "AdvComboBox_Kkms");
    AdvComboBox_Kkms->addItems({QStringLiteral("第一次登记时开卡"), QStringLiteral("以当天日期为开卡日期"),
                                QStringLiteral("以加入日期为开卡日期")});
    Label_Kkms = ui::label(this, QStringLiteral("开卡模式："), "Label_Kkms");
    CheckBox2 = ui::checkBox(this, "CheckBox2", QStringLiteral("保存后打印入所登记表"));
    // Filled by dialogFoot() with the two buttons it creates. The lambda makes the save button run
    // the same Button1Click() that Enter in the remark box calls.
    ui::Foot foot;
    QHBoxLayout *bottom = ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    // Inserted at positions 0 to 2, which puts the options to the left of what the foot already
    // holds.
    bottom->insertWidget(0, Label_Kkms);
    bottom->insertWidget(1, AdvComboBox_Kkms);
    bottom->insertWidget(2, CheckBox2);
    return bottom;
}

// Connects the controls once they exist. Connecting this late also means that the entries added
// while building do not count as a choice and write nothing to the ini file.
void TF_Hygl_HyxxAdd::wireUi()
{
    // activated() is sent for a choice by the operator, also when the same entry is picked again,
    // which reloads the type's terms. Changes made by code do not send it.
    connect(AdvComboBox_Hylx, qOverload<int>(&QComboBox::activated), this, [this] { AdvComboBox_HylxChange(); });
    // currentIndexChanged() is sent for changes made by code as well, which is why render() blocks
    // the signals of this box while setting it.
    connect(AdvComboBox_Kkms, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AdvComboBox_KkmsChange(); });
    // clicked() is not sent by setChecked(), so restoring the option in FormCreate() does not
    // write it back.
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_Hygl_HyxxAdd::CheckBox2Click);
    connect(SpeedButton_ID, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton_IDClick);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton6Click);
    connect(CheckBox_Wx, &QCheckBox::clicked, this, &TF_Hygl_HyxxAdd::CheckBox_WxClick);
    connect(SpeedButton_Wx, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton_WxClick);
    connect(SpeedButton9, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton9Click);
    connect(SpeedButton10, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton10Click);
    connect(DBGridEh3, &DataGrid::doubleClicked, this, [this] { DBGridEh3DblClick(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton3Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton8Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton7Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::SpeedButton2Click);
    // The numbers 3, 4 and 5 tell editList() which list to edit: payment methods, needs or
    // information sources.
    connect(SpeedButton11, &QPushButton::clicked, this, [this] { editList(3); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { editList(4); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { editList(5); });
    connect(Button11, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::Button11Click);
    connect(Button_Zp1, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::takePhoto);
    connect(Button_Zp2, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::photoFromFile);
    connect(Button_Zp3, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::viewPhoto);
    connect(Button_Zp4, &QPushButton::clicked, this, &TF_Hygl_HyxxAdd::clearPhoto);
    connect(static_cast<TImageLabel *>(Image_zp), &TImageLabel::doubleClicked, this, &TF_Hygl_HyxxAdd::takePhoto);
    connect(static_cast<TImageLabel *>(Image_Zw1), &TImageLabel::doubleClicked, this, [this] { enrolFinger(1); });
    connect(Button7, &QPushButton::clicked, this, [this] { enrolFinger(1); });
    connect(Button9, &QPushButton::clicked, this, [this] { enrolFinger(2); });
    connect(Button8, &QPushButton::clicked, this, [this] { clearFinger(1); });
    connect(Button10, &QPushButton::clicked, this, [this] { clearFinger(2); });

    // Enter moves on; the filter sees the keys before the controls.
    for (QWidget *w : std::initializer_list<QWidget *>{
             AdvComboBox_Hylx, AdvEdit_Cs, AdvEdit_Ts, DateTimePicker_Jrrq, DateTimePicker_Kkrq, DateTimePicker_Dqrq,
             AdvComboBox_Fkfs, AdvEdit_Jf, AdvComboBox_Xb, DateTimePicker_Csrq, AdvEdit_Lxdz, AdvComboBox_Jsjl,
             AdvComboBox_Hjgw, AdvComboBox_Jsxq, AdvComboBox_Xxly, AdvEdit_Bz, AdvEdit_WxSelect, AdvEdit_Hykh,
             AdvEdit_Hyxm, AdvEdit_Ssje, AdvEdit_Lxdh, AdvEdit_Mm1, AdvEdit_Mm2, AdvEdit_Zjhm, Edit_ID})
        w->installEventFilter(this);
    // An editable combo's keys reach its line edit first.
    for (QComboBox *c : {AdvComboBox_Jsxq, AdvComboBox_Xxly})
        c->lineEdit()->installEventFilter(this);
    // The filter goes on the inner view, because that is where eventFilter() expects the grid's
    // Enter key from.
    DBGridEh3->view()->installEventFilter(this);
}

// Loads the lists, then resets the state, then renders. render() selects entries by id or text, so
// the lists must be filled before it runs.
void TF_Hygl_HyxxAdd::FormCreate()
{
    // The option lists: card types, the studio's lists, staff of the
    // operator's branch.
    Load_Hylx(AdvComboBox_Hylx, Lx_ID);
    {
        DataSet ds;
        // Each column holds a whole list as text, one entry per line. When the query fails or
        // returns no row, the three boxes stay empty and the form starts without a payment method.
        if (Select_SQL(QStringLiteral("select Fkfs, Xxly, Jsxq from Xtcs"), ds) && !ds.isEmpty()) {
            setItems(AdvComboBox_Fkfs, ds.asString(QStringLiteral("Fkfs")));
            setItems(AdvComboBox_Xxly, ds.asString(QStringLiteral("Xxly")));
            setItems(AdvComboBox_Jsxq, ds.asString(QStringLiteral("Jsxq")));
        }
    }
    Load_Ygxx(AdvComboBox_Jsjl, QStringLiteral("教练"), 1);
    Load_Ygxx(AdvComboBox_Hjgw, QStringLiteral("会籍顾问"), 1);

    // A new member: no card type chosen, joining today, the first payment
    // method, no coach or consultant, the birthday unticked at 1980-01-01.
    m_state = State();
    // Taken after the state was reset just above; defaults and permissions written before that
    // reset would be lost.
    MemberForm &f = m_state.form;
    // Permissions: the boxes stay enabled, so their values are still sent.
    m_state.paidReadOnly = !Qx_Allowed(qx::Hygl, qx::item::Hygl_Xgss);
    m_state.termsReadOnly = !Qx_Allowed(qx::Hygl, qx::item::Hygl_Xgts);
    f.joinDate = Clock::today().toString(kDate);
    f.birthday = QDate(1980, 1, 1).toString(kDate);
    f.birthdayTicked = false;
    f.birthdayCalendar = 0;
    f.sex = QStringLiteral("女");
    // The explicit test keeps an empty list from being asked for an entry it does not have.
    f.payment = AdvComboBox_Fkfs->count() > 0 ? AdvComboBox_Fkfs->itemText(0) : QString();
    // The ID button.
    m_state.idButton = Xtcs_UseID;
    // Options.
    {
        IniFile ini(apppaths::sysSetupIni());
        const int mode = ini.readInteger(kSection, QStringLiteral("AdvComboBox_Kkms"), 0);
        // A stored value outside 0 to 2 falls back to 0: a 7 or a -1 in the ini file gives the
        // first mode instead of an empty box.
        f.openMode = mode >= 0 && mode <= 2 ? mode : 0;
        CheckBox2->setChecked(ini.readBool(kSection, QStringLiteral("CheckBox2"), false));
    }
    // Fingerprints.
    m_state.fingerPage = Xtsc_Zw;
    Image_Zwing = Image_Zw1;
    // An empty template means that no finger was enrolled here, and SaveZw() then leaves that
    // finger's stored data alone.
    Save_ATemplate1.clear();
    Save_ATemplate2.clear();
    // The application's engine is used, not one of the dialog's own, and it is not deleted here.
    // It may be null, which SaveZw() tests.
    ZKFPEngX1 = appState().run().devices.fingerprint;
    // Prepares the commission rows that Button11Click() edits and Button1Click() sends with the
    // member.
    memberjoin::resetCommissions(CDS_Ygtc);
    render();
    PageControl1->setCurrentIndex(0);
}

// Takes the controls into the state. form() starts from a copy of the present state, so values
// that no control shows survive this step.
void TF_Hygl_HyxxAdd::read()
{
    m_state.form = form();
    // Both amounts are kept as text beside the numbers in the form, so that render() puts back
    // what was typed, not a reformatted number.
    m_state.listPrice = AdvEdit_Yj->text();
    m_state.paid = AdvEdit_Ssje->text();
    m_state.chatBound = CheckBox_Wx->isChecked();
}

// Writes the complete state to the controls and decides from it what is visible, enabled or
// read-only. It takes nothing from the boxes, so a handler must have called read() before changing
// the state.
void TF_Hygl_HyxxAdd::render()
{
    const State &st = m_state;
    const MemberForm &f = st.form;
    const bool add = st.mode == Mode::Add;
    setWindowTitle(add ? QStringLiteral("添加会员") : QStringLiteral("修改会员信息"));

    screen::setText(AdvEdit_Hykh, f.card);
    // The card number identifies the member when saving, so it can be entered for a new member and
    // is locked in an edit.
    AdvEdit_Hykh->setEnabled(add);
    SpeedButton_ID->setVisible(st.idButton);
    screen::setText(Edit_ID, f.innerCard);
    Panel2->setVisible(st.idPanel);
    screen::setText(AdvEdit_Hyxm, f.name);
    {
        // Choosing a type here is no operator's choice: its handler does not run.
        const QSignalBlocker block(AdvComboBox_Hylx);
        // Lx_ID runs parallel to the entries of the box. An unknown or empty id gives -1, and with
        // that index the box shows no choice.
        const int type = Lx_ID.indexOf(f.typeId);
        if (AdvComboBox_Hylx->currentIndex() != type)
            AdvComboBox_Hylx->setCurrentIndex(type);
    }
    AdvComboBox_Hylx->setEnabled(add);

    // Visits and days, or in their places the dates of an opened card.
    for (QWidget *w : std::initializer_list<QWidget *>{Label_Cs, AdvEdit_Cs, Label_Ts, AdvEdit_Ts})
        w->setVisible(!f.openDateShown);
    screen::setText(AdvEdit_Cs, f.visits);
    AdvEdit_Cs->setEnabled(f.visitsEnabled);
    // Enabled and read-only are separate: enabled follows the card type, where 0 means unlimited,
    // while read-only follows the operator's permission.
    AdvEdit_Cs->setReadOnly(st.termsReadOnly);
    screen::setText(AdvEdit_Ts, f.days);
    AdvEdit_Ts->setEnabled(f.daysEnabled);
    AdvEdit_Ts->setReadOnly(st.termsReadOnly);
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, DateTimePicker_Kkrq, Label4})
        w->setVisible(f.openDateShown);
    screen::setDateText(DateTimePicker_Kkrq, f.openDate);
    // Three cases result. A card not opened shows neither date nor text; an opened one with an
    // expiry such as 2025-03-01 shows the picker, disabled; an opened one without expiry shows
    // Label_Dqrq instead.
    const bool expiryShown = f.openDateShown && !f.expiry.isEmpty();
    DateTimePicker_Dqrq->setVisible(expiryShown);
    DateTimePicker_Dqrq->setEnabled(!expiryShown);
    screen::setDateText(DateTimePicker_Dqrq, f.expiry);
    Label_Dqrq->setVisible(f.openDateShown && f.expiry.isEmpty());

    screen::setDateText(DateTimePicker_Jrrq, f.joinDate);
    screen::setText(AdvEdit_Yj, st.listPrice);
    screen::setText(AdvEdit_Ssje, st.paid);
    AdvEdit_Ssje->setEnabled(add);
    AdvEdit_Ssje->setReadOnly(st.paidReadOnly);
    screen::setComboText(AdvComboBox_Fkfs, f.payment);
    AdvComboBox_Fkfs->setEnabled(add);
    SpeedButton11->setVisible(add);
    screen::setText(AdvEdit_Lxdh, f.phone);
    screen::setText(AdvEdit_Mm1, f.password1);
    screen::setText(AdvEdit_Mm2, f.password2);
    screen::setText(AdvEdit_Jf, f.points);
    AdvEdit_Jf->setEnabled(add);
    screen::setComboText(AdvComboBox_Xb, f.sex);
    screen::setChecked(CheckBox_Csrq, f.birthdayTicked);
    screen::setDateText(DateTimePicker_Csrq, f.birthday);
    DateTimePicker_Csrq->setToolTip(f.birthdayCalendar == 0 ? QStringLiteral("会员生日为公历")
                                                            : QStringLiteral("会员生日为农历"));
    screen::setText(AdvEdit_Zjhm, f.idNumber);
    screen::setText(AdvEdit_Lxdz, f.address);

    screen::setChecked(CheckBox_Wx, st.chatBound);
    // Nickname, OpenID and the search button can be used just while the account box is ticked.
    for (QWidget *w : std::initializer_list<QWidget *>{AdvEdit_NickName, AdvEdit_OpenID, SpeedButton_Wx})
        w->setEnabled(st.chatBound);
    screen::setText(AdvEdit_NickName, f.nickName);
    screen::setText(AdvEdit_OpenID, f.openId);
    Panel1->setVisible(st.chatPanel);

    screen::setComboText(AdvComboBox_Jsjl, f.coach);
    screen::setComboText(AdvComboBox_Hjgw, f.consultant);
    screen::setComboText(AdvComboBox_Jsxq, f.need);
    screen::setText(AdvEdit_Yg, f.locker);
    // The locker is chosen only with a new member; an edit shows the held one.
    SpeedButton2->setVisible(add);
    SpeedButton7->setVisible(add);
    screen::setText(AdvEdit_Jsr, f.introducerName);
    screen::setComboText(AdvComboBox_Xxly, f.source);
    screen::setText(AdvEdit_Bz, f.remark);

    {
        // Rendering is no operator's choice: the option is not written back.
        const QSignalBlocker block(AdvComboBox_Kkms);
        AdvComboBox_Kkms->setCurrentIndex(f.openMode);
    }
    AdvComboBox_Kkms->setVisible(add);
    Label_Kkms->setVisible(add);
    CheckBox2->setVisible(add);
    PageControl1->setTabVisible(2, st.fingerPage);
}

// Show events arrive again whenever a hidden dialog reappears. The flag keeps the position and the
// values entered so far from being reset then.
void TF_Hygl_HyxxAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        pickers::centreOnScreen(this);
        FormShow();
    }
}

void TF_Hygl_HyxxAdd::FormShow()
{
    if (m_state.mode == Mode::Add) {
        // The proposed number replaces a card number already in the form. An empty answer leaves
        // the form untouched, and the operator types the number.
        const QString next = Auto_id(2);
        if (!next.isEmpty()) {
            // Takes over the present contents first, so that the render() below does not wipe
            // them.
            read();
            m_state.form.card = next;
            render();
        }
    } else {
        // An edit loads the picture under the trimmed card number and the tag "hy", the same pair
        // afterSave() stores it with.
        LoadImage(m_state.form.card.trimmed(), QStringLiteral("hy"), Image_zp);
    }
}

// --- card type, options, birthday ----------------------------------------------------

void TF_Hygl_HyxxAdd::AdvComboBox_HylxChange()
{
    // Brings in the new choice together with what was typed elsewhere; form() also works out
    // typeIndex here.
    read();
    const int i = m_state.form.typeIndex;
    if (i < 0 || i >= Lx_ID.size())
        return;
    // The type must have Hylx_zt=1. When the query fails or finds no row, the handler returns
    // before the state is changed.
    DataSet ds;
    if (!Select_SQL(QStringLiteral(" select Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf from Hylx where Hylx_ID=")
                        + QuotedStr(Lx_ID.at(i)) + QStringLiteral(" and Hylx_zt=1"),
                    ds)
        || ds.isEmpty())
        return;
    // The type's terms (0: unlimited, the box disabled), price and points.
    MemberForm &f = m_state.form;
    // For a type with 30 visits and 0 days the visits box shows 30 and can be edited, while the
    // days box shows 0 and is disabled.
    const int cs = ds.asInteger(QStringLiteral("Hylx_Cs"));
    const int ts = ds.asInteger(QStringLiteral("Hylx_Ts"));
    f.visitsEnabled = cs != 0;
    f.visits = QString::number(cs);
    f.daysEnabled = ts != 0;
    f.days = QString::number(ts);
    // The amount paid starts equal to the list price, so a price of 1200 fills both boxes with
    // 1200 and a difference arises once the operator changes the second.
    m_state.listPrice = m_state.paid = money::money2(ds.asCurrency(QStringLiteral("Hylx_Sj")));
    f.points = QString::number(ds.asInteger(QStringLiteral("Hylx_Hybk_jf")));
    render();
}

// Stored as soon as it is chosen, so the option is remembered even when the dialog is cancelled
// afterwards.
void TF_Hygl_HyxxAdd::AdvComboBox_KkmsChange()
{
    IniFile(apppaths::sysSetupIni()).writeInteger(kSection, QStringLiteral("AdvComboBox_Kkms"), AdvComboBox_Kkms->currentIndex());
}

void TF_Hygl_HyxxAdd::CheckBox2Click()
{
    IniFile(apppaths::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox2"), CheckBox2->isChecked());
}

void TF_Hygl_HyxxAdd::Label2Click()
{
    // A checkable action flips its own tick when clicked, so the ticks are set again from the
    // state each time before the menu opens.
    const auto acts = PopupMenu_Srzt->actions();
    for (int i = 0; i < acts.size(); ++i)
        acts[i]->setChecked(i == m_state.form.birthdayCalendar);
    // popup() returns at once; the choice arrives later through the action, in
    // setBirthdayCalendar().
    PopupMenu_Srzt->popup(Label2->mapToGlobal(QPoint(0, Label2->height())));
}

// The calendar has no control of its own. It lives in the state, and render() shows it as the date
// picker's tooltip. A value other than 1 counts as 0.
void TF_Hygl_HyxxAdd::setBirthdayCalendar(int srzt)
{
    read();
    m_state.form.birthdayCalendar = srzt == 1 ? 1 : 0;
    render();
}

// --- ID card and chat account ------------------------------------------------------------

void TF_Hygl_HyxxAdd::SpeedButton_IDClick()
{
    read();
    m_state.idPanel = true;
    render();
    // Comes after render(), which has just made the panel visible.
    Edit_ID->setFocus();
}

// Closes the panel and moves on to the name. Nothing is sent here: the inner number waits in the
// state for the main save. Enter in Edit_ID runs this method too.
void TF_Hygl_HyxxAdd::SpeedButton5Click()
{
    read();
    m_state.idPanel = false;
    render();
    AdvEdit_Hyxm->setFocus();
}

void TF_Hygl_HyxxAdd::SpeedButton6Click()
{
    read();
    m_state.idPanel = false;
    render();
}

// Ticking and unticking both empty the nickname and the OpenID, so an account that was unbound is
// not sent along. The fields are cleared after read(), which would otherwise bring the old texts
// back from the boxes.
void TF_Hygl_HyxxAdd::CheckBox_WxClick()
{
    read(); // the tick as clicked
    m_state.form.nickName.clear();
    m_state.form.openId.clear();
    render();
}

void TF_Hygl_HyxxAdd::SpeedButton_WxClick()
{
    read();
    // Opening the panel starts a new search at page 0; closing the dataset below removes the hits
    // of the previous one.
    m_state.wxSelect = 0;
    m_state.chatPanel = true;
    render();
    AdvEdit_WxSelect->clear();
    Cds_WxSelect.close();
    AdvEdit_WxSelect->setFocus();
}

void TF_Hygl_HyxxAdd::SpeedButton9Click()
{
    const QString text = AdvEdit_WxSelect->text().trimmed();
    if (text.isEmpty()) {
        msg::info(QStringLiteral("查询条件不能为空，请重新输入！"));
        AdvEdit_WxSelect->setFocus();
        return;
    }
    Packet result;
    bool ok;
    {
        // The page moves on after a successful call: the first search asks for page 0, the next
        // press for page 1. After a failed call the same page is asked for again.
        const int page = m_state.wxSelect;
        ok = CallServer([&](TServerMethods1Client &s, QString &r) { return s.Select_wxSelectUser(r, text, page, result); });
    }
    if (!ok)
        return;
    Cds_WxSelect.setIndexName(QString());
    Cds_WxSelect.loadPacket(result);
    ++m_state.wxSelect;
    // With a single hit the focus goes to the grid, where Enter picks the row through
    // eventFilter().
    if (Cds_WxSelect.recordCount() == 1)
        DBGridEh3->view()->setFocus();
}

void TF_Hygl_HyxxAdd::DBGridEh3DblClick()
{
    // Enter in the grid also ends up here, so there may be no row to take.
    if (Cds_WxSelect.isEmpty())
        return;
    read();
    // Nickname and OpenID come from the current row and are set together, though the grid shows no
    // column for the OpenID.
    m_state.form.nickName = Cds_WxSelect.asString(QStringLiteral("NickName"));
    m_state.form.openId = Cds_WxSelect.asString(QStringLiteral("OpenID"));
    m_state.chatPanel = false;
    render();
}

void TF_Hygl_HyxxAdd::SpeedButton10Click()
{
    read();
    m_state.chatPanel = false;
    render();
}

// --- introducer, locker, lists, commissions ---------------------------------------------------

void TF_Hygl_HyxxAdd::SpeedButton3Click()
{
    // The dialog leaves its choice as the current row of CM->CDS_SelectHy, so both the data module
    // and a row must be there after it is accepted.
    TF_SelectHy dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted || !CM || CM->CDS_SelectHy.isEmpty())
        return;
    read();
    m_state.form.introducerName = CM->CDS_SelectHy.asString(QStringLiteral("M_Hymc"));
    // The name is for display and this card number identifies the introducer. No control shows the
    // number, so the two are set together here and cleared together in SpeedButton8Click().
    m_state.form.introducerId = CM->CDS_SelectHy.asString(QStringLiteral("M_Hykh"));
    render();
}

void TF_Hygl_HyxxAdd::SpeedButton8Click()
{
    read();
    m_state.form.introducerName.clear();
    m_state.form.introducerId.clear();
    render();
}

void TF_Hygl_HyxxAdd::SpeedButton2Click()
{
    read();
    const memberjoin::TSelect_Yg &before = m_state.Select_Yg;
    TF_Xzyg::Input in;
    in.hideTemporary = true;
    // An empty id means that no locker was chosen yet. Otherwise the dialog opens with the earlier
    // choice, so dates, rent and remark need not be entered again.
    if (!before.Yg_ID.isEmpty()) {
        in.lockerId = before.Yg_ID;
        in.start = QDate::fromString(before.rq1, kDate);
        in.end = QDate::fromString(before.rq2, kDate);
        in.rent = before.zj;
        in.remark = before.bz;
        in.print = before.print;
    }
    TF_Xzyg dlg(in, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // A reference into the dialog, valid because dlg lives until the end of this method.
    const TF_Xzyg::Result &c = dlg.outcome();
    memberjoin::TSelect_Yg &yg = m_state.Select_Yg;
    yg.M_ID = m_state.form.card.trimmed();
    yg.Yg_ID = c.Ygxx_ID;
    yg.Yg_Mc = c.Ygxx_Mc;
    yg.rq1 = c.start.toString(kDate);
    yg.rq2 = c.end.toString(kDate);
    // zj is the rent and yj the deposit that collectPayment() adds to the amount charged.
    yg.zj = c.rent;
    yg.yj = c.Ygxx_Yj;
    yg.bz = c.remark;
    yg.print = c.print;
    // This id is what marks the locker as taken: collectPayment() and afterSave() test it before
    // using the amounts or printing the receipt.
    m_state.form.locker = c.Ygxx_ID;
    render();
}

// The id in the form decides whether a locker counts, and Select_Yg holds its amounts and fills in
// the next choice. Both are cleared so that they keep telling the same story.
void TF_Hygl_HyxxAdd::SpeedButton7Click()
{
    read();
    m_state.form.locker.clear();
    m_state.Select_Yg.clear();
    render();
}

// Edits one option list: tag 3 is the payment methods, 4 the needs, and any other value the
// information sources. The tests below share this fallback, so button, box and wording stay
// matched.
void TF_Hygl_HyxxAdd::editList(int tag)
{
    QPushButton *source = tag == 3 ? SpeedButton11 : tag == 4 ? SpeedButton1 : SpeedButton4;
    QComboBox *target = tag == 3 ? AdvComboBox_Fkfs : tag == 4 ? AdvComboBox_Jsxq : AdvComboBox_Xxly;
    // The word in the hint is split by a line break. For tag 3 the text ends in 每个付, a new line,
    // then 款写成一行。
    const QString what = tag == 3 ? QStringLiteral("付") : tag == 4 ? QStringLiteral("需") : QStringLiteral("信");
    const QString rest = tag == 3 ? QStringLiteral("款写成一行。") : tag == 4 ? QStringLiteral("求写成一行。")
                                                                          : QStringLiteral("息写成一行。");
    TF_Ys_Set::Input in;
    in.Tag = tag;
    // The button's tooltip doubles as title and heading, so a new tooltip text changes the dialog
    // as well.
    in.caption = in.heading = source->toolTip();
    in.hint = QStringLiteral("请在左边框中\r\n编辑，每个") + what + QStringLiteral("\r\n") + rest;
    TF_Ys_Set dlg(in, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // Must come before setItems(), which changes the shown entry of a drop-down list; the old
    // choice would be gone from the box by then.
    read();
    // A reference into the state, so the entry settled on below is what render() selects.
    QString &value = tag == 3 ? m_state.form.payment : tag == 4 ? m_state.form.need : m_state.form.source;
    setItems(target, dlg.outcome().text);
    // A drop-down list keeps its choice when the new list has it, else
    // takes the first entry; a free-text box keeps its text.
    if (!target->isEditable()) {
        // findText() gives -1 for a choice that is no longer listed, and qMax turns this into 0,
        // the first entry. With an empty new list 0 is not below count(), and the value becomes
        // empty.
        const int i = qMax(0, target->findText(value));
        value = i < target->count() ? target->itemText(i) : QString();
    }
    render();
}

void TF_Hygl_HyxxAdd::Button11Click()
{
    TF_Ygtc dlg(this);
    // The dialog is filled from CDS_Ygtc, and the rows are written back when it is accepted;
    // cancelling writes nothing. They reach the server with the main save.
    dlg.LoadFrom(CDS_Ygtc);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        dlg.SaveTo(CDS_Ygtc);
}

// --- photo ------------------------------------------------------------------------------------------

bool TF_Hygl_HyxxAdd::photoAllowed()
{
    // Adding a member needs no further right for the photo. In an edit Check_Qx decides; because
    // of the short circuit it is not called while adding.
    return m_state.mode == Mode::Add || Check_Qx(qx::Hygl, qx::item::Hygl_Xgzp);
}

void TF_Hygl_HyxxAdd::takePhoto()
{
    // The test is handed over as a function, so it is asked when the photo code needs it and with
    // the mode of that moment.
    photo::takePhoto(Image_zp, [this] { return photoAllowed(); });
}

void TF_Hygl_HyxxAdd::photoFromFile()
{
    photo::photoFromFile(Image_zp, [this] { return photoAllowed(); });
}

void TF_Hygl_HyxxAdd::viewPhoto()
{
    // Viewing changes nothing, so no permission test is passed.
    photo::viewPhoto(Image_zp);
}

void TF_Hygl_HyxxAdd::clearPhoto()
{
    photo::clearPhoto(Image_zp, [this] { return photoAllowed(); });
}

// --- fingerprints ---------------------------------------------------------------------------------

bool TF_Hygl_HyxxAdd::SaveZw(const QString &card)
{
    // Turns false with the first failure, but the loop goes on, so trouble with one finger does
    // not keep the other from being saved.
    bool ok = true;
    for (int finger = 1; finger <= 2; ++finger) {
        const QByteArray &tpl = finger == 1 ? Save_ATemplate1 : Save_ATemplate2;
        // No template was taken for this finger, which is not a failure. What is already stored
        // for it stays.
        if (tpl.isEmpty())
            continue;
        if (!ZKFPEngX1) {
            ok = false;
            continue;
        }
        // Finger 2 of card 1001 gets the file name 1001_2 with the ending .tpl. A file that cannot
        // be written makes the result false, yet the update of the member's row below is still
        // tried.
        const QString file = apppaths::fileIn(QStringLiteral("FingerPrint"), card + QStringLiteral("_") + QString::number(finger),
                                              QStringLiteral(".tpl"));
        if (file.isEmpty() || !ZKFPEngX1->SaveTemplate(file, tpl))
            ok = false;
        const QString column = finger == 1 ? QStringLiteral("FingerPrint1") : QStringLiteral("FingerPrint2");
        // The key contains card and finger, as in fingerprint:1001:2, so the updates of the two
        // fingers are told apart.
        const Saving saving(QStringLiteral("会员%1指纹保存").arg(card), QStringLiteral("fingerprint:%1:%2").arg(card).arg(finger));
        if (!Exec_SQL(QStringLiteral("update Member set ") + column + QStringLiteral("=")
                      + QuotedStr(ZKFPEngX1->EncodeTemplate1(tpl)) + QStringLiteral(" where M_Hykh=") + QuotedStr(card), saving))
            ok = false;
    }
    return ok;
}

// --- edit mode ------------------------------------------------------------------------------------

void TF_Hygl_HyxxAdd::Xghy(const DataSet &row)
{
    // Starts from the complete form with the defaults, over which applyMemberRow() then writes the
    // member's data.
    read();
    m_state.mode = Mode::Edit;
    MemberForm &f = m_state.form;
    memberjoin::applyMemberRow(f, row);
    // What the member holds stays choosable although the lists offer only
    // what is in use today: a card type out of sale, a payment method
    // taken off the list, a coach or consultant who left or works at
    // another branch. An edit then keeps them.
    if (!f.typeId.isEmpty() && !Lx_ID.contains(f.typeId)) {
        // Entry and id are appended together. If only one of them were added, later positions in
        // the box would point to the wrong id.
        AdvComboBox_Hylx->addItem(f.typeName);
        Lx_ID << f.typeId;
    }
    // These lists are matched by text, and an empty value adds no entry. The boxes for need and
    // source are left out because they are editable and can show a text that is not listed.
    for (const auto &[box, value] : {std::pair{AdvComboBox_Fkfs, f.payment}, std::pair{AdvComboBox_Jsjl, f.coach},
                                     std::pair{AdvComboBox_Hjgw, f.consultant}})
        if (!value.isEmpty() && box->findText(value) < 0)
            box->addItem(value);
    m_state.paid = money::money2(f.paid);
    if (memberjoin::rowHasChatAccount(row))
        m_state.chatBound = true;
    // The list price of the member's type.
    DataSet price;
    // Unlike the query in AdvComboBox_HylxChange(), this one does not ask for Hylx_zt=1, so a type
    // that is no longer offered still gives its price.
    if (Select_SQL(QStringLiteral("select Hylx_Sj from Hylx where Hylx_ID=") + QuotedStr(f.typeId), price)
        && !price.isEmpty())
        m_state.listPrice = money::money2(price.asCurrency(QStringLiteral("Hylx_Sj")));
    render();
}

// --- saving ----------------------------------------------------------------------------------------

MemberForm TF_Hygl_HyxxAdd::form() const
{
    // What only the state holds: the stored password, the introducer's
    // card number, the birthday calendar, which terms are limited, an
    // opened card's dates.
    MemberForm f = m_state.form;
    // Derived from the mode each time, so a copy of the form carries the mode it was taken in.
    f.addMode = m_state.mode == Mode::Add;
    f.card = AdvEdit_Hykh->text();
    f.name = AdvEdit_Hyxm->text();
    // An index without an id behind it counts as no choice: with five ids, -1 or 5 gives typeIndex
    // -1 and an empty typeId.
    f.typeIndex = AdvComboBox_Hylx->currentIndex();
    if (f.typeIndex >= 0 && f.typeIndex < Lx_ID.size())
        f.typeId = Lx_ID.at(f.typeIndex);
    else
        f.typeIndex = -1, f.typeId.clear();
    f.typeName = AdvComboBox_Hylx->currentText();
    f.visits = AdvEdit_Cs->text();
    f.days = AdvEdit_Ts->text();
    f.joinDate = DateTimePicker_Jrrq->date().toString(kDate);
    f.paymentIndex = AdvComboBox_Fkfs->currentIndex();
    f.payment = AdvComboBox_Fkfs->currentText();
    f.phone = AdvEdit_Lxdh->text();
    f.password1 = AdvEdit_Mm1->text();
    f.password2 = AdvEdit_Mm2->text();
    f.points = AdvEdit_Jf->text();
    f.idNumber = AdvEdit_Zjhm->text();
    f.sex = AdvComboBox_Xb->currentText();
    f.address = AdvEdit_Lxdz->text();
    f.coach = AdvComboBox_Jsjl->currentText();
    f.consultant = AdvComboBox_Hjgw->currentText();
    f.need = AdvComboBox_Jsxq->currentText();
    f.locker = AdvEdit_Yg->text();
    f.introducerName = AdvEdit_Jsr->text();
    f.source = AdvComboBox_Xxly->currentText();
    f.remark = AdvEdit_Bz->text();
    f.innerCard = Edit_ID->text();
    // A box without a choice reports -1, which is sent as mode 0.
    f.openMode = qMax(0, AdvComboBox_Kkms->currentIndex());
    f.birthdayTicked = CheckBox_Csrq->isChecked();
    // Filled in whether ticked or not, so the date means something only together with
    // birthdayTicked.
    f.birthday = DateTimePicker_Csrq->date().toString(kDate);
    // The open date is sent only where it is shown: edit mode of an opened card.
    f.openDateShown = m_state.form.openDateShown && !f.addMode;
    // An empty date reads back as 2000-01-01, so openDateShown has to be tested before this value
    // is used. The expiry is not read from its picker at all and stays as the state has it.
    f.openDate = DateTimePicker_Kkrq->date().toString(kDate);
    f.listPrice = ui::amountOf(AdvEdit_Yj);
    f.paid = ui::amountOf(AdvEdit_Ssje);
    f.openId = AdvEdit_OpenID->text();
    f.nickName = AdvEdit_NickName->text();
    return f;
}

// Puts the cursor where checkMemberForm() found the problem. FocusField::None leaves the pointer
// null, and the focus stays where it is.
void TF_Hygl_HyxxAdd::focusField(FocusField f)
{
    QWidget *w = nullptr;
    switch (f) {
    case FocusField::Card: w = AdvEdit_Hykh; break;
    case FocusField::Name: w = AdvEdit_Hyxm; break;
    case FocusField::CardType: w = AdvComboBox_Hylx; break;
    case FocusField::Payment: w = AdvComboBox_Fkfs; break;
    case FocusField::Password: w = AdvEdit_Mm1; break;
    case FocusField::Introducer: w = AdvEdit_Jsr; break;
    case FocusField::None: break;
    }
    if (!w)
        return;
    // A box on the first tab may lie behind another page; the page is brought to the front first
    // so that the operator sees the focus.
    if (w->window() == this && TabSheet1->isAncestorOf(w))
        PageControl1->setCurrentWidget(TabSheet1);
    w->setFocus();
}

// Steps 7 to 9 of the save (add mode): the difference, the confirmation
// and the scan payment. False ends the save.
bool TF_Hygl_HyxxAdd::collectPayment(const MemberForm &f, double &discount, double &debt)
{
    // Both results are set before anything can return, so the caller gets 0 for whatever is not
    // decided here.
    discount = 0;
    debt = 0;
    const memberjoin::TSelect_Yg &Select_Yg = m_state.Select_Yg;
    // Without a locker in the form, rent and deposit count as 0, whatever amounts Select_Yg holds.
    const double rent = f.locker.trimmed().isEmpty() ? 0 : Select_Yg.zj;
    const double deposit = f.locker.trimmed().isEmpty() ? 0 : Select_Yg.yj;
    // The total charged is bounded before any question about the amounts.
    if (!ui::checkTotal(AdvEdit_Ssje, QStringLiteral("实收合计"),
                        Money::fromDouble(f.paid) + Money::fromDouble(rent) + Money::fromDouble(deposit)))
        return false;
    const memberjoin::PaymentPlan plan = memberjoin::paymentPlan(f);
    if (plan.askDifference) {
        TF_Fkts dlg({f.listPrice, f.paid}, this);
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return false;
        // The whole difference goes to one side. With a list price of 1200 and 1000 paid, a
        // difference of 200 becomes either a discount of 200 with debt 0, or a debt of 200 with
        // discount 0.
        const TF_Fkts::Result r = dlg.outcome();
        (r.discount ? discount : debt) = r.difference;
    }
    // Cancelling this confirmation ends the save before a scan payment has been started.
    if (plan.confirmCharge(discount, debt, rent, deposit)) {
        TF_Sfts dlg({f.paid, rent, deposit, debt, discount}, this);
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return false;
    }
    // A payment already collected for an earlier attempt is booked, never
    // charged twice.
    m_order.follow(f.card);
    // Comes last, so that no question the operator could still cancel follows a collected payment.
    // What it returns decides whether the save goes on.
    return m_order.scan().collect(f.payment, plan.scanAmount(rent, deposit));
}

// Steps that can stop the save without any effect come first: number boxes, form check, data
// module. Then follow payment, server call and the follow-up work. The remark box calls this on
// Enter too.
void TF_Hygl_HyxxAdd::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    // One snapshot serves the checks, the payment, the packets and the receipts, so they agree
    // with each other although dialogs open in between.
    const MemberForm f = form();
    const memberjoin::CheckResult check = memberjoin::checkMemberForm(f);
    if (!check.ok()) {
        msg::info(check.message);
        focusField(check.focus);
        return;
    }
    // Tested before collectPayment(), so that no money is taken when the datasets for the packets
    // are not available.
    if (!CM) {
        msg::info(QStringLiteral("本地提示：") + QLatin1Char('\r') + QStringLiteral("数据模块未创建！"));
        return;
    }
    double discount = 0, debt = 0;
    // An edit skips the payment, and discount and debt stay 0.
    if (f.addMode && !collectPayment(f, discount, debt))
        return;

    // Open and expiry date as the server returns them from Update_Member; messages and receipts
    // use these, not the dates in the form.
    QString kkrq, dqrq;
    bool ok = false;
    {
        // The block ends the busy cursor before a message box can open.
        BusyCursor busy;
        DataSet &hyxx = CM->CDS_Hyxx;
        DataSet &ygcz = CM->CDS_Ygcz;
        // Typed values into the packets' typed fields: nothing here can fail.
        memberjoin::fillMemberPacket(hyxx, f, discount, f.addMode ? m_order.scan().orderNo() : QString(), U_Name, Chain_ID);
        memberjoin::fillLockerPacket(ygcz, f, m_state.Select_Yg, U_Name, Chain_ID);
        // The three packets go out in one call, so there is a single result to test for member,
        // locker and commissions.
        const Packet member = hyxx.toPacket();
        const Packet locker = ygcz.toPacket();
        const Packet commissions = CDS_Ygtc.toPacket();
        // A join has no member yet: the one join of the dialog is the save, so
        // that a repeat with the form edited (another number typed) is
        // refused as changed rather than booked as a second member.
        const Saving saving((f.addMode ? QStringLiteral("会员%1入会") : QStringLiteral("会员%1资料修改")).arg(f.card.trimmed()), f.addMode ? QStringLiteral("join") : QString(QStringLiteral("memberedit:") + f.card.trimmed()));
        ok = CallServer([&](TServerMethods1Client &s, QString &r) {
            return s.Update_Member(r, member, locker, commissions, kkrq, dqrq);
        });
    }
    if (!ok)
        return; // the call path has said why; everything stays as typed
    // Marked as booked after the call has succeeded. After a failure this line is not reached, and
    // the next attempt can book the payment already collected.
    m_order.booked();
    m_savedCard = f.card.trimmed();

    // The member is stored by now, so failures from here on are listed for the operator and the
    // dialog still closes as accepted.
    const QStringList failed = afterSave(f, discount, kkrq, dqrq);
    if (!failed.isEmpty())
        msg::info(QStringLiteral("会员信息已保存，但以下操作未完成：") + QLatin1Char('\r') + failed.join(QLatin1Char('\r')));
    // With mode 0 the card is opened at the first sign-in, so there are no dates to announce yet.
    if (f.addMode && f.openMode != 0)
        msg::info(memberjoin::savedMessage(kkrq, dqrq));
    accept();
}

// Does the work that depends on a stored member and returns the names of the steps that failed. A
// failing step does not stop the next; an empty list means that none was reported.
QStringList TF_Hygl_HyxxAdd::afterSave(const MemberForm &f, double discount, const QString &kkrq, const QString &dqrq)
{
    QStringList failed;
    const QString card = f.card.trimmed();
    {
        BusyCursor busy;
        QString photoWhy;
        // The reason is added to the entry when SaveImage() gives one; otherwise the entry names
        // the step alone.
        if (!SaveImage(card, QStringLiteral("hy"), Image_zp, &photoWhy))
            failed << (photoWhy.isEmpty() ? QStringLiteral("保存会员照片") : QStringLiteral("保存会员照片：") + photoWhy);
        if (!SaveZw(card))
            failed << QStringLiteral("保存会员指纹");
        // A terminal that cannot be reached is listed; the member stays saved.
        QString faceWhy;
        // The last number tells the two cases apart: 0 for a new member, 1 for a changed one.
        if (!UpdateFace(card, f.innerCard.trimmed(), f.name.trimmed(), f.addMode ? 0 : 1, &faceWhy))
            failed << QStringLiteral("更新人脸设备：") + faceWhy;
    }
    // Message, receipts and registration form belong to joining, so an edit is finished here.
    if (!f.addMode)
        return failed;
    // Taken once, so that fee receipt and locker receipt carry the same time.
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The send dialog reports its own outcome.
    if (hjjf_SMS)
        SMS_Send_ts(memberjoin::feeMessage(f, dqrq, hjjf_nr));
    // A receipt that fails says why itself.
    PrintHjjf(memberjoin::feeReceipt(f, discount, kkrq, dqrq, now, U_Name), false);
    // Needs both the print choice made in the locker dialog and a locker still in the form.
    if (m_state.Select_Yg.print && !f.locker.trimmed().isEmpty())
        PrintYgcz(memberjoin::lockerReceipt(f, m_state.Select_Yg, now, U_Name), false);
    if (CheckBox2->isChecked()) // offered in add mode only
        PrintRsdj(card, true);
    return failed;
}

// --- keys -------------------------------------------------------------------------------------------

void TF_Hygl_HyxxAdd::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Reading a card fills in the card number, which is locked in an edit, so F12 works in add
    // mode alone.
    if (event->key() == Qt::Key_F12 && m_state.mode == Mode::Add) {
        Read_IC(this, AdvEdit_Hykh);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sees the events of the watched controls before they do, and returning true keeps an event from
// them. Clicks on the birthday caption are handled first, then F12, then Enter; other events go on
// unchanged.
bool TF_Hygl_HyxxAdd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        Label2Click();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    // Tested here as well as in keyPressEvent(), so that F12 works even if the focused control
    // would use the key itself.
    if (ke->key() == Qt::Key_F12 && m_state.mode == Mode::Add) {
        Read_IC(this, AdvEdit_Hykh);
        return true;
    }
    // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // In an editable box the key arrives at its inner line edit. Mapping it back to the box lets
    // the tests below name the boxes alone.
    if (watched == AdvComboBox_Jsxq->lineEdit())
        watched = AdvComboBox_Jsxq;
    else if (watched == AdvComboBox_Xxly->lineEdit())
        watched = AdvComboBox_Xxly;
    // Returns true even without a target, so Enter is used up here and does not reach the control.
    auto go = [](QWidget *w) {
        if (w)
            w->setFocus();
        return true;
    };
    // Skips boxes that are disabled, such as an unlimited term, or hidden, such as visits and days
    // of an opened card. When none is left the result is null and the focus stays.
    auto firstEnabled = [](std::initializer_list<QWidget *> ws) -> QWidget * {
        for (QWidget *w : ws)
            if (w->isEnabled() && w->isVisible())
                return w;
        return nullptr;
    };
    // For a type with unlimited visits and 30 days the visits box is disabled, so Enter goes on to
    // the days. In an edit the paid amount is disabled too, and the phone box is the last resort.
    if (watched == AdvComboBox_Hylx)
        return go(firstEnabled({AdvEdit_Cs, AdvEdit_Ts, AdvEdit_Ssje, AdvEdit_Lxdh}));
    if (watched == AdvEdit_Cs)
        return go(firstEnabled({AdvEdit_Ts, AdvEdit_Ssje, AdvEdit_Lxdh}));
    if (watched == AdvEdit_Ts)
        return go(firstEnabled({AdvEdit_Ssje, AdvEdit_Lxdh}));
    // The dates lead to the paid amount, or to the phone box in an edit, where that amount is
    // disabled.
    if (watched == DateTimePicker_Jrrq || watched == DateTimePicker_Kkrq || watched == DateTimePicker_Dqrq)
        return go(firstEnabled({AdvEdit_Ssje, AdvEdit_Lxdh}));
    if (watched == AdvComboBox_Fkfs)
        return go(AdvEdit_Lxdh);
    if (watched == AdvEdit_Jf)
        return go(AdvComboBox_Xb);
    if (watched == AdvComboBox_Xb)
        return go(DateTimePicker_Csrq);
    if (watched == DateTimePicker_Csrq)
        return go(AdvEdit_Zjhm);
    if (watched == AdvEdit_Lxdz) {
        // The coach's box is on the first tab. While another tab is in front, Enter is used up and
        // the focus stays in the address.
        if (PageControl1->currentWidget() == TabSheet1)
            return go(AdvComboBox_Jsjl);
        return true;
    }
    if (watched == AdvComboBox_Jsjl)
        return go(AdvComboBox_Hjgw);
    if (watched == AdvComboBox_Hjgw)
        return go(AdvComboBox_Jsxq);
    if (watched == AdvComboBox_Jsxq)
        return go(AdvEdit_Yg);
    if (watched == AdvComboBox_Xxly)
        return go(AdvEdit_Bz);
    // The remark is the last box of the chain, so Enter there starts the save.
    if (watched == AdvEdit_Bz) {
        Button1Click();
        return true;
    }
    // In the search box Enter presses the query button; pressing it again asks for the next page.
    if (watched == AdvEdit_WxSelect) {
        SpeedButton9Click();
        return true;
    }
    if (watched == DBGridEh3->view()) {
        DBGridEh3DblClick();
        return true;
    }
    if (watched == Edit_ID) {
        SpeedButton5Click();
        return true;
    }
    // Other boxes: Enter moves to the next control rather than saving.
    if (auto *w = qobject_cast<QWidget *>(watched)) {
        w->nextInFocusChain()->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
