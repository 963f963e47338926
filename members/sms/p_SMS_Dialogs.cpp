/*
 * Builds the dialogs that gather phone numbers from a text file or a spreadsheet column, and the
 * one that changes the gateway password. The two imports keep their source, the file's text or the
 * sheet, and work the numbers out from it again when the separator or column changes; the shared
 * base then shows them in the memo and counts them. Edits typed in the memo flow back into the
 * same stored numbers, which the outcome is taken from. The password dialog checks the input
 * locally, then asks the gateway, then updates the running program, and writes the database row
 * last.
 */
#include "members/sms/p_SMS_Dialogs.h"

#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "members/logic/SmsCentreLogic.h"
#include "platform/base/text/Gbk.h"
#include "platform/base/ui/MessageSink.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <mutex>

namespace {

// A text file of numbers: UTF-8 when it reads as such, else the Chinese
// ANSI code page the studio's PCs write.
QString fileText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // held back for a next chunk, so the whole file is judged in this one call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // The error flag means something only after the decode above. A byte-order mark still in front
    // is dropped so that it does not stick to the first number.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return gbk::fromAnsi(bytes);
}

} // namespace

// --- TSmsNumberImport ---------------------------------------------------------------

TSmsNumberImport::TSmsNumberImport(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入手机号"));
    Memo1 = ui::plainTextEdit(this, "Memo1", ui::kNotSaved);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Label_Count = ui::label(this, smscentre::phonesCounterText(QString()), "Label_Count");
    Button1 = ui::button(this, "Button1", QStringLiteral("确定"));
    Button2 = ui::button(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The memo is read first, otherwise render() would put the older numbers back over what was
    // just typed. Neither function is virtual, so these are the base versions: typing refreshes
    // the counter but never runs the import's own render(), which would replace the edit.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        read();
        render();
    });
    resize(460, 420);
}

// The base makes these widgets but sets no layout, so a derived constructor has to call this once
// its own controls are in v.
void TSmsNumberImport::addNumbers(QVBoxLayout *v)
{
    ui::add(v, {Memo1, Label_Count, ui::row({ui::stretch(), Button1, Button2})});
    v->setStretchFactor(Memo1, 1);
}

void TSmsNumberImport::read()
{
    m_numbers.numbers = Memo1->toPlainText();
}

void TSmsNumberImport::render()
{
    screen::setText(Memo1, m_numbers.numbers);
    screen::setText(Label_Count, smscentre::phonesCounterText(m_numbers.numbers));
}

// Only the ends are trimmed; blank lines between numbers stay in the text.
TSmsNumberImport::Result TSmsNumberImport::outcome() const
{
    return {m_numbers.numbers.trimmed()};
}

void TSmsNumberImport::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- TF_SMS_Txt ---------------------------------------------------------------------

TF_SMS_Txt::TF_SMS_Txt(QWidget *parent) : TSmsNumberImport(parent)
{
    setObjectName(QStringLiteral("F_SMS_Txt"));
    Button_File = ui::button(this, "Button_File", QStringLiteral("选择文件"));
    QGroupBox *group = ui::groupBox(this, QStringLiteral("选择手机号之间的分隔符："));
    RadioGroup1 = new QButtonGroup(this);
    const char *captions[] = {"回车", "逗号(,)", "分号(;)", "空格( )", "其它"};
    QRadioButton *radios[5];
    // The button ids are the Separator values, 0 for Return up to 4 for Other. The cast in the
    // click handler and the button lookup in render() both rely on it, so captions and enum must
    // keep the same order.
    for (int i = 0; i < 5; ++i) {
        radios[i] = ui::radioButton(group, ("RadioButton" + QByteArray::number(i + 1)).constData(), QString::fromUtf8(captions[i]));
        RadioGroup1->addButton(radios[i], i);
    }
    Edit1 = ui::lineEdit(group, "Edit1", ui::kNotSaved);
    Edit1->setMaximumWidth(60);
    group->setLayout(ui::row({radios[0], radios[1], radios[2], radios[3], radios[4], Edit1}));
    auto *note = ui::label(this, QStringLiteral("您导入的文本文件中手机号之间是什么分隔的，系统会自动转换成回车。"));
    note->setWordWrap(true);
    QVBoxLayout *v = ui::column({Button_File, group, note});
    v->setAlignment(Button_File, Qt::AlignLeft);
    addNumbers(v);
    setLayout(v);

    connect(Button_File, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.txt (*.txt)"));
        if (!path.isEmpty())
            openFile(path);
    });
    // idClicked comes from a click only, not from the setChecked in render(), so the two do not
    // call each other in a loop.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { chooseSeparator(Separator(id)); });
    connect(Edit1, &QLineEdit::editingFinished, this, &TF_SMS_Txt::otherSeparatorLeft);
    render();
}

