#include "members/lessons/LessonDialogs.h"

#include "contract/ColumnSizes.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/lessons/LessonSql.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/shared/U_Public.h"
#include "members/logic/HyxxAddLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The member's card and name above each dialog's own group.
QGroupBox *memberGroup(QDialog *d, QLabel *card, QLabel *member)
{
    return ui::group(d, QStringLiteral("会员信息"),
                     ui::form({{QStringLiteral("会员卡号："), card}, {QStringLiteral("会员姓名："), member}}));
}

} // namespace

// ---- change of coach ---------------------------------------------------------------

TF_Hygl_Bgsj::TF_Hygl_Bgsj(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Bgsj"));
    setWindowTitle(QStringLiteral("变更私教"));
    m_state = {in.hykh, in.hymc, in.coach, !in.fixedToMember};
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Ysj = ui::label(this, QString(), "Label_Ysj");
    AdvComboBox_Jsjl = ui::comboBox(this, "AdvComboBox_Jsjl");
    RadioButton1 = ui::radioButton(this, "RadioButton1", QStringLiteral("只变更当前会员的私教"));
    RadioButton2 = ui::radioButton(this, "RadioButton2", QString());
    RadioButton1->setChecked(true);
    ui::Foot foot;
    setLayout(ui::column({
        memberGroup(this, Label_Hykh, Label_Hymc),
        ui::group(this, QStringLiteral("变更信息"),
                  ui::form({{QStringLiteral("原始私教："), Label_Ysj},
                            {QStringLiteral("新的私教："), AdvComboBox_Jsjl},
                            {QString(), RadioButton1},
                            {QString(), RadioButton2}})),
        ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot),
    }));
    Button1 = foot.ok;
    Button2 = foot.exit;
    Load_Ygxx(AdvComboBox_Jsjl, QStringLiteral("教练"), 0);
    if (const int old = AdvComboBox_Jsjl->findText(in.coach); old >= 0)
        AdvComboBox_Jsjl->removeItem(old);
    AdvComboBox_Jsjl->setCurrentIndex(-1);
    render();
}

void TF_Hygl_Bgsj::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
    screen::setText(Label_Ysj, m_state.coach);
    const QString all = QStringLiteral("把原私教为[") + m_state.coach + QStringLiteral("]的全部变更");
    if (RadioButton2->text() != all)
        RadioButton2->setText(all);
    RadioButton1->setEnabled(m_state.choiceEnabled);
    RadioButton2->setEnabled(m_state.choiceEnabled);
}

void TF_Hygl_Bgsj::Button1Click()
{
    if (AdvComboBox_Jsjl->currentIndex() < 0) {
        msg::info(QStringLiteral("请选择健身教练！"));
        AdvComboBox_Jsjl->setFocus();
        return;
    }
    const QString coach = AdvComboBox_Jsjl->currentText();
    const bool all = RadioButton2->isChecked();
    SameSave same(keptSave(QStringLiteral("lessoncoach:") + m_state.hykh, QStringLiteral("会员%1私教教练更换").arg(m_state.hykh)));
    if (!Exec_SQL(lessons::coachChangeSql(all ? QString() : m_state.hykh, m_state.coach, coach)))
        return;
    InsertLog(lessons::coachChangeLog(m_state.coach, coach));
    m_result = {coach, all};
    accept();
}

// ---- expiry -------------------------------------------------------------------------

TF_Hygl_Ycdqrq::TF_Hygl_Ycdqrq(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Ycdqrq"));
    setWindowTitle(QStringLiteral("延长到期日期"));
    m_state = {in.hykh, in.hymc, in.expiry.isEmpty() ? QStringLiteral("无") : in.expiry, in.id};
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Dqrq = ui::label(this, QString(), "Label_Dqrq");
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1");
    ui::Foot foot;
    setLayout(ui::column({
        memberGroup(this, Label_Hykh, Label_Hymc),
        ui::group(this, QStringLiteral("到期日期"),
                  ui::form({{QStringLiteral("原有效期："), Label_Dqrq}, {QStringLiteral("新有效期："), DateTimePicker1}})),
        ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot),
    }));
    Button1 = foot.ok;
    Button2 = foot.exit;
    setProperty("Tag", in.id);
    render();
}

void TF_Hygl_Ycdqrq::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
    screen::setText(Label_Dqrq, m_state.expiry);
}

void TF_Hygl_Ycdqrq::Button1Click()
{
    const QString date = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    SameSave same(keptSave(QStringLiteral("lessonexpiry:") + QString::number(m_state.id), QStringLiteral("私教到期日期更改")));
    if (!Exec_SQL(lessons::expirySql(m_state.id, date)))
        return;
    InsertLog(lessons::expiryLog(m_state.expiry, date));
    m_result = {date};
    accept();
}

// ---- item editor --------------------------------------------------------------------

