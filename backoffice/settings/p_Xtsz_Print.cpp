/*
 * Runs the print settings dialog: a receipt-printer page and a page of template buttons, stacked
 * behind two radio buttons. The values travel through m_state.form: Load_Print() fills it from
 * SysSetup.ini, render() puts it on the controls, and read() takes the controls back before a
 * handler renders or saves. The constructor creates the widgets and fills the printer list before
 * it loads, because render() needs both in place. Saving runs the number check, read() and
 * printsettings::save in that order, and a refusal leaves the dialog open. The template buttons
 * work outside this state and open a report file directly.
 */
#include "backoffice/settings/p_Xtsz_Print.h"

#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/public/AppPaths.h"
#include "core/receipts/U_Receipts.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/print/RawPrinter.h"
#include "platform/ui/report/ReportEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor calls this once to fill the printer list, so a replacement has to be assigned
// before the dialog is created.
std::function<QStringList()> TF_Xtsz_Print::printerNames = [] { return rawprint::printerNames(); };

TF_Xtsz_Print::TF_Xtsz_Print(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtsz_Print"));
    setWindowTitle(QStringLiteral("打印设置"));
    CheckBox_Dyxp = ui::checkBox(this, "CheckBox_Dyxp", QStringLiteral("是否打印小票"));
    RadioButton_Xp = ui::radioButton(this, "RadioButton_Xp", QStringLiteral("使用小票打印机"));
    RadioButton_Pt = ui::radioButton(this, "RadioButton_Pt", QStringLiteral("使用普通打印机"));

    // The order of the two pages is a contract with render(), which selects index 0 for the
    // receipt page and index 1 for the templates.
    Notebook1 = ui::named(new QStackedWidget(this), "Notebook1");
    Notebook1->addWidget(buildReceiptPage());
    Notebook1->addWidget(buildTemplatePage());

    // dialogFoot() hands its two buttons back through foot, so the members can be set just after
    // the layout is built.
    ui::Foot foot;
    setLayout(ui::column({ui::row({CheckBox_Dyxp, RadioButton_Xp, RadioButton_Pt, ui::stretch()}),
                          ui::stretched(Notebook1),
                          ui::dialogFoot(
                              this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;

    // These four clicks change which page is shown or which boxes are enabled, so the form is read
    // and drawn again. read() has to come first, or render() would put old values over what was
    // just typed. Qt emits clicked for the user's action and not for setChecked(), so render()
    // does not set off this handler again.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{RadioButton_Xp, RadioButton_Pt, CheckBox_Image1,
                                                                       CheckBox_Image2})
        connect(b, &QAbstractButton::clicked, this, [this] {
            read();
            render();
        });
    // Puts the chosen picture's absolute path in the target box; a cancelled file dialog returns
    // an empty name and leaves the box as it was. m_state gets the new path at the next read().
    auto browse = [this](QLineEdit *target) {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("Bitmaps (*.bmp);;JPEG Image File (*.jpg)"));
        if (!file.isEmpty())
            target->setText(QFileInfo(file).absoluteFilePath());
    };
    connect(SpeedButton5, &QToolButton::clicked, this, [browse, this] { browse(AdvEdit_Image1); });
    connect(SpeedButton6, &QToolButton::clicked, this, [browse, this] { browse(AdvEdit_Image2); });

    // The names go in before Load_Print(), because render() looks the saved printer up in this
    // list. An empty printerNames gives an empty list instead of a call that would throw.
    AdvComboBox_Dyj->addItems(printerNames ? printerNames() : QStringList());
    Load_Print();
}

// Page "1", the receipt printer: printer, titles and footers, copies and
// blank lines, the logo and the code pictures, the member's phone.
QWidget *TF_Xtsz_Print::buildReceiptPage()
{
    auto *page1 = ui::named(new QWidget(Notebook1), "1");
    AdvComboBox_Dyj = ui::comboBox(page1, "AdvComboBox_Dyj");
    AdvEdit_Bt1 = ui::lineEdit(page1, "AdvEdit_Bt1", ui::kNotSaved);
    AdvEdit_Bt2 = ui::lineEdit(page1, "AdvEdit_Bt2", ui::kNotSaved);
    AdvEdit_Jz1 = ui::lineEdit(page1, "AdvEdit_Jz1", ui::kNotSaved);
    AdvEdit_Jz2 = ui::lineEdit(page1, "AdvEdit_Jz2", ui::kNotSaved);
    AdvEdit_Dysl = ui::spinBox(page1, "AdvEdit_Dysl");
    AdvEdit_Dykh = ui::spinBox(page1, "AdvEdit_Dykh");
    ui::setNumberCaption(AdvEdit_Dysl, QStringLiteral("小票张数"));
    ui::setNumberCaption(AdvEdit_Dykh, QStringLiteral("小票结尾空行数"));
    // Limits both counts to 0 to 99; a spin box moves a value set outside its range to the nearest
    // limit.
    for (QSpinBox *b : {AdvEdit_Dysl, AdvEdit_Dykh})
        b->setRange(0, 99);
    CheckBox_Image1 = ui::checkBox(page1, "CheckBox_Image1", QStringLiteral("小票开头打印公司图标"));
    AdvEdit_Image1 = ui::lineEdit(page1, "AdvEdit_Image1", ui::kNotSaved);
    SpeedButton5 = ui::speedButton(page1, "SpeedButton5", QStringLiteral("..."));
    CheckBox_Image2 = ui::checkBox(page1, "CheckBox_Image2", QStringLiteral("小票结尾打印二维码"));
    AdvEdit_Image2 = ui::lineEdit(page1, "AdvEdit_Image2", ui::kNotSaved);
    SpeedButton6 = ui::speedButton(page1, "SpeedButton6", QStringLiteral("..."));
    CheckBox_Dylxdh = ui::checkBox(page1, "CheckBox_Dylxdh", QStringLiteral("打印会员电话"));
    page1->setLayout(ui::grid({
        {ui::label(page1, QStringLiteral("选择打印机：")), 0, 0},
        {AdvComboBox_Dyj, 0, 1, 1, 2},
        {ui::label(page1, QStringLiteral("标题一：")), 1, 0},
        {AdvEdit_Bt1, 1, 1, 1, 2},
        {ui::label(page1, QStringLiteral("标题二：")), 2, 0},
        {AdvEdit_Bt2, 2, 1, 1, 2},
        {ui::label(page1, QStringLiteral("脚注一：")), 3, 0},
        {AdvEdit_Jz1, 3, 1, 1, 2},
        {ui::label(page1, QStringLiteral("脚注二：")), 4, 0},
        {AdvEdit_Jz2, 4, 1, 1, 2},
        {ui::row({ui::label(page1, QStringLiteral("打印")), AdvEdit_Dysl, ui::label(page1, QStringLiteral("张小票")),
                  ui::spacing(12), ui::label(page1, QStringLiteral("小票结尾留")), AdvEdit_Dykh,
                  ui::label(page1, QStringLiteral("行空行")), ui::stretch()}),
         5, 0, 1, 3},
        {CheckBox_Image1, 6, 0, 1, 3},
        {ui::label(page1, QStringLiteral("选择图片：")), 7, 0},
        {AdvEdit_Image1, 7, 1},
        {SpeedButton5, 7, 2},
        {CheckBox_Image2, 8, 0, 1, 3},
        {ui::label(page1, QStringLiteral("选择图片：")), 9, 0},
        {AdvEdit_Image2, 9, 1},
        {SpeedButton6, 9, 2},
        {CheckBox_Dylxdh, 10, 0, 1, 3},
    }));
    return page1;
}

// Page "2", the ordinary printer: one button per report template, three
// to a row, each opening its template in the designer.
QWidget *TF_Xtsz_Print::buildTemplatePage()
{
    auto *page2 = ui::named(new QWidget(Notebook1), "2");
    QGridLayout *g2 = ui::grid({});
    page2->setLayout(g2);
    int count = 0;
    // templates() returns the start of an array and writes its length to count, so a template
    // added there gets its button here without a change to this loop.
    const printsettings::Template *t = printsettings::templates(&count);
    for (int i = 0; i < count; ++i) {
        // Names start at 3 because Button1 and Button2 are the dialog's own buttons. Template 4,
        // for example, becomes "Button7" and stands in row 4 / 3 = 1, column 4 % 3 = 1.
        const QByteArray name = "Button" + QByteArray::number(i + 3);
        QPushButton *b = ui::button(page2, name.constData(), QString::fromUtf8(t[i].caption), [this, i] { templateClick(i); });
        // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter could then
        // open a template instead of saving.
        b->setAutoDefault(false);
        g2->addWidget(b, i / 3, i % 3);
    }
    return page2;
}

// Replaces the whole form with what the ini file holds, so anything typed before this call is
// dropped.
void TF_Xtsz_Print::Load_Print()
{
    m_state.form = printsettings::load(IniFile(apppaths::sysSetupIni()));
    render();
}

// Copies the controls into m_state.form without checking them; printsettings::save decides later
// whether the values are accepted.
void TF_Xtsz_Print::read()
{
    printsettings::PrintForm &f = m_state.form;
    f.printReceipt = CheckBox_Dyxp->isChecked();
    // Neither radio button may be checked, as render() leaves them for Kind::None, so that third
    // case is kept and not turned into one of the printers.
    f.kind = RadioButton_Xp->isChecked()   ? printsettings::Kind::Receipt
             : RadioButton_Pt->isChecked() ? printsettings::Kind::Ordinary
                                           : printsettings::Kind::None;
    // Index -1 means nothing is selected and is stored as an empty printer name, which render()
    // turns back into -1.
    f.printer = AdvComboBox_Dyj->currentIndex() >= 0 ? AdvComboBox_Dyj->currentText() : QString();
    f.bt1 = AdvEdit_Bt1->text();
    f.bt2 = AdvEdit_Bt2->text();
    f.jz1 = AdvEdit_Jz1->text();
    f.jz2 = AdvEdit_Jz2->text();
    f.copies = AdvEdit_Dysl->value();
    f.blankLines = AdvEdit_Dykh->value();
    f.logo = CheckBox_Image1->isChecked();
    f.qrCode = CheckBox_Image2->isChecked();
    f.logoPath = AdvEdit_Image1->text();
    f.qrPath = AdvEdit_Image2->text();
    f.phone = CheckBox_Dylxdh->isChecked();
}

void TF_Xtsz_Print::render()
{
    const printsettings::PrintForm &f = m_state.form;
    screen::setChecked(CheckBox_Dyxp, f.printReceipt);
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
    // while each button is cleared and then restored for the next click.
    if (f.kind == printsettings::Kind::None) {
        for (QRadioButton *b : {RadioButton_Xp, RadioButton_Pt}) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        screen::setChecked(f.kind == printsettings::Kind::Receipt ? RadioButton_Xp : RadioButton_Pt, true);
    }
    // Kind::None shows the receipt page too, since the template page is shown for Kind::Ordinary
    // alone.
    Notebook1->setCurrentIndex(f.kind == printsettings::Kind::Ordinary ? 1 : 0);
    // findText() gives -1 for a printer that is not in the list, so the box then shows no
    // selection rather than another printer.
    AdvComboBox_Dyj->setCurrentIndex(f.printer.isEmpty() ? -1 : AdvComboBox_Dyj->findText(f.printer));
    screen::setText(AdvEdit_Bt1, f.bt1);
    screen::setText(AdvEdit_Bt2, f.bt2);
    screen::setText(AdvEdit_Jz1, f.jz1);
    screen::setText(AdvEdit_Jz2, f.jz2);
    screen::setValue(AdvEdit_Dysl, f.copies);
    screen::setValue(AdvEdit_Dykh, f.blankLines);
    screen::setChecked(CheckBox_Image1, f.logo);
    screen::setChecked(CheckBox_Image2, f.qrCode);
    screen::setText(AdvEdit_Image1, f.logoPath);
    screen::setText(AdvEdit_Image2, f.qrPath);
    // Each picture's path box and browse button follow its check box; the path stays visible while
    // they are disabled.
    AdvEdit_Image1->setEnabled(f.logo);
    SpeedButton5->setEnabled(f.logo);
    AdvEdit_Image2->setEnabled(f.qrCode);
    SpeedButton6->setEnabled(f.qrCode);
    screen::setChecked(CheckBox_Dylxdh, f.phone);
}

// Returns true once the form is stored. On a refusal it shows the message, moves the focus to the
// control the refusal names, and returns false so that the caller keeps the dialog open.
bool TF_Xtsz_Print::Save_Print()
{
    // Typing does not update m_state, so the controls are read here and not left to the caller.
    read();
    IniFile ini(apppaths::sysSetupIni());
    const printsettings::Refusal refusal = printsettings::save(ini, m_state.form);
    if (refusal.ok())
        return true;
    msg::info(refusal.message);
    switch (refusal.focus) {
    case printsettings::Focus::Printer: AdvComboBox_Dyj->setFocus(); break;
    case printsettings::Focus::Logo: AdvEdit_Image1->setFocus(); break;
    case printsettings::Focus::QrCode: AdvEdit_Image2->setFocus(); break;
    case printsettings::Focus::None: break;
    }
    return false;
}

void TF_Xtsz_Print::Button1Click()
{
    // Runs before Save_Print(), so a number box that fails the check stops the click before
    // anything is read or written.
    if (!ui::checkNumberBoxes(this))
        return;
    if (!Save_Print())
        return;
    msg::info(QStringLiteral("保存成功！"));
    accept();
}

void TF_Xtsz_Print::templateClick(int n)
{
    int count = 0;
    const printsettings::Template *t = printsettings::templates(&count);
    // The method is public and can be called with any number, so n is checked before it indexes
    // the array: with nine templates, 8 passes and 9 returns without effect.
    if (n < 0 || n >= count)
        return;
    const QString path = ReportTemplatePath(QString::fromLatin1(t[n].file));
    // The editor would start an empty template; a missing file is an error
    // the operator should see.
    if (!QFileInfo::exists(path)) {
        msg::error(QStringLiteral("模板文件不存在：%1").arg(path));
        return;
    }
    ReportEditor::editTemplate(path, this);
}

// The dialog does its own saving and shows its own messages, so the result of execDialog() is not
// needed here.
void Open_Xtsz_Print()
{
    TF_Xtsz_Print dlg;
    lists::execDialog(&dlg);
}