// A file that cannot be opened returns before m_state is touched, so the earlier text and numbers
// remain.
bool TF_SMS_Txt::openFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        msg::error(f.errorString());
        return false;
    }
    QString text = fileText(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_state.remembered = text.trimmed();
    // A new file starts again at Return, even if Comma was chosen for the previous one; the
    // separator typed for Other is kept.
    m_state.separator = Return;
    render();
    return true;
}

void TF_SMS_Txt::chooseSeparator(Separator s)
{
    m_state.separator = s;
    if (s == Other)
        Edit1->setFocus();
    render();
}

// The typed text is stored whatever radio button is chosen, so picking Other later finds it; the
// numbers are split again now only if Other is already chosen.
void TF_SMS_Txt::otherSeparatorLeft()
{
    m_state.other = Edit1->text();
    if (m_state.separator == Other)
        render();
}

// Splits the remembered file text, not the memo, so trying Comma and then Semicolon starts from
// the same text both times. Edits made by hand in the memo are replaced.
void TF_SMS_Txt::render()
{
    static const char *const kSeparators[] = {"", ",", ";", " "};
    // The table has four entries, 0 to 3. Other is 4 and must be caught before the lookup, or it
    // would read past the end.
    const QString sep = m_state.separator == Other ? m_state.other
                                                   : QString::fromLatin1(kSeparators[int(m_state.separator)]);
    m_numbers.numbers = smscentre::splitNumbers(m_state.remembered, sep);
    screen::setChecked(RadioGroup1->button(int(m_state.separator)), true);
    TSmsNumberImport::render();
}

// --- TF_SMS_Excel -----------------------------------------------------------------------

TF_SMS_Excel::TF_SMS_Excel(QWidget *parent) : TSmsNumberImport(parent)
{
    setObjectName(QStringLiteral("F_SMS_Excel"));
    QLabel *before = ui::label(this, QStringLiteral("选择的EXCEL文件中第"));
    Edit1 = ui::lineEdit(this, "Edit1", ui::kNotSaved);
    // Filled before textChanged is connected below, so setting the starting column does not set
    // off an import.
    Edit1->setText(QString::number(m_state.column));
    Edit1->setMaximumWidth(50);
    QLabel *after = ui::label(this, QStringLiteral("列为要导入的手机号"));
    Button_File = ui::button(this, "Button_File", QStringLiteral("选择文件"));
    QVBoxLayout *v = ui::column({ui::row({before, Edit1, after, ui::stretch(), Button_File})});
    addNumbers(v);
    setLayout(v);

    connect(Button_File, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.xls;*.xlsx (*.xls *.xlsx)"));
        if (!path.isEmpty())
            openFile(path);
    });
    // Runs at each change of the text, not when the box is left: typing 12 into an empty box asks
    // for column 1 and then for column 12.
    connect(Edit1, &QLineEdit::textChanged, this, &TF_SMS_Excel::Import);
}

bool TF_SMS_Excel::openFile(const QString &path)
{
    QString error;
    xls::Sheet sheet;
    if (!xls::readFirstSheet(path, &sheet, &error)) {
        msg::error(QStringLiteral("打开EXCEL失败,错误信息:") + error);
        return false;
    }
    // Replaced only after a successful read, so a failed one keeps the previous sheet. If the box
    // names no column at this point, the sheet is stored but the memo is not refilled until the
    // box changes.
    m_state.sheet = sheet;
    Import();
    return true;
}