TF_Hygl_SjxmAdd::TF_Hygl_SjxmAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_SjxmAdd"));
    setWindowTitle(QStringLiteral("添加私教项目"));
    m_state = {in.mode, in.mode == Mode::Edit ? in.id : 0, in.name, memberjoin::money2(in.price)};
    AdvEdit_Xmmc = ui::lineEdit(this, "AdvEdit_Xmmc", columns::size("Sjxm", "Sjxm_Mc"));
    AdvEdit_Xmdj = ui::amountBox(this, "AdvEdit_Xmdj");
    AdvEdit_Xmdj->clear();
    ui::Foot foot;
    setLayout(ui::column({
        ui::form({{QStringLiteral("项目名称："), AdvEdit_Xmmc}, {QStringLiteral("项目单价："), AdvEdit_Xmdj}}),
        ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot),
    }));
    Button1 = foot.ok;
    Button2 = foot.exit;
    setProperty("Tag", m_state.id);
    connect(AdvEdit_Xmdj, &QLineEdit::returnPressed, this, &TF_Hygl_SjxmAdd::Button1Click);
    render();
}

void TF_Hygl_SjxmAdd::render()
{
    screen::setText(AdvEdit_Xmmc, m_state.name);
    screen::setText(AdvEdit_Xmdj, m_state.price);
}

void TF_Hygl_SjxmAdd::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    const QString name = AdvEdit_Xmmc->text().trimmed();
    if (name.isEmpty()) {
        msg::info(QStringLiteral("项目名称不能为空，请重新输入！"));
        AdvEdit_Xmmc->setFocus();
        return;
    }
    if (!ui::checkNumbers({{AdvEdit_Xmdj, QStringLiteral("项目单价")}}))
        return;
    const QString price = SqlNumber(ui::amountOf(AdvEdit_Xmdj), 2);
    SameSave same(keptSave(QStringLiteral("lessonitem:") + (m_state.mode == Mode::Edit ? QString::number(m_state.id) : QString()), QStringLiteral("私教项目保存")));
    if (!Exec_SQL(lessons::itemSaveSql(m_state.mode == Mode::Edit ? m_state.id : 0, name, price), {{"Sjxm", "Sjxm_Mc", name}}))
        return;
    m_result = {name, price};
    accept();
}

// ---- item list ----------------------------------------------------------------------

TF_Hygl_Sjxm::TF_Hygl_Sjxm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Sjxm"));
    setWindowTitle(QStringLiteral("私教项目"));
    DBGridEh1 = ui::named(new DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(&CDS_Sjxm);
    DBGridEh1->addColumn(QStringLiteral("Sjxm_Mc"), QStringLiteral("项目名称"), 160);
    DBGridEh1->addColumn(QStringLiteral("Sjxm_Je"), QStringLiteral("项目单价"), 80);
    const struct {
        const char *name, *caption;
        std::function<void()> run;
    } buttons[] = {
        {"Button1", "添加", [this] { AddClick(); }},
        {"Button2", "修改", [this] { EditClick(); }},
        {"Button3", "删除", [this] { DeleteClick(); }},
        {"Button4", "打印", [this] { PrintGrid(DBGridEh1, windowTitle()); }},
        {"Button5", "导出", [this] { SaveExcel(DBGridEh1); }},
        {"Button6", "退出", [this] { reject(); }},
    };
    auto *bar = ui::row({});
    for (const auto &b : buttons) {
        QPushButton *button = ui::button(this, b.name, QString::fromUtf8(b.caption), b.run);
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    bar->addStretch();
    auto *lay = ui::column({bar});
    lay->addWidget(DBGridEh1, 1);
    setLayout(lay);
    connect(DBGridEh1, &DataGrid::doubleClicked, this, &TF_Hygl_Sjxm::EditClick);
    SetDBGrid(this);
    reload(0);
}

void TF_Hygl_Sjxm::reload(int goToId)
{
    if (!Select_SQL(lessons::itemListSql(), CDS_Sjxm))
        return;
    if (goToId > 0)
        CDS_Sjxm.locate(QStringLiteral("ID"), goToId);
    else if (goToId < 0)
        CDS_Sjxm.last();
}

void TF_Hygl_Sjxm::AddClick()
{
    TF_Hygl_SjxmAdd dlg({}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        reload(-1);
}

void TF_Hygl_Sjxm::EditClick()
{
    if (!CDS_Sjxm.active() || CDS_Sjxm.isEmpty()) {
        reject();
        return;
    }
    const int id = CDS_Sjxm.asInteger(QStringLiteral("ID"));
    TF_Hygl_SjxmAdd dlg({TF_Hygl_SjxmAdd::Mode::Edit, id, CDS_Sjxm.asString(QStringLiteral("Sjxm_Mc")), CDS_Sjxm.asCurrency(QStringLiteral("Sjxm_Je"))}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        reload(id);
}

void TF_Hygl_Sjxm::DeleteClick()
{
    if (!CDS_Sjxm.active() || CDS_Sjxm.isEmpty()) {
        reject();
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该项目信息?")))
        return;
    SameSave same(keptSave(QStringLiteral("lessonitemdelete:") + QString::number(CDS_Sjxm.asInteger(QStringLiteral("ID"))), QStringLiteral("私教项目删除")));
    if (Exec_SQL(lessons::itemDeleteSql(CDS_Sjxm.asInteger(QStringLiteral("ID")))))
        reload(0);
}
