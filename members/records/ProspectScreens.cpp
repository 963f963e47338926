#include "members/records/ProspectScreens.h"

#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/shell/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/records/RecordWidgets.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace recordwidgets;

namespace {
const QString kPageName = QStringLiteral("F_Hygl_Yxhy");
} // namespace

TF_Hygl_YxhyAdd::TF_Hygl_YxhyAdd(const Input &in, QWidget *parent) : QDialog(parent), m_id(in.id)
{
    setObjectName(QStringLiteral("F_Hygl_YxhyAdd"));
    setWindowTitle(QStringLiteral("添加意向会员"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    AdvEdit_Mc = edit(this, "AdvEdit_Mc", in.form.name);
    AdvEdit_Lxdh = edit(this, "AdvEdit_Lxdh", in.form.phone);
    AdvEdit_Lxdz = edit(this, "AdvEdit_Lxdz", in.form.address);
    AdvComboBox_Yg = new QComboBox(this);
    AdvComboBox_Yg->setObjectName(QStringLiteral("AdvComboBox_Yg"));
    Load_Ygxx(AdvComboBox_Yg, QStringLiteral("会籍顾问"), 1);
    AdvComboBox_Yg->insertItem(0, QString());
    AdvComboBox_Yg->setCurrentIndex(qMax(0, AdvComboBox_Yg->findText(in.form.consultant)));
    AdvEdit_Bz = edit(this, "AdvEdit_Bz", in.form.remark);
    f->addRow(QStringLiteral("会员姓名："), AdvEdit_Mc);
    f->addRow(QStringLiteral("联系电话："), AdvEdit_Lxdh);
    f->addRow(QStringLiteral("联系地址："), AdvEdit_Lxdz);
    f->addRow(QStringLiteral("会籍顾问："), AdvComboBox_Yg);
    f->addRow(QStringLiteral("备注信息："), AdvEdit_Bz);
    v->addLayout(f);
    saveExitRow(this, v, [this] { BitBtn1Click(); });
    connect(AdvEdit_Bz, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
}

records::ProspectForm TF_Hygl_YxhyAdd::form() const
{
    return {AdvEdit_Mc->text(), AdvEdit_Lxdh->text(), AdvEdit_Lxdz->text(), AdvComboBox_Yg->currentText(), AdvEdit_Bz->text()};
}

void TF_Hygl_YxhyAdd::BitBtn1Click()
{
    const records::ProspectForm f = form();
    QString focus;
    const QString refusal = records::checkProspect(f, &focus);
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        if (auto *w = findChild<QWidget *>(focus))
            w->setFocus();
        return;
    }
    const QString sql = m_id == 0 ? records::prospectInsert(f, U_Name, Chain_ID, Clock::now()) : records::prospectUpdate(m_id, f);
    if (Exec_SQL(sql))
        accept();
}

TF_Hygl_Yxhy::TF_Hygl_Yxhy(QWidget *parent) : TListPage(kPageName, parent)
{
    setWindowTitle(QStringLiteral("意向会员"));
    auto *v = new QVBoxLayout(this);
    toolRow(this, v, {
        {"ToolButton_Add", QStringLiteral("添加"), [this] { addClick(); }, QStringLiteral("快捷键是：F2")},
        {"ToolButton_Edit", QStringLiteral("修改"), [this] { editClick(); }, QStringLiteral("快捷键是：F3")},
        {"ToolButton_Delete", QStringLiteral("删除"), [this] { deleteClick(); }, QStringLiteral("快捷键是：F4")},
        {"ToolButton_Zz", QStringLiteral("转正"), [this] { convertClick(); }},
        {"ToolButton_Export", QStringLiteral("导出"), [this] { SaveExcel(DBGridEh1); }},
        {"ToolButton_Print", QStringLiteral("打印"), [this] { PrintGrid(DBGridEh1, windowTitle()); }, QStringLiteral("快捷键是：F6")},
        {"ToolButton_Exit", QStringLiteral("退出"), [this] { close(); }, QStringLiteral("快捷键是：Esc")}});
    const DateSearchBar search = dateSearchBar(this, v, QStringLiteral("添加日期："), QStringLiteral("会员姓名或简码："),
                                               [this] { BitBtn1Click(); });
    DateTimePicker1 = search.from;
    DateTimePicker2 = search.to;
    AdvEdit1 = search.text;
    BitBtn1 = search.query;
    DBGridEh1 = listGrid(this, &CDS_Yxhy, {
        {"Temp_Mc", "会员姓名", 80},  {"Temp_Lxdh", "联系电话", 90},  {"Temp_Lxdz", "联系地址", 150}, {"Temp_Yg", "会籍顾问", 70},
        {"Date_Time", "添加日期", 110}, {"Chain_Name", "所属分店", 80}, {"Temp_Bz", "备注", 150}});
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { editClick(); });
    QMenu *menu = AddGridMenu(DBGridEh1, [this] { return windowTitle(); });
    connect(menu->addAction(QStringLiteral("添加")), &QAction::triggered, this, [this] { addClick(); });
    connect(menu->addAction(QStringLiteral("修改")), &QAction::triggered, this, [this] { editClick(); });
    connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this, [this] { deleteClick(); });
    connect(menu->addAction(QStringLiteral("转正")), &QAction::triggered, this, [this] { convertClick(); });
    v->addWidget(DBGridEh1, 1);
    SetDBGrid(this);
    restoreLayouts();
}