void TF_SMS_Excel::Import()
{
    // A box that asks for no column leaves the numbers as they are, edits
    // included.
    if (read())
        render();
}

// Hides the base read(), which takes the memo's text; this one takes the column box.
bool TF_SMS_Excel::read()
{
    return smscentre::importColumn(Edit1->text(), &m_state.column);
}

void TF_SMS_Excel::render()
{
    m_numbers.numbers = smscentre::columnValues(m_state.sheet, m_state.column).join(QLatin1Char('\n'));
    TSmsNumberImport::render();
}

// --- TF_SMS_Pass ---------------------------------------------------------------------------

TF_SMS_Pass::TF_SMS_Pass(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS_Pass"));
    setWindowTitle(QStringLiteral("修改密码"));
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    AdvEdit2 = ui::lineEdit(this, "AdvEdit2", ui::kNotSaved);
    AdvEdit3 = ui::lineEdit(this, "AdvEdit3", ui::kNotSaved);
    for (QLineEdit *e : {AdvEdit1, AdvEdit2, AdvEdit3}) {
        e->setEchoMode(QLineEdit::Password);
        // Lets eventFilter() see Enter before the box itself does.
        e->installEventFilter(this);
    }
    // The form's captions become children here, before the note and the
    // buttons, as they always were.
    QVBoxLayout *v = ui::column({ui::form({{QStringLiteral("原始密码："), AdvEdit1},
                                           {QStringLiteral("新密码："), AdvEdit2},
                                           {QStringLiteral("确认密码："), AdvEdit3}})});
    setLayout(v);
    QLabel *note = ui::label(this, QStringLiteral("修改密码之前请先确认用户状态为已登录"));
    Button1 = ui::button(this, "Button1", QStringLiteral("确认修改"));
    Button2 = ui::button(this, "Button2", QStringLiteral("退出"));
    ui::add(v, {note, ui::row({ui::stretch(), Button1, Button2})});
    // Ties the dialog to the size its layout asks for, so it cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, &TF_SMS_Pass::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Enter moves from the first box to the second, then to the third, and there submits the form.
bool TF_SMS_Pass::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == AdvEdit1)
                AdvEdit2->setFocus();
            else if (o == AdvEdit2)
                AdvEdit3->setFocus();
            else if (o == AdvEdit3)
                Button1Click();
            else
                return QDialog::eventFilter(o, e);
            // The key is used up here; passed on, it could also press the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TF_SMS_Pass::Button1Click()
{
    QString current;
    {
        // The lock covers just the copy, so it is not held while a message box is open or the
        // gateway is being asked.
        std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
        current = SMS_Pass;
    }
    const smscentre::PasswordCheck check =
        smscentre::checkPasswordChange(AdvEdit1->text(), AdvEdit2->text(), AdvEdit3->text(), current);
    // An empty message means the input passed. Otherwise focus 1 points at the old password, and
    // any other value at the new one.
    if (!check.message.isEmpty()) {
        msg::info(check.message);
        (check.focus == 1 ? AdvEdit1 : AdvEdit2)->setFocus();
        return;
    }
    const QString fresh = AdvEdit2->text();
    const int r = SMS_Xgmm(fresh);
    // Zero is the gateway's success. On any other answer the program's password, the result and
    // the row stay as they were, and the dialog stays open for another try.
    if (r != 0) {
        msg::info(smscentre::passwordChangeAnswer(r));
        return;
    }
    // The gateway has the new password now: the program uses it from here
    // on whether or not the row below is written.
    smscentre::applyPassword(fresh);
    // Set before the row is written, so outcome() has the new password even when the write fails
    // and the dialog is then left with the exit button.
    m_result.password = fresh;
    const Saving saving(QStringLiteral("短信密码修改"));
    if (!Exec_SQL(smscentre::passwordStatement(fresh), saving))
        return; // the call path said why; the dialog stays open
    msg::info(smscentre::passwordChangeAnswer(0));
    accept();
}
