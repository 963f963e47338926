#include "members/lessons/LessonDialogs.h"
#include "members/lessons/LessonWidgets.h"

#include "core/lists/ListKit.h"
#include "core/logic/lessons/LessonSql.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/shared/U_Public.h"
#include "members/member/HyxxAddLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using lessons::named;

// "保存" and "退出(Esc)" under the dialog's groups.
QHBoxLayout *saveAndExit(QDialog *d, QPushButton *&save, QPushButton *&exit)
{
    save = named(new QPushButton(QStringLiteral("保存"), d), "Button1");
    exit = named(new QPushButton(QStringLiteral("退出(Esc)"), d), "Button2");
    save->setAutoDefault(false);
    exit->setAutoDefault(false);
    QObject::connect(exit, &QPushButton::clicked, d, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(exit);
    return row;
}

QGroupBox *memberGroup(QDialog *d, const QString &card, const QString &name, QLabel *&cardLabel, QLabel *&nameLabel)
{
    auto *box = new QGroupBox(QStringLiteral("会员信息"), d);
    auto *f = new QFormLayout(box);
    cardLabel = named(new QLabel(card, box), "Label_Hykh");
    nameLabel = named(new QLabel(name, box), "Label_Hymc");
    f->addRow(QStringLiteral("会员卡号："), cardLabel);
    f->addRow(QStringLiteral("会员姓名："), nameLabel);
    return box;
}

} // namespace

// ---- change of coach ---------------------------------------------------------------

TF_Hygl_Bgsj::TF_Hygl_Bgsj(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_Bgsj"));
    setWindowTitle(QStringLiteral("变更私教"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(memberGroup(this, in.hykh, in.hymc, Label_Hykh, Label_Hymc));
    auto *box = new QGroupBox(QStringLiteral("变更信息"), this);
    auto *f = new QFormLayout(box);
    Label_Ysj = named(new QLabel(in.coach, box), "Label_Ysj");
    AdvComboBox_Jsjl = named(new QComboBox(box), "AdvComboBox_Jsjl");
    RadioButton1 = named(new QRadioButton(QStringLiteral("只变更当前会员的私教"), box), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("把原私教为[") + in.coach + QStringLiteral("]的全部变更"), box),
                         "RadioButton2");
    RadioButton1->setChecked(true);
    RadioButton1->setEnabled(!in.fixedToMember);
    RadioButton2->setEnabled(!in.fixedToMember);
    f->addRow(QStringLiteral("原始私教："), Label_Ysj);
    f->addRow(QStringLiteral("新的私教："), AdvComboBox_Jsjl);
    f->addRow(RadioButton1);
    f->addRow(RadioButton2);
    lay->addWidget(box);
    lay->addLayout(saveAndExit(this, Button1, Button2));
    Load_Ygxx(AdvComboBox_Jsjl, QStringLiteral("教练"), 0);
    if (const int old = AdvComboBox_Jsjl->findText(in.coach); old >= 0)
        AdvComboBox_Jsjl->removeItem(old);
    AdvComboBox_Jsjl->setCurrentIndex(-1);
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_Bgsj::Button1Click);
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
    if (!Exec_SQL(lessons::coachChangeSql(all ? QString() : m_in.hykh, m_in.coach, coach)))
        return;
    InsertLog(lessons::coachChangeLog(m_in.coach, coach));
    m_result = {coach, all};
    accept();
}

// ---- expiry -------------------------------------------------------------------------

TF_Hygl_Ycdqrq::TF_Hygl_Ycdqrq(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_Ycdqrq"));
    setWindowTitle(QStringLiteral("延长到期日期"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(memberGroup(this, in.hykh, in.hymc, Label_Hykh, Label_Hymc));
    auto *box = new QGroupBox(QStringLiteral("到期日期"), this);
    auto *f = new QFormLayout(box);
    Label_Dqrq = named(new QLabel(in.expiry.isEmpty() ? QStringLiteral("无") : in.expiry, box), "Label_Dqrq");
    DateTimePicker1 = NewDatePicker(box, "DateTimePicker1");
    f->addRow(QStringLiteral("原有效期："), Label_Dqrq);
    f->addRow(QStringLiteral("新有效期："), DateTimePicker1);
    lay->addWidget(box);
    lay->addLayout(saveAndExit(this, Button1, Button2));
    setProperty("Tag", in.id);
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_Ycdqrq::Button1Click);
}

void TF_Hygl_Ycdqrq::Button1Click()
{
    const QString date = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!Exec_SQL(lessons::expirySql(m_in.id, date)))
        return;
    InsertLog(lessons::expiryLog(Label_Dqrq->text(), date));
    m_newExpiry = date;
    accept();
}