void TF_Hygl_Yxhy::BitBtn1Click()
{
    Select_SQL(records::prospectListQuery(DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit1->text(), U_Name, Chain_ID),
               CDS_Yxhy);
}

void TF_Hygl_Yxhy::addClick()
{
    TF_Hygl_YxhyAdd dlg(TF_Hygl_YxhyAdd::Input{}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted) {
        BitBtn1Click();
        CDS_Yxhy.last();
    }
}

void TF_Hygl_Yxhy::editClick()
{
    if (CDS_Yxhy.isEmpty())
        return;
    const int id = CDS_Yxhy.asInteger(QStringLiteral("id"));
    TF_Hygl_YxhyAdd dlg({id,
                         {CDS_Yxhy.asString(QStringLiteral("Temp_Mc")), CDS_Yxhy.asString(QStringLiteral("Temp_Lxdh")),
                          CDS_Yxhy.asString(QStringLiteral("Temp_Lxdz")), CDS_Yxhy.asString(QStringLiteral("Temp_Yg")),
                          CDS_Yxhy.asString(QStringLiteral("Temp_Bz"))}},
                        this);
    if (lists::execDialog(&dlg) == QDialog::Accepted) {
        BitBtn1Click();
        CDS_Yxhy.locate(QStringLiteral("id"), QVariant(id));
    }
}

void TF_Hygl_Yxhy::deleteClick()
{
    if (CDS_Yxhy.isEmpty() || !msg::ask(QStringLiteral("是否要删除该会员信息?")))
        return;
    if (Exec_SQL(records::prospectDelete(CDS_Yxhy.asInteger(QStringLiteral("id")))))
        CDS_Yxhy.deleteRecord();
}

void TF_Hygl_Yxhy::convertClick()
{
    if (CDS_Yxhy.isEmpty() || !Check_Qx(qx::Hygl, 3))
        return;
    const int id = CDS_Yxhy.asInteger(QStringLiteral("id"));
    // The member dialog opens in add mode with what the prospect holds; a
    // member it saved stays even when removing the prospect fails
    // afterwards, and a cancelled dialog keeps the prospect.
    const memberjoin::MemberSeed seed{CDS_Yxhy.asString(QStringLiteral("Temp_Mc")), CDS_Yxhy.asString(QStringLiteral("Temp_Lxdh")),
                                      CDS_Yxhy.asString(QStringLiteral("Temp_Lxdz")), CDS_Yxhy.asString(QStringLiteral("Temp_Bz")),
                                      CDS_Yxhy.asString(QStringLiteral("Temp_Yg"))};
    if (!memberactions::addMember(this, nullptr, &seed))
        return;
    if (Exec_SQL(records::prospectDelete(id)) && CDS_Yxhy.locate(QStringLiteral("id"), QVariant(id)))
        CDS_Yxhy.deleteRecord();
}

void registerProspectScreens()
{
    shell::registerScreen(kPageName, [] { return new TF_Hygl_Yxhy; });
}
