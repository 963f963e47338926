/*
 * Books private lessons against one of a member's packages. The constructor builds the dialog and
 * loads the member's usable packages; when another row becomes current, PackageChange() copies it
 * into m_state and render() writes that to the labels. Button1Click() goes back to the data set
 * row rather than the labels, lets lessons::checkUse() judge the entry, sends the packet to the
 * server and sets m_result before accept(). A refusal or a failed call leaves the dialog open with
 * the entries as typed.
 */
#include "members/lessons/p_Hyxf_Sjxf.h"

#include "contract/ServerProxy.h"
#include "contract/packets/LessonPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves as object name, ini section and key of the grid layouts, so with another name the stored
// print option would read as its default, false.
const QString kSection = QStringLiteral("F_Hyxf_Sjxf");

} // namespace

TF_Hyxf_Sjxf::TF_Hyxf_Sjxf(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("私教消费"));

    QGroupBox *memberBox = ui::groupBox(this, QStringLiteral("会员信息"));
    QGridLayout *mg = ui::on(memberBox, ui::grid({}));
    // render() shows this copy; the save takes card, name and type from the constant m_in.
    m_state.member = in;
    Label_Hykh = ui::label(memberBox, QString(), "Label_Hykh");
    Label_Hymc = ui::label(memberBox, QString(), "Label_Hymc");
    Label_Hylx = ui::label(memberBox, QString(), "Label_Hylx");
    Label_Knje = ui::label(memberBox, QString(), "Label_Knje");
    Label_Cs = ui::label(memberBox, QString(), "Label_Cs");
    Label_Dqrq = ui::label(memberBox, QString(), "Label_Dqrq");
    const struct {
        const char *caption;
        QLabel *value;
    } memberRows[] = {{"会员卡号：", Label_Hykh}, {"会员姓名：", Label_Hymc}, {"会员类型：", Label_Hylx},
                      {"卡内余额：", Label_Knje}, {"私教次数：", Label_Cs},   {"到期日期：", Label_Dqrq}};
    int i = 0;
    for (const auto &r : memberRows) {
        // Three caption and value pairs to a row, six columns in all: i = 4 goes to row 4 / 3 = 1,
        // caption in column 2, value in column 3.
        mg->addWidget(ui::label(memberBox, QString::fromUtf8(r.caption)), i / 3, (i % 3) * 2);
        mg->addWidget(r.value, i / 3, (i % 3) * 2 + 1);
        ++i;
    }

    QGroupBox *useBox = ui::groupBox(this, QStringLiteral("私教消费情况"));
    QGridLayout *ug = ui::on(useBox, ui::grid({}));
    DBGridEh2 = lists::listGrid(useBox, "DBGridEh2", &CDS_Sjmx,
                                {{"Sjgl_Gmrq", "购买日期", 90, lists::Foot::Count}, {"Sjgl_Ygmc", "教练姓名", 80},
                                 {"Sjgl_Xmmc", "项目名称", 100}, {"Sjgl_Sl", "购买次数", 60, lists::Foot::Sum, 0},
                                 {"Sjgl_Sysl", "剩余次数", 60, lists::Foot::Sum, 0}, {"Sjgl_Dqrq", "有效期至", 90},
                                 {"Sjgl_Zt", "状态", 50}, {"Sjgl_Bz", "备注", 120}},
                                QStringLiteral("该会员可用私教明细"));
    Label_Jsjl = ui::label(useBox, QString(), "Label_Jsjl");
    Label_Xmmc = ui::label(useBox, QString(), "Label_Xmmc");
    Label_Sycs = ui::label(useBox, QString(), "Label_Sycs");
    DateTimePicker_Xfrq = ui::datePicker(useBox, "DateTimePicker_Xfrq");
    AdvEdit_Sl = ui::countBox(useBox, "AdvEdit_Sl", 1);
    AdvEdit_Sl->setText(QStringLiteral("1"));
    AdvEdit_Bz = ui::lineEdit(useBox, "AdvEdit_Bz", packets::lessonUseFields(), "bz");
    ug->addWidget(DBGridEh2, 0, 0, 1, 6);
    const struct {
        const char *caption;
        QWidget *w;
    } useRows[] = {{"教练姓名：", Label_Jsjl}, {"项目名称：", Label_Xmmc}, {"剩余次数：", Label_Sycs},
                   {"消费日期：", DateTimePicker_Xfrq}, {"消费次数：", AdvEdit_Sl}, {"备注信息：", AdvEdit_Bz}};
    // The counter is shared with the member rows and has to start again at 0.
    i = 0;
    for (const auto &r : useRows) {
        // Row 0 belongs to the package grid, hence the added 1: the remark, i = 5, lands in row 2,
        // columns 4 and 5.
        ug->addWidget(ui::label(useBox, QString::fromUtf8(r.caption)), 1 + i / 3, (i % 3) * 2);
        ug->addWidget(r.w, 1 + i / 3, (i % 3) * 2 + 1);
        ++i;
    }

    CheckBox2 = ui::checkBox(this, "CheckBox2", QStringLiteral("保存后打印消费小票"));
    ui::Foot foot;
    QHBoxLayout *buttons = ui::footButtons(this, QStringLiteral("保存"), foot);
    buttons->insertWidget(0, CheckBox2);
    Button1 = foot.ok;
    Button2 = foot.exit;
    auto *lay = ui::column({memberBox});
    lay->addWidget(useBox, 1);
    lay->addLayout(buttons);
    setLayout(lay);

    // Has to precede the PackageChange() below, whose render() sets the check box from this value.
    m_state.printReceipt = IniFile(apppaths::sysSetupIni()).readBool(kSection, QStringLiteral("CheckBox2"), false);
    RestoreGridLayouts(this, kSection);

    // Connected once all labels exist, since PackageChange() writes to them through render().
    connect(&CDS_Sjmx, &DataSet::currentChanged, this, &TF_Hyxf_Sjxf::PackageChange);
    // Qt emits clicked for the user's clicks but not for setChecked(), so showing the stored
    // option does not count as a choice.
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_Hyxf_Sjxf::CheckBox2Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Hyxf_Sjxf::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    AdvEdit_Sl->installEventFilter(this);
    AdvEdit_Bz->installEventFilter(this);

    // With a blank card no query runs; the save then finds no row and passes hasPackage = false to
    // the check.
    if (!in.hykh.trimmed().isEmpty())
        Select_SQL(lessons::usablePackagesSql(in.hykh.trimmed()), CDS_Sjmx);
    // Called directly so that the member's labels are filled even when no package row became
    // current.
    PackageChange();
}

