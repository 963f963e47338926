#include "core/shell/Login.h"

#include "contract/security/PasswordHash.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/public/Permissions.h"
#include "core/public/ShellHooks.h"
#include "core/state/AppState.h"
#include "platform/base/Clock.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

LoginProfile &loginProfile()
{
    return appState().run().login;
}

DataSet &OperatorList()
{
    if (CM)
        return CM->CDS_Czy;
    static DataSet own; // only before the data module exists
    return own;
}

QString OperatorListSql()
{
    if (!loginProfile().rights)
        return QStringLiteral("select * from Users");
    // Qx_ID tells a group without a row (null) from a group whose strings
    // are empty.
    return QStringLiteral("select Users.ID, U_Name, Chain_ID, Chain_Name, U_Mm, Users.Qx_Name, Qx_Hyxf, Qx_Hygl, "
                          "Qx_Spgl, Qx_Ygkq, Qx_Tjbb, Qx_Xtsz, U_Qx.ID as Qx_ID "
                          "from Users left join U_Qx on Users.Qx_Name = U_Qx.Qx_Name");
}

bool Czy_dl(const QString &name)
{
    CallOptions o;
    o.refusalPrefix = QStringLiteral("服务器返回信息！");
    o.alsoSuccess = 5;
    o.showOkMessage = loginProfile().showSignedInNote;
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.czydl(r, name, sGUID, 0); }, o);
}

bool Czy_dl()
{
    return Czy_dl(U_Name);
}

bool Set_Czy_Qx()
{
    const DataSet &ds = OperatorList();
    const bool rights = loginProfile().rights;
    bool group = true;
    if (U_Name == QLatin1String("admin")) {
        for (int i = 1; rights && i <= 6; ++i)
            Qx[i] = qx::allRights();
        U_ID = QStringLiteral("01");
    } else {
        // An operator whose group has no row (renamed, deleted or never
        // made) gets no right at all: an empty string would allow every
        // item. A group's own string that is shorter than its list still
        // allows the items it does not name. A profile that takes no rights
        // (the door) checks no group either.
        if (rights) {
            group = ds.fieldIndex(QStringLiteral("Qx_ID")) >= 0 && !ds.isNull(QStringLiteral("Qx_ID"));
            for (int i = 1; i <= 6; ++i)
                Qx[i] = group ? ds.asString(qx::columnName(i)) : qx::noRights();
        }
        U_ID = ds.asString(QStringLiteral("ID"));
    }
    Chain_ID = ds.asString(QStringLiteral("Chain_ID"));
    Chain_Name = ds.asString(QStringLiteral("Chain_Name"));
    return group;
}

QString noGroupText(const QString &group)
{
    return QStringLiteral("该操作员的职务“%1”不存在，没有任何操作权限！请管理员在“操作员设置”中重新选择职务。").arg(group);
}

void Load_Users(QComboBox *box)
{
    if (!box)
        return;
    box->clear();
    DataSet &ds = OperatorList();
    if (!ds.active())
        return;
    // Walk without disturbing the current row (it is the logged-in operator).
    const int name = ds.fieldIndex(QStringLiteral("U_Name"));
    if (name < 0)
        return;
    for (int r = 0; r < ds.recordCount(); ++r)
        box->addItem(ds.valueAt(r, name).toString());
}

bool U_Login(int zt)
{
    TF_Login dlg(zt);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    SetStatusPaneText(0, QStringLiteral("当前操作员：") + U_Name);
    SetStatusPaneText(1, QStringLiteral("所属分店：") + Chain_Name);
    // The rights go with the operator: what the previous one left open and
    // the new one may not open closes.
    if (zt == 1 && shell::hooks().closePagesNotAllowed)
        shell::hooks().closePagesNotAllowed();
    // Saves whose outcome is unknown, this run's or those a closed or
    // killed run left: the operator is told what became of them.
    SettleKeptSaves();
    return true;
}

// --- TF_Login ---------------------------------------------------------------------

