#include "members/records/RecordDialogs.h"

#include "contract/packets/CommissionPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/p_Image.h"
#include "core/logic/PublicText.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/shell/Setup.h"
#include "core/state/AppState.h"
#include "members/records/RecordWidgets.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace recordwidgets;

namespace {

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items = {}, bool editable = false)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}
QString idAt(const QStringList &ids, const QComboBox *c)
{
    return c->currentIndex() >= 0 ? ids.value(c->currentIndex()) : QString();
}

} // namespace

// ---- advanced search ---------------------------------------------------------------------------

TF_Hygl_Gjcx::TF_Hygl_Gjcx(DataSet *target, QWidget *parent) : QDialog(parent), CDS_Gjcx(target)
{
    setObjectName(QStringLiteral("F_Hygl_Gjcx"));
    setWindowTitle(QStringLiteral("高级查询"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    const QStringList ops{QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")};
    int row = 0;
    // One criterion: its check box (named after its first control) and
    // controls, enabled only while ticked.
    const auto add = [&](const QString &caption, const QList<QWidget *> &controls) {
        auto *box = new QCheckBox(caption, this);
        box->setObjectName(QStringLiteral("CheckBox_") + controls.first()->objectName());
        g->addWidget(box, row / 2, (row % 2) * 4);
        int col = (row % 2) * 4 + 1;
        for (QWidget *w : controls) {
            w->setEnabled(false);
            connect(box, &QCheckBox::toggled, w, &QWidget::setEnabled);
            g->addWidget(w, row / 2, col++);
            m_inputs.insert(w->objectName(), w);
        }
        m_checks.insert(controls.first()->objectName(), box);
        ++row;
    };
    auto *hylx = combo(this, "AdvComboBox_Hylx");
    Load_Hylx(hylx, Lx_ID);
    hylx->setCurrentIndex(-1);
    auto *jsjl = combo(this, "AdvComboBox_Jsjl");
    Load_Ygxx(jsjl, QStringLiteral("教练"), 1);
    jsjl->setCurrentIndex(-1);
    auto *hjgw = combo(this, "AdvComboBox_Hjgw");
    Load_Ygxx(hjgw, QStringLiteral("会籍顾问"), 1);
    hjgw->setCurrentIndex(-1);
    auto *fd = combo(this, "AdvComboBox_Fd");
    Load_Chain(fd, Fd_ID);
    fd->setCurrentIndex(-1);
    QStringList needs, sources;
    DataSet lists;
    if (Select_SQL(QStringLiteral("select Xxly, Jsxq from Xtcs"), lists) && !lists.isEmpty()) {
        sources = TextLines(lists.asString(QStringLiteral("Xxly")));
        needs = TextLines(lists.asString(QStringLiteral("Jsxq")));
    }
    add(QStringLiteral("会员卡号"), {edit(this, "AdvEdit_Hykh")});
    add(QStringLiteral("会员姓名"), {edit(this, "AdvEdit_Hymx")});
    add(QStringLiteral("会员类型"), {hylx});
    add(QStringLiteral("联系电话"), {edit(this, "AdvEdit_Lxdh")});
    add(QStringLiteral("加入时间"), {datePicker(this, "DateTimePicker_Jrrq1"), datePicker(this, "DateTimePicker_Jrrq2")});
    add(QStringLiteral("开卡日期"), {datePicker(this, "DateTimePicker_Kkrq1"), datePicker(this, "DateTimePicker_Kkrq2")});
    add(QStringLiteral("到期日期"), {datePicker(this, "DateTimePicker_Dqrq1"), datePicker(this, "DateTimePicker_Dqrq2")});
    add(QStringLiteral("健身次数"), {combo(this, "AdvComboBox_Jscs", ops), edit(this, "AdvEdit_Jscs", QStringLiteral("0"))});
    add(QStringLiteral("消费金额"), {combo(this, "AdvComboBox_Xfje", ops), edit(this, "AdvEdit_Xfje", QStringLiteral("0"))});
    add(QStringLiteral("会员积分"), {combo(this, "AdvComboBox_Jf", ops), edit(this, "AdvEdit_Jf", QStringLiteral("0"))});
    add(QStringLiteral("会员状态"),
        {combo(this, "AdvComboBox_Hyzt", {QStringLiteral("可用"), QStringLiteral("到期"), QStringLiteral("禁用")})});
    add(QStringLiteral("会员性别"), {combo(this, "AdvComboBox_Xb", {QStringLiteral("女"), QStringLiteral("男")})});
    add(QStringLiteral("健身教练"), {jsjl});
    add(QStringLiteral("衣柜编号"), {edit(this, "AdvEdit_Ygbh")});
    add(QStringLiteral("会籍顾问"), {hjgw});
    add(QStringLiteral("健身需求"), {combo(this, "AdvComboBox_Jsxq", needs, true)});
    add(QStringLiteral("信息来源"), {combo(this, "AdvComboBox_Xxly", sources, true)});
    add(QStringLiteral("剩余次数"), {combo(this, "AdvComboBox_Cs", ops), edit(this, "AdvEdit_Cs", QStringLiteral("0"))});
    add(QStringLiteral("卡内余额"), {combo(this, "AdvComboBox_Knje", ops), edit(this, "AdvEdit_Knje", QStringLiteral("0"))});
    add(QStringLiteral("介绍人"), {edit(this, "AdvEdit_Jsr")});
    add(QStringLiteral("所属分店"), {fd});
    add(QStringLiteral("备注信息"), {edit(this, "AdvEdit_Bz")});
    auto *noLessons = new QCheckBox(QStringLiteral("查找未购买私教会员"), this);
    noLessons->setObjectName(QStringLiteral("CheckBox_Sjgl"));
    m_checks.insert(QStringLiteral("Sjgl"), noLessons);
    v->addWidget(noLessons);
    auto *buttons = new QHBoxLayout;
    auto *ok = button(this, "Button1", QStringLiteral("确定"));
    auto *exit = button(this, "Button2", QStringLiteral("退出(Esc)"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

records::SearchForm TF_Hygl_Gjcx::form() const
{
    const auto on = [this](const char *name) { return m_checks.value(QString::fromLatin1(name))->isChecked(); };
    const auto text = [this](const char *name) {
        QWidget *w = m_inputs.value(QString::fromLatin1(name));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        return static_cast<QComboBox *>(w)->currentText();
    };
    const auto day = [this](const char *name) { return static_cast<QDateEdit *>(m_inputs.value(QString::fromLatin1(name)))->date(); };
    const auto term = [&](const char *name) { return records::TextTerm{on(name), text(name)}; };
    const auto cmp = [&](const char *check, const char *opBox, const char *number) {
        return records::CompareTerm{on(check), text(opBox), text(number).trimmed().toInt()};
    };
    const auto idTerm = [&](const char *name, const QStringList &ids) {
        return records::TextTerm{on(name), idAt(ids, static_cast<QComboBox *>(m_inputs.value(QString::fromLatin1(name))))};
    };
    records::SearchForm f;
    f.card = term("AdvEdit_Hykh");
    f.name = term("AdvEdit_Hymx");
    f.type = idTerm("AdvComboBox_Hylx", Lx_ID);
    f.phone = term("AdvEdit_Lxdh");
    f.joined = {on("DateTimePicker_Jrrq1"), day("DateTimePicker_Jrrq1"), day("DateTimePicker_Jrrq2")};
    f.opened = {on("DateTimePicker_Kkrq1"), day("DateTimePicker_Kkrq1"), day("DateTimePicker_Kkrq2")};
    f.expires = {on("DateTimePicker_Dqrq1"), day("DateTimePicker_Dqrq1"), day("DateTimePicker_Dqrq2")};
    f.visitsMade = cmp("AdvComboBox_Jscs", "AdvComboBox_Jscs", "AdvEdit_Jscs");
    f.spent = cmp("AdvComboBox_Xfje", "AdvComboBox_Xfje", "AdvEdit_Xfje");
    f.points = cmp("AdvComboBox_Jf", "AdvComboBox_Jf", "AdvEdit_Jf");
    f.statusOn = on("AdvComboBox_Hyzt");
    f.status = static_cast<QComboBox *>(m_inputs.value(QStringLiteral("AdvComboBox_Hyzt")))->currentIndex();
    f.sex = term("AdvComboBox_Xb");
    f.coach = term("AdvComboBox_Jsjl");
    f.locker = term("AdvEdit_Ygbh");
    f.consultant = term("AdvComboBox_Hjgw");
    f.need = term("AdvComboBox_Jsxq");
    f.source = term("AdvComboBox_Xxly");
    f.visitsLeft = cmp("AdvComboBox_Cs", "AdvComboBox_Cs", "AdvEdit_Cs");
    f.balance = cmp("AdvComboBox_Knje", "AdvComboBox_Knje", "AdvEdit_Knje");
    f.introducer = term("AdvEdit_Jsr");
    f.branch = idTerm("AdvComboBox_Fd", Fd_ID);
    f.remark = term("AdvEdit_Bz");
    f.noLessons = on("Sjgl");
    return f;
}

void TF_Hygl_Gjcx::Button1Click()
{
    const records::SearchForm f = form();
    QString focus;
    const QString refusal = records::checkSearch(f, &focus);
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        if (QWidget *w = m_inputs.value(focus))
            w->setFocus();
        return;
    }
    // A failed query is told by the call path and leaves the caller's list.
    DataSet result;
    if (Select_SQL(records::searchQuery(Member_SQL, f), result) && CDS_Gjcx)
        CDS_Gjcx->cloneFrom(result);
    accept();
}

// ---- batch cards -------------------------------------------------------------------------------

TF_Hygl_Plzk::TF_Hygl_Plzk(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Plzk"));
    setWindowTitle(QStringLiteral("批量制卡"));
    CDS_Plzk.createDataSet({{QStringLiteral("hykh"), FieldType::String, 80}, {QStringLiteral("M_ID"), FieldType::String, 50}});
    auto *v = new QVBoxLayout(this);
    auto *g1 = new QGroupBox(QStringLiteral("1、批量生成编号"), this);
    auto *l1 = new QGridLayout(g1);
    auto *note = new QLabel(QStringLiteral("根据编号生成规则自动生成编号，\n生成编号生如果是ID卡，请根据\n顺序刷入ID卡内号。"), g1);
    AdvEdit_Qz = edit(g1, "AdvEdit_Qz");
    AdvEdit_Begin = edit(g1, "AdvEdit_Begin");
    AdvEdit_Sl = edit(g1, "AdvEdit_Sl", QStringLiteral("0"));
    AdvEdit_Ws = edit(g1, "AdvEdit_Ws", QStringLiteral("5"));
    CheckBox1 = new QCheckBox(QStringLiteral("逢4跳过"), g1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("逢7跳过"), g1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto *gen = button(g1, "Button1", QStringLiteral("生成编号"));
    AdvEdit4 = edit(g1, "AdvEdit4");
    auto *swipeLabel = new QLabel(QStringLiteral("请刷ID卡："), g1);
    DBGridEh1 = new DataGrid(g1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(&CDS_Plzk);
    DBGridEh1->addColumn(QStringLiteral("hykh"), QStringLiteral("会员编号"), 120);
    const int idColumn = DBGridEh1->addColumn(QStringLiteral("M_ID"), QStringLiteral("ID卡内号"), 120);
    int r = 0;
    l1->addWidget(note, r++, 0, 1, 2);
    for (const auto &[label, box] : QList<QPair<QString, QWidget *>>{{QStringLiteral("编号前缀："), AdvEdit_Qz},
                                                                     {QStringLiteral("起始编号："), AdvEdit_Begin},
                                                                     {QStringLiteral("制卡数量："), AdvEdit_Sl},
                                                                     {QStringLiteral("编号位数："), AdvEdit_Ws}}) {
        l1->addWidget(new QLabel(label, g1), r, 0);
        l1->addWidget(box, r++, 1);
    }
    l1->addWidget(CheckBox1, r, 0);
    l1->addWidget(CheckBox2, r++, 1);
    l1->addWidget(gen, r++, 1);
    l1->addWidget(DBGridEh1, r++, 0, 1, 2);
    l1->addWidget(swipeLabel, r, 0);
    l1->addWidget(AdvEdit4, r++, 1);
    note->setVisible(Xtcs_UseID);
    swipeLabel->setVisible(Xtcs_UseID);
    AdvEdit4->setVisible(Xtcs_UseID);
    DBGridEh1->setColumnVisible(idColumn, Xtcs_UseID);
    v->addWidget(g1);

    auto *g2 = new QGroupBox(QStringLiteral("2、填写会员信息"), this);
    auto *l2 = new QGridLayout(g2);
    AdvEdit_Hyxm = edit(g2, "AdvEdit_Hyxm");
    CheckBox3 = new QCheckBox(QStringLiteral("姓名与卡号相同"), g2);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    connect(CheckBox3, &QCheckBox::toggled, AdvEdit_Hyxm, [this](bool on) { AdvEdit_Hyxm->setEnabled(!on); });
    AdvComboBox_Hylx = combo(g2, "AdvComboBox_Hylx");
    Load_Hylx(AdvComboBox_Hylx, m_typeIds);
    AdvComboBox_Hylx->setCurrentIndex(-1);
    connect(AdvComboBox_Hylx, &QComboBox::activated, this, [this] { AdvComboBox_HylxChange(); });
    AdvEdit_Cs = edit(g2, "AdvEdit_Cs", QStringLiteral("0"));
    AdvEdit_Ts = edit(g2, "AdvEdit_Ts", QStringLiteral("0"));
    AdvEdit_Bz = edit(g2, "AdvEdit_Bz");
    AdvEdit_Jf = edit(g2, "AdvEdit_Jf", QStringLiteral("0"));
    r = 0;
    l2->addWidget(new QLabel(QStringLiteral("会员姓名："), g2), r, 0);
    l2->addWidget(AdvEdit_Hyxm, r, 1);
    l2->addWidget(CheckBox3, r++, 2);
    for (const auto &[label, box] : QList<QPair<QString, QWidget *>>{{QStringLiteral("会员类型："), AdvComboBox_Hylx},
                                                                     {QStringLiteral("有效次数："), AdvEdit_Cs},
                                                                     {QStringLiteral("有效天数："), AdvEdit_Ts},
                                                                     {QStringLiteral("备注信息："), AdvEdit_Bz},
                                                                     {QStringLiteral("会员积分："), AdvEdit_Jf}}) {
        l2->addWidget(new QLabel(label, g2), r, 0);
        l2->addWidget(box, r++, 1);
    }
    v->addWidget(g2);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    v->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    auto *save = button(this, "BitBtn1", QStringLiteral("保存"));
    auto *exit = button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    v->addLayout(buttons);
    connect(gen, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(save, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvEdit4, &QLineEdit::returnPressed, this, [this] { swipe(AdvEdit4->text()); });
}

void TF_Hygl_Plzk::Button1Click()
{
    const records::NumberRun run{AdvEdit_Qz->text(), AdvEdit_Begin->text(), AdvEdit_Sl->text().trimmed().toInt(),
                                 AdvEdit_Ws->text().trimmed().toInt(), CheckBox1->isChecked(), CheckBox2->isChecked()};
    QString focus;
    const QString refusal = records::checkNumberRun(run, &focus);
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        if (auto *w = findChild<QWidget *>(focus))
            w->setFocus();
        return;
    }
    CDS_Plzk.emptyDataSet();
    for (const QString &n : records::generateNumbers(run))
        CDS_Plzk.appendRecord({n, QString()});
    CDS_Plzk.first();
}

void TF_Hygl_Plzk::swipe(const QString &inner)
{
    const QString t = inner.trimmed();
    if (t.isEmpty())
        return;
    for (int row = 0; row < CDS_Plzk.recordCount(); ++row) {
        CDS_Plzk.moveTo(row);
        if (CDS_Plzk.asString(QStringLiteral("M_ID")).isEmpty()) {
            CDS_Plzk.edit();
            CDS_Plzk.setValue(QStringLiteral("M_ID"), t);
            CDS_Plzk.post();
            AdvEdit4->clear();
            return;
        }
    }
}

void TF_Hygl_Plzk::AdvComboBox_HylxChange()
{
    const QString id = idAt(m_typeIds, AdvComboBox_Hylx);
    DataSet t;
    if (id.isEmpty()
        || !Select_SQL(QStringLiteral(" select Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf from Hylx where Hylx_ID=") + QuotedStr(id)
                           + QStringLiteral(" and Hylx_zt=1"),
                       t)
        || t.isEmpty())
        return;
    const int visits = t.asInteger(QStringLiteral("Hylx_Cs"));
    const int days = t.asInteger(QStringLiteral("Hylx_Ts"));
    AdvEdit_Cs->setText(QString::number(visits));
    AdvEdit_Cs->setEnabled(visits != 0);
    AdvEdit_Ts->setText(QString::number(days));
    AdvEdit_Ts->setEnabled(days != 0);
    m_listPrice = t.asCurrency(QStringLiteral("Hylx_Sj"));
    AdvEdit_Jf->setText(t.asString(QStringLiteral("Hylx_Hybk_jf")));
}

void TF_Hygl_Plzk::BitBtn1Click()
{
    if (CDS_Plzk.isEmpty()) {
        msg::warn(QStringLiteral("请批量生成会员编号！"));
        return;
    }
    if (!CheckBox3->isChecked() && AdvEdit_Hyxm->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("会员姓名不能为空，请重新输入！"));
        AdvEdit_Hyxm->setFocus();
        return;
    }
    const QString typeId = idAt(m_typeIds, AdvComboBox_Hylx);
    if (typeId.isEmpty()) {
        msg::warn(QStringLiteral("请选择会员类型！"));
        return;
    }
    Packet locker;
    locker.fields = packets::lockerRentalFields();
    Packet commissions;
    commissions.fields = packets::commissionFields();
    ProgressBar1->setMaximum(CDS_Plzk.recordCount());
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    CDS_Plzk.disableControls();
    bool ok = true;
    for (CDS_Plzk.first(); !CDS_Plzk.eof(); CDS_Plzk.next()) {
        records::BatchMember m;
        m.card = CDS_Plzk.asString(QStringLiteral("hykh")).trimmed();
        m.name = CheckBox3->isChecked() ? m.card : AdvEdit_Hyxm->text().trimmed();
        m.typeId = typeId;
        m.typeName = AdvComboBox_Hylx->currentText();
        m.visits = AdvEdit_Cs->isEnabled() ? AdvEdit_Cs->text().trimmed().toInt() : -1;
        m.days = AdvEdit_Ts->isEnabled() ? AdvEdit_Ts->text().trimmed().toInt() : -1;
        m.points = AdvEdit_Jf->text().trimmed().toInt();
        m.remark = AdvEdit_Bz->text();
        m.innerCard = CDS_Plzk.asString(QStringLiteral("M_ID"));
        m.listPrice = m_listPrice;
        m.today = Clock::today();
        m.operatorName = U_Name;
        m.branch = Chain_ID;
        const Packet member = records::batchMemberPacket(m);
        QString open, expiry;
        if (!CallServer([&](TServerMethods1Client &s, QString &r) {
                return s.Update_Member(r, member, locker, commissions, open, expiry);
            })) {
            ok = false; // the call path has said why; the members before it stay
            break;
        }
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        QApplication::processEvents();
    }
    CDS_Plzk.enableControls();
    ProgressBar1->setVisible(false);
    if (ok)
        accept();
}

// ---- member import -----------------------------------------------------------------------------

TF_M_InputMerber_New::TF_M_InputMerber_New(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_InputMerber_New"));
    setWindowTitle(QStringLiteral("导入会员信息"));
    auto *v = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    v->addWidget(m_pages);
    auto *p1 = new QWidget(m_pages);
    auto *l1 = new QVBoxLayout(p1);
    l1->addWidget(new QLabel(QStringLiteral("第一步：选择要导入的Excel文件"), p1));
    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("请选择文件："), p1));
    Edit1 = edit(p1, "Edit1");
    Edit1->setReadOnly(true);
    file->addWidget(Edit1);
    auto *choose = button(p1, "SpeedButton1", QStringLiteral("..."));
    file->addWidget(choose);
    l1->addLayout(file);
    l1->addWidget(new QLabel(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), p1));
    AdvStringGrid2 = new QTableWidget(18, 2, p1);
    AdvStringGrid2->setObjectName(QStringLiteral("AdvStringGrid2"));
    AdvStringGrid2->horizontalHeader()->setVisible(false);
    AdvStringGrid2->verticalHeader()->setVisible(false);
    const QStringList captions = records::importCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QTableWidgetItem(captions[i]);
        item->setFlags(Qt::ItemIsEnabled);
        AdvStringGrid2->setItem(i + 1, 0, item);
        auto *box = new QComboBox(AdvStringGrid2);
        box->setObjectName(QStringLiteral("Mapping%1").arg(i + 1));
        AdvStringGrid2->setCellWidget(i + 1, 1, box);
        connect(box, &QComboBox::activated, this, [this, i](int index) { setMapping(i + 1, index); });
    }
    l1->addWidget(AdvStringGrid2, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = button(p1, "BitBtn1", QStringLiteral("导入"));
    auto *exit = button(p1, "BitBtn2", QStringLiteral("退出"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(exit);
    l1->addLayout(buttons);
    m_pages->addWidget(p1);

    auto *p2 = new QWidget(m_pages);
    auto *l2 = new QVBoxLayout(p2);
    l2->addWidget(new QLabel(QStringLiteral("第三步：导入完成"), p2));
    l2->addWidget(new QLabel(QStringLiteral("导入信息"), p2));
    Memo1 = new QPlainTextEdit(p2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    l2->addWidget(Memo1, 1);
    auto *done = button(p2, "BitBtn3", QStringLiteral("完成"));
    l2->addWidget(done, 0, Qt::AlignRight);
    m_pages->addWidget(p2);

    m_mapping = QVector<int>(int(captions.size()), 0);
    renderMapping();
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Excel (*.xls *.xlsx)"));
        if (!path.isEmpty())
            openFile(path);
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_M_InputMerber_New::openFile(const QString &path)
{
    Edit1->setText(path);
    QString error;
    xls::Sheet sheet;
    if (!xls::readFirstSheet(path, &sheet, &error)) {
        BitBtn1->setEnabled(false);
        msg::error(QStringLiteral("打开EXCEL失败,错误信息:") + error);
        m_sheet = xls::Sheet();
        m_headers.clear();
        m_mapping.fill(0);
        renderMapping();
        return;
    }
    BitBtn1->setEnabled(true);
    m_sheet = sheet;
    m_headers = records::sheetHeaders(m_sheet);
    m_mapping = records::autoMap(m_headers);
    renderMapping();
}

void TF_M_InputMerber_New::setMapping(int fieldRow, int column)
{
    if (fieldRow >= 1 && fieldRow <= m_mapping.size())
        m_mapping[fieldRow - 1] = qBound(0, column, int(m_headers.size()));
    renderMapping();
}

void TF_M_InputMerber_New::renderMapping()
{
    QStringList items{QStringLiteral("无")};
    items += m_headers;
    for (int i = 0; i < m_mapping.size(); ++i) {
        auto *box = static_cast<QComboBox *>(AdvStringGrid2->cellWidget(i + 1, 1));
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        // An unmapped row shows nothing, as the grid's cell was emptied.
        box->setCurrentIndex(m_mapping[i] > 0 ? m_mapping[i] : -1);
    }
}

void TF_M_InputMerber_New::BitBtn1Click()
{
    if (m_mapping.value(0) == 0) {
        msg::warn(QStringLiteral("请选会员卡号对应字段！"));
        return;
    }
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("开始导入数据"));
    records::ImportContext ctx{records::activeCardTypes(), Clock::today(), U_Name, Chain_ID};
    const records::ImportTotals t = records::importSheet(
        m_sheet, m_mapping, ctx, [this](const QString &line) { Memo1->appendPlainText(line); },
        [] { QApplication::processEvents(); });
    Memo1->appendPlainText(records::importSummary(t.ok, t.failed));
    m_pages->setCurrentIndex(1);
}

QString TF_M_InputMerber_New::log() const
{
    return Memo1->toPlainText();
}

bool TF_M_InputMerber_New::importEnabled() const
{
    return BitBtn1->isEnabled();
}

// ---- capture of one finger ---------------------------------------------------------------------

TF_Hygl_Zwcj::TF_Hygl_Zwcj(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_Zwcj"));
    setWindowTitle(in.finger == 2 ? QStringLiteral("第二指纹采集") : QStringLiteral("第一指纹采集"));
    auto *v = new QVBoxLayout(this);
    auto *who = new QHBoxLayout;
    auto *Label2 = new QLabel(in.card, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto *Label4 = new QLabel(in.name, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    who->addWidget(new QLabel(QStringLiteral("会员卡号："), this));
    who->addWidget(Label2);
    who->addWidget(new QLabel(QStringLiteral("会员姓名："), this));
    who->addWidget(Label4);
    v->addLayout(who);
    auto *picture = new TImageLabel(this);
    Image_Zw1 = picture;
    Image_Zw1->setObjectName(QStringLiteral("Image_Zw1"));
    Image_Zw1->setMinimumSize(150, 180);
    Image_Zw1->setFrameShape(QFrame::Box);
    v->addWidget(Image_Zw1, 0, Qt::AlignCenter);
    Label_Zw1 = new QLabel(QStringLiteral("点击指纹登记开始采集指纹"), this);
    Label_Zw1->setObjectName(QStringLiteral("Label_Zw1"));
    v->addWidget(Label_Zw1, 0, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    auto *b1 = button(this, "Button1", QStringLiteral("指纹登记"));
    auto *b2 = button(this, "Button2", QStringLiteral("清除指纹"));
    auto *b3 = button(this, "Button3", QStringLiteral("保存"));
    auto *b4 = button(this, "Button4", QStringLiteral("退出(Esc)"));
    for (QPushButton *b : {b1, b2, b3, b4})
        buttons->addWidget(b);
    v->addLayout(buttons);
    connect(b1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(picture, &TImageLabel::doubleClicked, this, [this] { Button1Click(); });
    connect(b2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(b3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(b4, &QPushButton::clicked, this, &QDialog::reject);
    shell::setEnrolDialog(shell::EnrolKind::Fingerprint, this);
}

TF_Hygl_Zwcj::~TF_Hygl_Zwcj()
{
    if (shell::enrolDialog(shell::EnrolKind::Fingerprint) == this)
        shell::setEnrolDialog(shell::EnrolKind::Fingerprint, nullptr);
}

FingerprintEngine *TF_Hygl_Zwcj::engine() const
{
    if (m_in.engine)
        return m_in.engine;
    return appState().run().devices.fingerprint;
}

void TF_Hygl_Zwcj::Button1Click()
{
    Label_Zw1->setText(QStringLiteral("开始采集指纹"));
    if (FingerprintEngine *reader = engine()) {
        reader->CancelEnroll();
        reader->setEnrollCount(1);
        reader->BeginEnroll();
    }
    Image_Zw1->clear();
}

void TF_Hygl_Zwcj::Button2Click()
{
    Image_Zw1->clear();
    Save_ATemplate.clear();
}

void TF_Hygl_Zwcj::Button3Click()
{
    if (Save_ATemplate.isEmpty()) {
        msg::warn(QStringLiteral("请先采集指纹！"));
        return;
    }
    FingerprintEngine *reader = engine();
    if (!reader)
        return;
    const QString file = apppaths::fileIn(QStringLiteral("FingerPrint"), m_in.card + QLatin1Char('_') + QString::number(m_in.finger),
                                          QStringLiteral(".tpl"));
    if (file.isEmpty()) {
        msg::warn(QStringLiteral("会员卡号“%1”不能作为文件名，不能保存指纹！").arg(m_in.card));
        return;
    }
    reader->SaveTemplate(file, Save_ATemplate);
    // The dialog stays open when the server did not take the template.
    if (Exec_SQL(records::templateStatement(m_in.finger, reader->EncodeTemplate1(Save_ATemplate), m_in.card)))
        accept();
}