TF_Hyxf_Sjxf::~TF_Hyxf_Sjxf()
{
    // The base class destructors delete the child widgets after this body, so the grid still
    // exists while its layout is saved.
    SaveGridLayouts(this, kSection);
}

// Leaves the date, count and remark boxes alone, so what was typed there survives a change of
// package.
void TF_Hyxf_Sjxf::render()
{
    const Input &m = m_state.member;
    screen::setText(Label_Hykh, m.hykh);
    screen::setText(Label_Hymc, m.hymc);
    screen::setText(Label_Hylx, m.hylx);
    screen::setText(Label_Knje, m.knje);
    screen::setText(Label_Cs, QString::number(m.lessons));
    screen::setText(Label_Dqrq, m.dqrq);
    screen::setText(Label_Jsjl, m_state.coach);
    screen::setText(Label_Xmmc, m_state.item);
    screen::setText(Label_Sycs, m_state.left);
    screen::setChecked(CheckBox2, m_state.printReceipt);
}

void TF_Hyxf_Sjxf::PackageChange()
{
    // Without a current row the three texts become empty, or the labels would go on showing the
    // package before.
    const bool row = CDS_Sjmx.active() && !CDS_Sjmx.isEmpty() && CDS_Sjmx.currentRow() >= 0;
    m_state.coach = row ? CDS_Sjmx.asString(QStringLiteral("Sjgl_Ygmc")) : QString();
    m_state.item = row ? CDS_Sjmx.asString(QStringLiteral("Sjgl_Xmmc")) : QString();
    m_state.left = row ? CDS_Sjmx.asString(QStringLiteral("Sjgl_Sysl")) : QString();
    render();
}

