#include "members/money/CardDialogs.h"

#include "contract/packets/MoneyPackets.h"
#include "contract/packets/PointsPacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/PublicText.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "members/money/MoneyLogic.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using screen::named;

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    return b;
}

// "caption: widget" rows, one a line.
QGridLayout *formRows(QWidget *owner, const std::initializer_list<std::pair<const char *, QWidget *>> &rows)
{
    auto *g = new QGridLayout;
    int i = 0;
    for (const auto &r : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(r.first), owner), i, 0);
        g->addWidget(r.second, i++, 1);
    }
    return g;
}

// Enter in the box runs `action`.
void onEnter(QLineEdit *e, QObject *context, const std::function<void()> &action)
{
    QObject::connect(e, &QLineEdit::returnPressed, context, action);
}

} // namespace

// ---- card change ------------------------------------------------------------------------

TF_Hygl_Hyhk::TF_Hygl_Hyhk(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_Hyhk"));
    setWindowTitle(QStringLiteral("会员换卡"));
    auto *top = new QVBoxLayout(this);
    Label_Hykh = named(new QLabel(in.hykh, this), "Label_Hykh");
    Label_Hymc = named(new QLabel(in.hymc, this), "Label_Hymc");
    Label_Hylx = named(new QLabel(in.hylx, this), "Label_Hylx");
    Label_Dqrq = named(new QLabel(in.dqrq, this), "Label_Dqrq");
    Label_Ykh = named(new QLabel(in.hykh, this), "Label_Ykh");
    AdvEdit_Hykh = named(new QLineEdit(this), "AdvEdit_Hykh");
    AdvEdit_Bz = named(new QLineEdit(this), "AdvEdit_Bz");
    top->addLayout(formRows(this, {{"会员卡号：", Label_Hykh}, {"会员姓名：", Label_Hymc}, {"会员类型：", Label_Hylx},
                                   {"到期日期：", Label_Dqrq}, {"原卡号：", Label_Ykh}, {"新卡号：", AdvEdit_Hykh},
                                   {"备注信息：", AdvEdit_Bz}}));
    ui::Foot foot;
    top->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    onEnter(AdvEdit_Hykh, this, [this] { Button1Click(); });
    onEnter(AdvEdit_Bz, this, [this] { Button1Click(); });
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_Hyhk::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Hygl_Hyhk::Button1Click()
{
    const QString newCard = AdvEdit_Hykh->text().trimmed();
    if (newCard.isEmpty()) {
        msg::info(packets::emptyCardNumberText());
        AdvEdit_Hykh->setFocus();
        return;
    }
    // Whether the number is free, and may name a file, the server decides.
    money::fillCardChangePacket(CDS, Label_Ykh->text(), newCard, AdvEdit_Bz->text(), U_Name, Chain_ID);
    const Packet p = CDS.toPacket();
    {
        pickers::BusyCursor busy;
        if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyhk(r, p); }))
            return;
    }
    m_result.newCard = newCard;
    // The photo and templates are named by card number; the change stands
    // even when one of them cannot follow.
    m_result.filesNotMoved = money::renameCardFiles(m_in.hykh, newCard);
    if (!m_result.filesNotMoved.isEmpty())
        msg::info(QStringLiteral("换卡已保存，但以下文件未能改为新卡号：") + QLatin1Char('\r')
                  + m_result.filesNotMoved.join(QLatin1Char('\r')));
    accept();
}

void TF_Hygl_Hyhk::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- password -----------------------------------------------------------------------------