// ---- item editor --------------------------------------------------------------------

TF_Hygl_SjxmAdd::TF_Hygl_SjxmAdd(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_SjxmAdd"));
    setWindowTitle(QStringLiteral("添加私教项目"));
    auto *lay = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    AdvEdit_Xmmc = named(new QLineEdit(in.name, this), "AdvEdit_Xmmc");
    AdvEdit_Xmdj = named(new QLineEdit(memberjoin::money2(in.price), this), "AdvEdit_Xmdj");
    AdvEdit_Xmdj->setValidator(new QDoubleValidator(0, 1e9, 2, AdvEdit_Xmdj));
    f->addRow(QStringLiteral("项目名称："), AdvEdit_Xmmc);
    f->addRow(QStringLiteral("项目单价："), AdvEdit_Xmdj);
    lay->addLayout(f);
    lay->addLayout(saveAndExit(this, Button1, Button2));
    setProperty("Tag", in.id);
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_SjxmAdd::Button1Click);
    connect(AdvEdit_Xmdj, &QLineEdit::returnPressed, this, &TF_Hygl_SjxmAdd::Button1Click);
}

void TF_Hygl_SjxmAdd::Button1Click()
{
    const QString name = AdvEdit_Xmmc->text().trimmed();
    if (name.isEmpty()) {
        msg::info(QStringLiteral("项目名称不能为空，请重新输入！"));
        AdvEdit_Xmmc->setFocus();
        return;
    }
    const QString price = SqlNumber(AdvEdit_Xmdj->text().trimmed().toDouble(), 2);
    const QString sql = m_in.id != 0
                            ? QStringLiteral("update Sjxm set Sjxm_Mc=%1, Sjxm_Je=%2 where ID=%3").arg(QuotedStr(name), price).arg(m_in.id)
                            : QStringLiteral("insert into Sjxm (Sjxm_Mc, Sjxm_Je) values (%1, %2)").arg(QuotedStr(name), price);
    if (!Exec_SQL(sql))
        return;
    m_result = {name, price};
    accept();
}

// ---- item list ----------------------------------------------------------------------

TF_Hygl_Sjxm::TF_Hygl_Sjxm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Sjxm"));
    setWindowTitle(QStringLiteral("私教项目"));
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    DBGridEh1 = named(new DataGrid(this), "DBGridEh1");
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
    for (const auto &b : buttons) {
        auto *button = named(new QPushButton(QString::fromUtf8(b.caption), this), b.name);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.run);
        bar->addWidget(button);
    }
    bar->addStretch();
    lay->addLayout(bar);
    lay->addWidget(DBGridEh1, 1);
    connect(DBGridEh1, &DataGrid::doubleClicked, this, &TF_Hygl_Sjxm::EditClick);
    SetDBGrid(this);
    reload(0);
}

void TF_Hygl_Sjxm::reload(int goToId)
{
    if (!Select_SQL(QStringLiteral("select ID, Sjxm_Mc, Sjxm_Je from Sjxm order by ID"), CDS_Sjxm))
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
    TF_Hygl_SjxmAdd dlg({id, CDS_Sjxm.asString(QStringLiteral("Sjxm_Mc")), CDS_Sjxm.asCurrency(QStringLiteral("Sjxm_Je"))}, this);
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
    if (Exec_SQL(QStringLiteral("delete from Sjxm where ID=%1").arg(CDS_Sjxm.asInteger(QStringLiteral("ID")))))
        reload(0);
}