void TF_Hyxf_Sjxf::CheckBox2Click()
{
    m_state.printReceipt = CheckBox2->isChecked();
    // Written at the click and not at the save, so the choice lasts even if the dialog is
    // cancelled.
    IniFile(apppaths::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox2"), m_state.printReceipt);
    render();
}

void TF_Hyxf_Sjxf::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    // Read from the data set again because m_state has no expiry date and holds the remaining
    // count only as text.
    const bool row = CDS_Sjmx.active() && !CDS_Sjmx.isEmpty() && CDS_Sjmx.currentRow() >= 0;
    lessons::UseForm f;
    f.hasPackage = row;
    f.expiry = row ? CDS_Sjmx.asString(QStringLiteral("Sjgl_Dqrq")) : QString();
    f.left = row ? CDS_Sjmx.asInteger(QStringLiteral("Sjgl_Sysl")) : 0;
    // The count goes to the check as typed; quantityOf() turns it into a number only after the
    // check has passed.
    f.quantity = AdvEdit_Sl->text();
    f.today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const lessons::Refusal refusal = lessons::checkUse(f);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        // The focus goes to the count whatever the reason for the refusal.
        AdvEdit_Sl->setFocus();
        return;
    }

    lessons::UseInput in;
    // The date is the one picked, the time is that of the save: a use entered for the day before
    // carries that day's date with the present time.
    in.date = DateTimePicker_Xfrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    in.time = Clock::now().toString(QStringLiteral("HH:mm"));
    in.card = m_in.hykh.trimmed();
    in.item = CDS_Sjmx.asString(QStringLiteral("Sjgl_Xmmc"));
    in.coach = CDS_Sjmx.asString(QStringLiteral("Sjgl_Ygmc"));
    in.remark = AdvEdit_Bz->text();
    in.expiry = f.expiry;
    in.packageId = CDS_Sjmx.asInteger(QStringLiteral("ID"));
    in.count = lessons::quantityOf(f.quantity);
    in.left = f.left;
    lessons::fillUsePacket(CDS, in, U_Name, Chain_ID);
    const Packet packet = CDS.toPacket();
    QString left;
    // Needs its name: an unnamed object would be destroyed at the end of this statement, before
    // the server call.
    const Saving saving(QStringLiteral("会员%1私教消费").arg(in.card));
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Sjxf(r, packet); }, {}, &left))
        return;
    bool ok = false;
    // toInt() gives 0 for a reply that is no number, which would look like a used-up package. In
    // that case the count is worked out here: 10 left and 3 used give 7.
    m_result.left = left.toInt(&ok);
    if (!ok)
        m_result.left = in.left - in.count;
    // A receipt that fails says why; the use stands.
    if (m_state.printReceipt)
        PrintSjxf(lessons::useReceipt(in, m_in.hymc, m_in.hylx, m_result.left, U_Name), false);
    // Comes last, so that outcome() is already filled when the caller sees Accepted.
    accept();
}

// Enter moves on to the remark. Every other key stays in the box as typed
// (a key dropped would leave the others to make another count, "1e5" as
// 15); the save refuses what is not a whole number of lessons.
bool TF_Hyxf_Sjxf::quantityKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        AdvEdit_Bz->setFocus();
        // True ends the event here; passed on, Enter could reach QDialog, which answers it by
        // pressing the default button.
        return true;
    }
    return false;
}

void TF_Hyxf_Sjxf::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Hyxf_Sjxf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == AdvEdit_Sl)
            return quantityKey(k);
        // Enter in the remark saves, so from the count box two presses of Enter book the use.
        if (watched == AdvEdit_Bz && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
