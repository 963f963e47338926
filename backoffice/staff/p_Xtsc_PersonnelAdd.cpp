#include "backoffice/staff/p_Xtsc_PersonnelAdd.h"

#include "core/lists/ScreenKit.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Xtsc_PersonnelAdd *F_Xtsc_PersonnelAdd = nullptr;

namespace {

// Enter in a control runs `action` (the next control's focus, or 保存).
class EnterKey : public QObject
{
public:
    EnterKey(QWidget *from, std::function<void()> action) : QObject(from), m_action(std::move(action))
    {
        from->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_action;
};

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QComboBox *pickList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    return c;
}

} // namespace

TF_Xtsc_PersonnelAdd::TF_Xtsc_PersonnelAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    F_Xtsc_PersonnelAdd = this;
    setObjectName(QStringLiteral("F_Xtsc_PersonnelAdd"));
    setModal(true);

    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    AdvEdit_Mc = lineEdit(this, "AdvEdit_Mc", 50);
    AdvComboBox_Zw = pickList(this, "AdvComboBox_Zw");
    AdvEdit_Lxdh = lineEdit(this, "AdvEdit_Lxdh", 50);
    AdvComboBox_Zt = pickList(this, "AdvComboBox_Zt");
    AdvComboBox_Zt->addItems({QStringLiteral("正常"), QStringLiteral("离职")});
    AdvEdit_Lxdz = lineEdit(this, "AdvEdit_Lxdz", 100);
    AdvComboBox_FD = pickList(this, "AdvComboBox_FD");
    AdvEdit_Bz = lineEdit(this, "AdvEdit_Bz", 100);
    const struct {
        const char *caption;
        QWidget *w;
    } rows[] = {{"员工姓名：", AdvEdit_Mc},   {"员工职务：", AdvComboBox_Zw}, {"联系电话：", AdvEdit_Lxdh},
                {"员工状态：", AdvComboBox_Zt}, {"联系地址：", AdvEdit_Lxdz},   {"所属分店：", AdvComboBox_FD},
                {"备    注：", AdvEdit_Bz}};
    int r = 0;
    for (const auto &row : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0);
        g->addWidget(row.w, r, 1);
        ++r;
    }
    v->addLayout(g);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto enterTo = [](QWidget *from, QWidget *to) { new EnterKey(from, [to] { to->setFocus(); }); };
    enterTo(AdvEdit_Mc, AdvComboBox_Zw);
    enterTo(AdvComboBox_Zw, AdvEdit_Lxdh);
    enterTo(AdvEdit_Lxdh, AdvComboBox_Zt);
    enterTo(AdvComboBox_Zt, AdvEdit_Lxdz);
    enterTo(AdvEdit_Lxdz, AdvComboBox_FD);
    enterTo(AdvComboBox_FD, AdvEdit_Bz);
    new EnterKey(AdvEdit_Bz, [this] { Button1->click(); });

    // The option lists; a new staff member starts at the first position and
    // the operator's branch (or the first branch when it is not listed).
    Load_YgZw(AdvComboBox_Zw);
    QStringList chainIds;
    Load_Chain(AdvComboBox_FD, chainIds);
    m_state.mode = in.mode;
    if (in.mode == Mode::Edit && in.row) {
        m_state.form = staff::formFromRow(*in.row);
        m_state.oldName = m_state.form.name;
    } else {
        m_state.form.position = AdvComboBox_Zw->count() > 0 ? AdvComboBox_Zw->itemText(0) : QString();
        m_state.form.branch = AdvComboBox_FD->findText(Chain_Name) >= 0 ? Chain_Name
                              : AdvComboBox_FD->count() > 0             ? AdvComboBox_FD->itemText(0)
                                                                        : QString();
    }
    render();
}

TF_Xtsc_PersonnelAdd::~TF_Xtsc_PersonnelAdd()
{
    if (F_Xtsc_PersonnelAdd == this)
        F_Xtsc_PersonnelAdd = nullptr;
}

void TF_Xtsc_PersonnelAdd::read()
{
    staff::StaffForm &f = m_state.form;
    f.name = AdvEdit_Mc->text();
    f.position = AdvComboBox_Zw->currentText();
    f.phone = AdvEdit_Lxdh->text();
    f.status = qMax(0, AdvComboBox_Zt->currentIndex());
    f.address = AdvEdit_Lxdz->text();
    f.branch = AdvComboBox_FD->currentText();
    f.remark = AdvEdit_Bz->text();
}

void TF_Xtsc_PersonnelAdd::render()
{
    const staff::StaffForm &f = m_state.form;
    setWindowTitle(m_state.mode == Mode::Add ? QStringLiteral("添加员工信息") : QStringLiteral("修改员工信息"));
    screen::setText(AdvEdit_Mc, f.name);
    // A value missing from its list leaves the list without a selection.
    AdvComboBox_Zw->setCurrentIndex(AdvComboBox_Zw->findText(f.position));
    screen::setText(AdvEdit_Lxdh, f.phone);
    AdvComboBox_Zt->setCurrentIndex(f.status == 0 || f.status == 1 ? f.status : -1);
    screen::setText(AdvEdit_Lxdz, f.address);
    AdvComboBox_FD->setCurrentIndex(AdvComboBox_FD->findText(f.branch));
    screen::setText(AdvEdit_Bz, f.remark);
}

void TF_Xtsc_PersonnelAdd::Button1Click()
{
    read();
    const QString refusal = staff::checkForm(m_state.form);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        AdvEdit_Mc->setFocus();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    if (!Test_Net()) {
        msg::info(QStringLiteral("本地提示：") + QLatin1Char('\r') + QStringLiteral("连接服务器失败！"));
        return;
    }
    staff::fillPacket(CDS, m_state.form, m_state.mode == Mode::Add, m_state.oldName);
    const Packet packet = CDS.toPacket();
    if (CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Personnel(res, packet); }))
        accept();
}