TF_Login::TF_Login(int zt, QWidget *parent) : QDialog(parent), m_zt(zt)
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(460, 280);

    AdvComboBox1 = ui::comboBox(this, "AdvComboBox1");
    AdvComboBox1->setEditable(false);
    AdvComboBox1->setProperty("Tag", 99);
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    AdvEdit1->setEchoMode(QLineEdit::Password);
    AdvEdit1->setProperty("Tag", 99);
    Label4 = ui::label(this, QString(), "Label4");
    AdvShapeButton1 = ui::button(this, "AdvShapeButton1", QStringLiteral("登录"));
    AdvShapeButton2 = ui::button(this, "AdvShapeButton2", QStringLiteral("取消"));
    for (QPushButton *b : {AdvShapeButton1, AdvShapeButton2})
        b->setMinimumSize(88, 32);
    // White texts on the painted gradient, through the palette rather than a
    // style sheet: a style sheet would also reach the message boxes opened
    // over the dialog.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *title = ui::label(this, QStringLiteral("用户登录"));
    QFont tf = title->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    title->setFont(tf);
    QVBoxLayout *outer = ui::column({
        title,
        ui::stretch(),
        ui::form({{QStringLiteral("操作员："), AdvComboBox1}, {QStringLiteral("密  码："), AdvEdit1}}),
        Label4,
        ui::stretch(),
        ui::row({ui::stretch(), AdvShapeButton1, AdvShapeButton2}),
    });
    outer->setContentsMargins(60, 30, 60, 24);
    outer->setAlignment(title, Qt::AlignHCenter);
    setLayout(outer);

    connect(AdvShapeButton1, &QPushButton::clicked, this, &TF_Login::Button1Click);
    connect(AdvShapeButton2, &QPushButton::clicked, this, &TF_Login::Button2Click);
    connect(AdvComboBox1, &QComboBox::currentTextChanged, this, &TF_Login::AdvComboBox1Change);
    AdvComboBox1->installEventFilter(this);
    AdvEdit1->installEventFilter(this);
    render();

    DataSet &ds = OperatorList();
    if (!Select_SQL(OperatorListSql(), ds))
        return;
    const QSignalBlocker block(AdvComboBox1);
    Load_Users(AdvComboBox1);
    if (AdvComboBox1->count() > 0) {
        AdvComboBox1->setCurrentIndex(0);
        AdvComboBox1Change();
        AdvEdit1->setFocus();
    }
}

void TF_Login::AdvComboBox1Change()
{
    const QString name = AdvComboBox1->currentText();
    if (name.isEmpty())
        return;
    DataSet &ds = OperatorList();
    if (ds.active() && ds.locate(QStringLiteral("U_Name"), name)) {
        m_state.branch = ds.asString(QStringLiteral("Chain_Name"));
        render();
    }
}

void TF_Login::render()
{
    Label4->setText(QStringLiteral("所属分店：") + m_state.branch);
}

void TF_Login::Button1Click()
{
    const QString name = AdvComboBox1->currentText();
    if (name.isEmpty()) {
        msg::info(QStringLiteral("请选择要登录的操作员！"));
        AdvComboBox1->setFocus();
        return;
    }
    DataSet &ds = OperatorList();
    // locate compares exactly: "Admin" is not "admin".
    if (!ds.active() || !ds.locate(QStringLiteral("U_Name"), name)) {
        msg::info(QStringLiteral("用户名不存在，请重新输入！"));
        AdvComboBox1->setFocus();
        return;
    }
    if (!security::verifyPassword(AdvEdit1->text(), ds.asString(QStringLiteral("U_Mm")))) {
        msg::info(QStringLiteral("密码错误，请重新输入！"));
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
        return;
    }
    // The login state changes only once the server has taken the sign-in,
    // so a refused shift change leaves the previous operator intact.
    if (!Czy_dl(name))
        return;
    ds.locate(QStringLiteral("U_Name"), name);
    U_Name = name;
    if (!Set_Czy_Qx())
        msg::info(noGroupText(ds.asString(QStringLiteral("Qx_Name"))));
    Dl_Date = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    accept();
}

void TF_Login::Button2Click()
{
    reject();
}