TF_Hygl_Xgmm::TF_Hygl_Xgmm(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_Xgmm"));
    setWindowTitle(QStringLiteral("修改会员密码"));
    auto *top = new QVBoxLayout(this);
    Label2 = named(new QLabel(in.hykh, this), "Label2");
    Label4 = named(new QLabel(in.hymc, this), "Label4");
    AdvEdit_yMm = named(new QLineEdit(this), "AdvEdit_yMm");
    AdvEdit_Mm1 = named(new QLineEdit(this), "AdvEdit_Mm1");
    AdvEdit_Mm2 = named(new QLineEdit(this), "AdvEdit_Mm2");
    for (QLineEdit *e : {AdvEdit_yMm, AdvEdit_Mm1, AdvEdit_Mm2})
        e->setEchoMode(QLineEdit::Password);
    top->addLayout(formRows(this, {{"会员卡号：", Label2}, {"会员姓名：", Label4}, {"原密码：", AdvEdit_yMm},
                                   {"新密码：", AdvEdit_Mm1}, {"确认密码：", AdvEdit_Mm2}}));
    ui::Foot foot;
    top->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    onEnter(AdvEdit_Mm2, this, [this] { Button1Click(); });
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_Xgmm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Hygl_Xgmm::Button1Click()
{
    const money::Refusal r = money::checkPasswordChange(m_in.Ymm, AdvEdit_yMm->text(), AdvEdit_Mm1->text(), AdvEdit_Mm2->text());
    if (!r.ok()) {
        msg::info(r.message);
        (r.focus == money::Focus::Old ? AdvEdit_yMm : AdvEdit_Mm1)->setFocus();
        return;
    }
    const QString stored = money::storedPasswordFor(AdvEdit_Mm1->text());
    if (!Exec_SQL(money::passwordStatement(m_in.hykh, stored)))
        return;
    m_result.stored = stored;
    msg::info(QStringLiteral("密码修改完成！"));
    accept();
}

void TF_Hygl_Xgmm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- points -------------------------------------------------------------------------------

TF_Integral::TF_Integral(bool add, const Input &in, QWidget *parent) : QDialog(parent), m_add(add), m_in(in)
{
    setObjectName(add ? QStringLiteral("F_Integral_Add") : QStringLiteral("F_Integral_Dec"));
    setWindowTitle(add ? QStringLiteral("会员积分增加") : QStringLiteral("会员积分减少"));
    auto *top = new QVBoxLayout(this);
    auto *info = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *gi = new QGridLayout(info);
    Label2 = named(new QLabel(in.hykh, info), "Label2");
    Label4 = named(new QLabel(in.hymc, info), "Label4");
    Label6 = named(new QLabel(money::money2(in.xfje), info), "Label6");
    Label8 = named(new QLabel(QString::number(in.hyjf), info), "Label8");
    gi->addWidget(new QLabel(QStringLiteral("会员卡号："), info), 0, 0);
    gi->addWidget(Label2, 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("会员姓名："), info), 0, 2);
    gi->addWidget(Label4, 0, 3);
    gi->addWidget(new QLabel(QStringLiteral("累计消费："), info), 1, 0);
    gi->addWidget(Label6, 1, 1);
    gi->addWidget(new QLabel(QStringLiteral("当前积分："), info), 1, 2);
    gi->addWidget(Label8, 1, 3);
    top->addWidget(info);

    auto *pts = new QGroupBox(QStringLiteral("积分信息"), this);
    auto *gp = new QGridLayout(pts);
    AdvEdit1 = named(new QLineEdit(pts), "AdvEdit1");
    AdvEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), AdvEdit1));
    AdvEdit2 = named(new QLineEdit(pts), "AdvEdit2");
    AdvEdit2->setReadOnly(true);
    AdvComboBox1 = named(new QComboBox(pts), "AdvComboBox1");
    AdvComboBox1->setEditable(true);
    AdvComboBox1->lineEdit()->setMaxLength(packets::kPointsRemarkSize);
    Button3 = button(QStringLiteral("编辑备注信息"), "Button3", pts);
    gp->addWidget(new QLabel(add ? QStringLiteral("积分增加：") : QStringLiteral("积分减少："), pts), 0, 0);
    gp->addWidget(AdvEdit1, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("剩余积分："), pts), 0, 2);
    gp->addWidget(AdvEdit2, 0, 3);
    gp->addWidget(new QLabel(QStringLiteral("积分备注："), pts), 1, 0);
    gp->addWidget(AdvComboBox1, 1, 1, 1, 2);
    gp->addWidget(Button3, 1, 3);
    top->addWidget(pts);

    Panel1 = named(new QWidget(this), "Panel1");
    auto *pl = new QVBoxLayout(Panel1);
    Memo1 = named(new QPlainTextEdit(Panel1), "Memo1");
    pl->addWidget(Memo1);
    auto *pb = new QHBoxLayout;
    QPushButton *memoSave = button(QStringLiteral("保存"), "Button4", Panel1);
    QPushButton *memoQuit = button(QStringLiteral("退出"), "Button5", Panel1);
    pb->addStretch();
    pb->addWidget(memoSave);
    pb->addWidget(memoQuit);
    pl->addLayout(pb);
    top->addWidget(Panel1);

    ui::Foot foot;
    top->addLayout(ui::footButtons(this, QStringLiteral("保存(F5)"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;

    connect(AdvEdit1, &QLineEdit::textEdited, this, &TF_Integral::AdvEdit1Change);
    onEnter(AdvEdit1, this, [this] { AdvComboBox1->setFocus(); });
    AdvEdit2->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TF_Integral::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TF_Integral::EditRemarksClick);
    connect(memoSave, &QPushButton::clicked, this, &TF_Integral::SaveRemarksClick);
    connect(memoQuit, &QPushButton::clicked, this, [this] {
        m_state.editingRemarks = false;
        render();
    });

    DataSet ds;
    if (Select_SQL(QStringLiteral("select ") + money::remarkColumn(add) + QStringLiteral(" from Xtcs"), ds) && !ds.isEmpty())
        m_state.remarks = TextLines(ds.value(0).toString());
    AdvComboBox1->addItems(m_state.remarks);
    AdvComboBox1->setCurrentIndex(-1);
    m_state.remaining = in.hyjf;
    render();
}

void TF_Integral::render()
{
    screen::setText(AdvEdit1, m_state.typed);
    screen::setText(AdvEdit2, QString::number(m_state.remaining));
    if (AdvComboBox1->count() != m_state.remarks.size()) {
        const QString typed = AdvComboBox1->currentText();
        AdvComboBox1->clear();
        AdvComboBox1->addItems(m_state.remarks);
        AdvComboBox1->setEditText(typed);
    }
    Panel1->setVisible(m_state.editingRemarks);
}

void TF_Integral::AdvEdit1Change()
{
    m_state.typed = AdvEdit1->text();
    m_state.remaining = money::remainingPoints(m_in.hyjf, money::pointsOf(m_state.typed), m_add);
    render();
}

void TF_Integral::Button1Click()
{
    m_state.typed = AdvEdit1->text();
    const int n = money::pointsOf(m_state.typed);
    const money::Refusal r = money::checkPoints(m_in.hyjf, n, m_add);
    if (!r.ok()) {
        msg::info(r.message);
        AdvEdit1->setFocus();
        return;
    }
    pickers::BusyCursor busy;
    QString refusal;
    const CallOutcome o = money::adjustPoints(m_in.hykh, n, m_add, AdvComboBox1->currentText(), Chain_ID, &refusal);
    if (o == CallOutcome::Refused) {
        msg::info(refusal);
        AdvEdit1->setFocus();
        return;
    }
    if (o == CallOutcome::Done)
        accept();
}

void TF_Integral::EditRemarksClick()
{
    Memo1->setPlainText(m_state.remarks.join(QLatin1Char('\n')));
    m_state.editingRemarks = true;
    render();
}

void TF_Integral::SaveRemarksClick()
{
    if (!Exec_SQL(money::remarkStatement(m_add, Memo1->toPlainText())))
        return;
    m_state.remarks = TextLines(Memo1->toPlainText().trimmed());
    m_state.editingRemarks = false;
    render();
}

void TF_Integral::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Integral::eventFilter(QObject *watched, QEvent *event)
{
    // The result box sends the focus back to the number.
    if (watched == AdvEdit2 && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(AdvEdit1, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}
