/*
 * Three modal dialogs work on one member: changing the card number, changing the password, and
 * adding or deducting points. Each copies its input, checks what was typed, saves, and closes with
 * accept() once the save succeeded; a refused or failed save leaves it open with the typed text.
 * The card and password dialogs fill their result after the save and before accept(), so it is
 * meaningful to the caller only when the dialog was accepted. Displayed values are kept in m_state
 * and written to the controls by render(), so handlers change the state first and then render.
 */
#include "members/money/CardDialogs.h"

#include "contract/packets/MoneyPackets.h"
#include "contract/packets/PointsPacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/PublicText.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "members/logic/MoneyLogic.h"
#include "core/lists/PickerKit.h"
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
#include <QVBoxLayout>

namespace {

// "caption: widget" rows, `perLine` pairs to a line.
// Enter in the box runs `action`.
void onEnter(QLineEdit *e, QObject *context, const std::function<void()> &action)
{
    // The context object bounds the connection: Qt drops it when the dialog is destroyed, so the
    // action's captured `this` cannot be used afterwards.
    QObject::connect(e, &QLineEdit::returnPressed, context, action);
}

} // namespace

// ---- card change ------------------------------------------------------------------------

TF_Hygl_Hyhk::TF_Hygl_Hyhk(const Input &in, QWidget *parent) : QDialog(parent), m_in(in), m_state{in}
{
    setObjectName(QStringLiteral("F_Hygl_Hyhk"));
    setWindowTitle(QStringLiteral("会员换卡"));
    // The labels start empty; the render() at the end of the constructor fills them from m_state,
    // which was initialised from the same input as m_in.
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Hylx = ui::label(this, QString(), "Label_Hylx");
    Label_Dqrq = ui::label(this, QString(), "Label_Dqrq");
    Label_Ykh = ui::label(this, QString(), "Label_Ykh");
    AdvEdit_Hykh = ui::lineEdit(this, "AdvEdit_Hykh", packets::cardChangeFields(), "Xkh");
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::cardChangeFields(), "bz");
    ui::Foot foot;
    setLayout(ui::column({ui::captionGrid(this, {{QStringLiteral("会员卡号："), Label_Hykh},
                                          {QStringLiteral("会员姓名："), Label_Hymc},
                                          {QStringLiteral("会员类型："), Label_Hylx},
                                          {QStringLiteral("到期日期："), Label_Dqrq},
                                          {QStringLiteral("原卡号："), Label_Ykh},
                                          {QStringLiteral("新卡号："), AdvEdit_Hykh},
                                          {QStringLiteral("备注信息："), AdvEdit_Bz}}),
                          ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    // dialogFoot() fills `foot` while the layout is being built, so the button pointers can be
    // taken from it only after setLayout().
    Button1 = foot.ok;
    Button2 = foot.exit;
    onEnter(AdvEdit_Hykh, this, [this] { Button1Click(); });
    onEnter(AdvEdit_Bz, this, [this] { Button1Click(); });
    render();
}

// Writes the labels and leaves the two edit boxes alone, so calling it does not disturb typed
// text. The current card number appears twice, as the member's number and as the old one beside
// the new.
void TF_Hygl_Hyhk::render()
{
    screen::setText(Label_Hykh, m_state.member.hykh);
    screen::setText(Label_Hymc, m_state.member.hymc);
    screen::setText(Label_Hylx, m_state.member.hylx);
    screen::setText(Label_Dqrq, m_state.member.dqrq);
    screen::setText(Label_Ykh, m_state.member.hykh);
}

void TF_Hygl_Hyhk::Button1Click()
{
    // The trimmed number is used for the emptiness check, the packet, the result and the file
    // names alike: " 1002 " becomes "1002" everywhere, and a box holding just spaces counts as
    // empty.
    const QString newCard = AdvEdit_Hykh->text().trimmed();
    if (newCard.isEmpty()) {
        msg::info(packets::emptyCardNumberText());
        AdvEdit_Hykh->setFocus();
        return;
    }
    // Whether the number is free, and may name a file, the server decides.
    money::fillCardChangePacket(CDS, m_state.member.hykh, newCard, AdvEdit_Bz->text(), U_Name, Chain_ID);
    const Packet p = CDS.toPacket();
    {
        // The block limits the lifetime of `saving` to the server call; it is gone before the
        // files are renamed and before the message box waits for the operator.
        const Saving saving(QStringLiteral("会员%1换卡").arg(m_state.member.hykh));

        // On failure the handler returns before the result is set or a file is touched, so the
        // local files keep the old number as long as the change is not known to be saved.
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
    // Escape closes as a cancel. Other keys go to QDialog, which provides the default-button
    // handling of Enter.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- password -----------------------------------------------------------------------------

TF_Hygl_Xgmm::TF_Hygl_Xgmm(const Input &in, QWidget *parent) : QDialog(parent), m_in(in), m_state{in.hykh, in.hymc}
{
    setObjectName(QStringLiteral("F_Hygl_Xgmm"));
    setWindowTitle(QStringLiteral("修改会员密码"));
    Label2 = ui::label(this, QString(), "Label2");
    Label4 = ui::label(this, QString(), "Label4");
    AdvEdit_yMm = ui::lineEdit(this, "AdvEdit_yMm", ui::kNotSaved);
    AdvEdit_Mm1 = ui::lineEdit(this, "AdvEdit_Mm1", ui::kNotSaved);
    AdvEdit_Mm2 = ui::lineEdit(this, "AdvEdit_Mm2", ui::kNotSaved);
    // All three passwords are masked while typed, the old one included.
    for (QLineEdit *e : {AdvEdit_yMm, AdvEdit_Mm1, AdvEdit_Mm2})
        e->setEchoMode(QLineEdit::Password);
    ui::Foot foot;
    setLayout(ui::column({ui::captionGrid(this, {{QStringLiteral("会员卡号："), Label2},
                                          {QStringLiteral("会员姓名："), Label4},
                                          {QStringLiteral("原密码："), AdvEdit_yMm},
                                          {QStringLiteral("新密码："), AdvEdit_Mm1},
                                          {QStringLiteral("确认密码："), AdvEdit_Mm2}}),
                          ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    onEnter(AdvEdit_Mm2, this, [this] { Button1Click(); });
    render();
}

void TF_Hygl_Xgmm::render()
{
    screen::setText(Label2, m_state.hykh);
    screen::setText(Label4, m_state.hymc);
}

void TF_Hygl_Xgmm::Button1Click()
{
    // The old password is compared against m_in.Ymm, the value handed over when the dialog opened;
    // it is not read again here. The texts are passed untrimmed, so spaces count as part of a
    // password.
    const money::Refusal r = money::checkPasswordChange(m_in.Ymm, AdvEdit_yMm->text(), AdvEdit_Mm1->text(), AdvEdit_Mm2->text());
    // A refusal about the old password puts the focus in that box; any other refusal goes to the
    // first new-password box rather than the confirmation.
    if (!r.ok()) {
        msg::info(r.message);
        (r.focus == money::Focus::Old ? AdvEdit_yMm : AdvEdit_Mm1)->setFocus();
        return;
    }
    // The value from storedPasswordFor(), not the typed text, goes both into the statement and
    // into the result, so the caller receives exactly what was written.
    const QString stored = money::storedPasswordFor(AdvEdit_Mm1->text());
    const Saving saving(QStringLiteral("会员%1密码修改").arg(m_in.hykh));
    if (!Exec_SQL(money::passwordStatement(m_in.hykh, stored), saving))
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
    // One class serves both directions. m_add picks the object name and title here, and later the
    // caption, the remark column in Xtcs, the arithmetic and the checks.
    setObjectName(add ? QStringLiteral("F_Integral_Add") : QStringLiteral("F_Integral_Dec"));
    setWindowTitle(add ? QStringLiteral("会员积分增加") : QStringLiteral("会员积分减少"));
    QGroupBox *info = buildMemberBox();
    QGroupBox *pts = buildPointsBox();
    QWidget *memo = buildRemarksPanel();
    ui::Foot foot;
    setLayout(ui::column({info, pts, memo, ui::dialogFoot(this, QStringLiteral("保存(F5)"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;

    // textEdited fires for the operator's typing but not for setText(), so the render() inside
    // AdvEdit1Change, which writes this box, does not call the handler again.
    connect(AdvEdit1, &QLineEdit::textEdited, this, &TF_Integral::AdvEdit1Change);
    onEnter(AdvEdit1, this, [this] { AdvComboBox1->setFocus(); });
    AdvEdit2->installEventFilter(this);

    // The remark choices are one text column of Xtcs, one choice per line. If the read fails or
    // returns no row the list stays empty, and a remark can still be typed because the combo box
    // is editable.
    DataSet ds;
    if (Select_SQL(QStringLiteral("select ") + money::remarkColumn(add) + QStringLiteral(" from Xtcs"), ds) && !ds.isEmpty())
        m_state.remarks = TextLines(ds.value(0).toString());
    AdvComboBox1->addItems(m_state.remarks);
    // Adding items to an empty combo box selects the first one; -1 undoes that, so no remark is
    // booked unless the operator picks or types one.
    AdvComboBox1->setCurrentIndex(-1);
    m_state.remaining = in.hyjf;
    render();
}

QGroupBox *TF_Integral::buildMemberBox()
{
    // These four values come straight from m_in and do not change while the dialog is open, which
    // is why render() leaves them out.
    Label2 = ui::label(this, m_in.hykh, "Label2");
    Label4 = ui::label(this, m_in.hymc, "Label4");
    Label6 = ui::label(this, money::money2(m_in.xfje), "Label6");
    Label8 = ui::label(this, QString::number(m_in.hyjf), "Label8");
    return ui::group(this, QStringLiteral("会员信息"),
                     ui::captionGrid(this,
                              {{QStringLiteral("会员卡号："), Label2},
                               {QStringLiteral("会员姓名："), Label4},
                               {QStringLiteral("累计消费："), Label6},
                               {QStringLiteral("当前积分："), Label8}},
                              2));
}

QGroupBox *TF_Integral::buildPointsBox()
{
    // The points to take off: a whole number, nine digits at most.
    AdvEdit1 = ui::countBox(this, "AdvEdit1", 0, 999999999);
    AdvEdit1->clear();
    AdvEdit2 = ui::lineEdit(this, "AdvEdit2", ui::kNotSaved);
    AdvEdit2->setReadOnly(true);
    AdvComboBox1 = ui::comboBox(this, "AdvComboBox1", true);
    // The limit acts on the combo box's line edit, so it cuts typed text and also a longer choice
    // picked from the list.
    AdvComboBox1->lineEdit()->setMaxLength(packets::kPointsRemarkSize);
    Button3 = ui::button(this, "Button3", QStringLiteral("编辑备注信息"), [this] { EditRemarksClick(); });
    // QDialog makes its push buttons auto-default, so Enter could otherwise press this button and
    // open the remarks editor in place of saving.
    Button3->setAutoDefault(false);
    QGridLayout *g = ui::grid({
        {ui::label(this, m_add ? QStringLiteral("积分增加：") : QStringLiteral("积分减少：")), 0, 0},
        {AdvEdit1, 0, 1},
        {ui::label(this, QStringLiteral("剩余积分：")), 0, 2},
        {AdvEdit2, 0, 3},
        {ui::label(this, QStringLiteral("积分备注：")), 1, 0},
        {AdvComboBox1, 1, 1, 1, 2},
        {Button3, 1, 3},
    });
    return ui::group(this, QStringLiteral("积分信息"), g);
}

// The remark choices' editor, shown by "编辑备注信息".
QWidget *TF_Integral::buildRemarksPanel()
{
    Panel1 = ui::named(new QWidget(this), "Panel1");
    Memo1 = ui::plainTextEdit(Panel1, "Memo1", ui::kNotSaved);
    QPushButton *memoSave = ui::button(Panel1, "Button4", QStringLiteral("保存"), [this] { SaveRemarksClick(); });
    // Leaving the editor drops the text in Memo1; the next opening refills it from
    // m_state.remarks.
    QPushButton *memoQuit = ui::button(Panel1, "Button5", QStringLiteral("退出"), [this] {
        m_state.editingRemarks = false;
        render();
    });
    for (QPushButton *b : {memoSave, memoQuit})
        b->setAutoDefault(false);
    Panel1->setLayout(ui::column({Memo1, ui::row({ui::stretch(), memoSave, memoQuit})}));
    return Panel1;
}

// AdvEdit1 is overwritten from m_state.typed, so a handler must copy the box into the state before
// rendering or the operator's input is lost.
void TF_Integral::render()
{
    screen::setText(AdvEdit1, m_state.typed);
    // The remaining points are shown while ui::holdNumbers() accepts the number box; otherwise the
    // result box is blank, even though m_state.remaining still holds a value.
    screen::setText(AdvEdit2, ui::holdNumbers({AdvEdit1}) ? QString::number(m_state.remaining) : QString());
    if (AdvComboBox1->count() != m_state.remarks.size()) {
        // clear() also empties the editable text, so a remark already typed is saved first and put
        // back after the refill.
        const QString typed = AdvComboBox1->currentText();
        AdvComboBox1->clear();
        AdvComboBox1->addItems(m_state.remarks);
        AdvComboBox1->setEditText(typed);
    }
    Panel1->setVisible(m_state.editingRemarks);
}

// Each edit recalculates from the opening balance m_in.hyjf, not from the previous remainder.
// Typing "3" and then "30" passes 3 and then 30 with the same balance, so keystrokes do not add
// up.
void TF_Integral::AdvEdit1Change()
{
    m_state.typed = AdvEdit1->text();
    m_state.remaining = money::remainingPoints(m_in.hyjf, money::pointsOf(m_state.typed), m_add);
    render();
}

// The box checks run first, then the amount is read again from the control and checked against the
// balance from when the dialog opened; adjustPoints() is reached only if both pass.
void TF_Integral::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    m_state.typed = AdvEdit1->text();
    const int n = money::pointsOf(m_state.typed);
    const money::Refusal r = money::checkPoints(m_in.hyjf, n, m_add);
    if (!r.ok()) {
        msg::info(r.message);
        AdvEdit1->setFocus();
        return;
    }
    QString refusal;
    // Refused shows the returned reason and goes back to the number, Done closes the dialog, and
    // any other outcome leaves it open with the input intact and no message from this method.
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
    // The second argument keeps the two lists apart: QString::number() turns the bool into 1 or 0,
    // giving "pointsremarks:1" for adding and "pointsremarks:0" for deducting.
    const Saving saving(QStringLiteral("积分备注保存"), QStringLiteral("pointsremarks:") + QString::number(m_add));
    // This local owns the bytes that constData() points to in the call below, so it has to stay
    // alive until Exec_SQL returns.
    const QByteArray column = money::remarkColumn(m_add).toLatin1();
    if (!Exec_SQL(money::remarkStatement(m_add, Memo1->toPlainText()), saving,
                  {{"Xtcs", column.constData(), money::remarkText(Memo1->toPlainText())}}))
        return;
    // The choices in memory change only after the write succeeded; on failure the editor stays
    // open with its text. Trimming keeps blank lines at either end from becoming choices:
    // "\nA\nB\n" is split as "A\nB".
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
    // F5 takes the same path as the save button, including all its checks.
    if (event->key() == Qt::Key_F5) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The focus change is queued because FocusIn arrives while Qt is still moving the focus; the call
// runs once that is finished. qOverload<>() selects the setFocus() without arguments. The event is
// still passed on, so AdvEdit2 handles it normally.
bool TF_Integral::eventFilter(QObject *watched, QEvent *event)
{
    // The result box sends the focus back to the number.
    if (watched == AdvEdit2 && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(AdvEdit1, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}