bool TF_Login::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == AdvComboBox1) {
                AdvEdit1->setFocus();
                return true;
            }
            if (o == AdvEdit1) {
                Button1Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void TF_Login::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // At start-up this ends the program (done); at a shift change it
        // cancels and the previous operator stays.
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Login::done(int r)
{
    QDialog::done(r);
    if (r != QDialog::Accepted && m_zt == 0)
        shell::terminateProgram(0);
}

void TF_Login::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(36, 104, 150));
    g.setColorAt(1, QColor(24, 60, 96));
    p.fillRect(rect(), g);
}

// --- TF_ChangePassword -----------------------------------------------------------

TF_ChangePassword::TF_ChangePassword(QWidget *parent) : QDialog(parent)
{
    m_state.operatorName = U_Name;
    setObjectName(QStringLiteral("F_ChangePassword"));
    setWindowTitle(QStringLiteral("修改当前操作员密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    AdvEdit1->setEnabled(false);
    AdvEdit2 = ui::lineEdit(this, "AdvEdit2", ui::kNotSaved);
    AdvEdit3 = ui::lineEdit(this, "AdvEdit3", ui::kNotSaved);
    AdvEdit4 = ui::lineEdit(this, "AdvEdit4", ui::kNotSaved);
    for (QLineEdit *e : {AdvEdit2, AdvEdit3, AdvEdit4})
        e->setEchoMode(QLineEdit::Password);
    ui::Foot foot;
    QHBoxLayout *buttons = ui::footButtons(this, QStringLiteral("保存"), foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    setLayout(ui::column({ui::form({{QStringLiteral("当前操作员："), AdvEdit1},
                                    {QStringLiteral("旧密码："), AdvEdit2},
                                    {QStringLiteral("新密码："), AdvEdit3},
                                    {QStringLiteral("确认密码："), AdvEdit4}}),
                          buttons}));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    render();

    connect(AdvEdit2, &QLineEdit::returnPressed, AdvEdit3, qOverload<>(&QWidget::setFocus));
    connect(AdvEdit3, &QLineEdit::returnPressed, AdvEdit4, qOverload<>(&QWidget::setFocus));
    connect(AdvEdit4, &QLineEdit::returnPressed, Button1, qOverload<>(&QWidget::setFocus));
    connect(Button1, &QPushButton::clicked, this, &TF_ChangePassword::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_ChangePassword::render()
{
    screen::setText(AdvEdit1, m_state.operatorName);
}

void TF_ChangePassword::Button1Click()
{
    const QString newPassword = AdvEdit3->text().trimmed();
    if (newPassword != AdvEdit4->text().trimmed()) {
        msg::info(QStringLiteral("新密码与确认密码不相同，请重新输入！"));
        AdvEdit3->setFocus();
        return;
    }
    // The server compares names without regard to letter case, so the row
    // is picked here by its exact name and changed by its id: changing
    // "Admin" must not change "admin".
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select ID, U_Name, U_Mm from Users where U_Name=%1").arg(QuotedStr(U_Name)), ds))
        return;
    bool found = false;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.asString(QStringLiteral("U_Name")) == U_Name) {
            found = true;
            break;
        }
    if (!found) {
        // Nothing to change: saying "done" would be a false success.
        msg::info(QStringLiteral("当前操作员不存在！"));
        return;
    }
    if (!security::verifyPassword(AdvEdit2->text().trimmed(), ds.asString(QStringLiteral("U_Mm")))) {
        msg::info(QStringLiteral("旧密码不正确，请重新输入！"));
        AdvEdit2->setFocus();
        return;
    }
    const QString stored = security::hashPassword(newPassword);
    const Saving saving(QStringLiteral("操作员密码修改"), QStringLiteral("operatorpassword:") + ds.asString(QStringLiteral("ID")));
    if (!Exec_SQL(QStringLiteral("update Users set U_Mm=%1 where ID=%2")
                      .arg(QuotedStr(stored), QuotedStr(ds.asString(QStringLiteral("ID")))), saving))
        return;
    msg::info(QStringLiteral("密码修改完成！"));
    accept();
}
