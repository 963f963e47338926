/*
 * Edits one staff member together with the photo and two fingerprints. The constructor builds the
 * widgets, loads the option lists, fills m_state from the given row or from defaults, and lets
 * render show it; read takes the boxes back into m_state. Saving checks the form, sends it to the
 * server and, only after success, writes the photo and templates, which are filed under the staff
 * name. For that reason the old name is kept beside the form from opening to saving. While it
 * exists, the dialog is also registered with the shell as the target for staff enrolment.
 */
#include "backoffice/staff/p_Xtsc_PersonnelAdd.h"
#include "core/net/BusyCursor.h"

#include "backoffice/settings/p_ChainAdd.h"
#include "contract/packets/StaffPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/lists/p_Image.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/PhotoActions.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/deskshell/p_Ys_Set.h"
#include "core/state/AppState.h"
#include "core/lists/PickerKit.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A picture box of the dialog: framed, the picture centred and scaled.
void framePictures(std::initializer_list<QLabel *> pictures)
{
    for (QLabel *l : pictures) {
        l->setFixedSize(120, 150);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setScaledContents(true);
    }
}

const QString kFingerHint = QStringLiteral("点击指纹登记\n开始采集指纹");

} // namespace

// The staff member's fields: caption, box and, for the position and the
// branch, the button that edits their list.
QGridLayout *TF_Xtsc_PersonnelAdd::buildFields()
{
    AdvEdit_Mc = ui::lineEdit(this, "AdvEdit_Mc", packets::staffFields(), "Personnel_Mc");
    AdvComboBox_Zw = ui::comboBox(this, "AdvComboBox_Zw");
    SpeedButton_Zw = ui::speedButton(this, "SpeedButton_Zw", QStringLiteral("编辑职务"));
    AdvEdit_Lxdh = ui::lineEdit(this, "AdvEdit_Lxdh", packets::staffFields(), "Personnel_Lxdh");
    AdvComboBox_Zt = ui::comboBox(this, "AdvComboBox_Zt");
    // The order is the stored code: read saves the index as the status, so "正常" is 0 and "离职" is
    // 1. Reordering the entries would change the meaning of saved rows.
    AdvComboBox_Zt->addItems({QStringLiteral("正常"), QStringLiteral("离职")});
    AdvEdit_Lxdz = ui::lineEdit(this, "AdvEdit_Lxdz", packets::staffFields(), "Personnel_Lxdz");
    AdvComboBox_FD = ui::comboBox(this, "AdvComboBox_FD");
    SpeedButton_FD = ui::speedButton(this, "SpeedButton_FD", QStringLiteral("..."));
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::staffFields(), "Personnel_Bz");
    QGridLayout *g = ui::captionGrid(this, {{QStringLiteral("员工姓名："), AdvEdit_Mc},
                                            {QStringLiteral("员工职务："), AdvComboBox_Zw},
                                            {QStringLiteral("联系电话："), AdvEdit_Lxdh},
                                            {QStringLiteral("员工状态："), AdvComboBox_Zt},
                                            {QStringLiteral("联系地址："), AdvEdit_Lxdz},
                                            {QStringLiteral("所属分店："), AdvComboBox_FD},
                                            {QStringLiteral("备    注："), AdvEdit_Bz}});
    // Rows count from 0 in the caption list above: row 1 is the position and row 5 the branch,
    // with column 2 to the right of the box. Moving a caption means changing these numbers too.
    g->addWidget(SpeedButton_Zw, 1, 2);
    g->addWidget(SpeedButton_FD, 5, 2);
    return g;
}

// "员工照片": the picture with the four photo actions as buttons and as
// its context menu; a double click takes a photo.
QWidget *TF_Xtsc_PersonnelAdd::buildPhotoTab()
{
    TabSheet1 = ui::named(new QWidget, "TabSheet1");
    Image_zp = ui::named(new TImageLabel(TabSheet1), "Image_zp");
    framePictures({Image_zp});
    // With this policy Qt builds the context menu from the label's own actions, so adding them in
    // the loop below is enough and no menu object is needed.
    Image_zp->setContextMenuPolicy(Qt::ActionsContextMenu);
    QVBoxLayout *zp = ui::column({});
    // One table feeds both the buttons and the menu, so each pair shares its caption and its
    // handler. A new photo action needs only a new line here and a method without arguments.
    const std::pair<const char *, std::pair<QString, void (TF_Xtsc_PersonnelAdd::*)()>> photoActions[] = {
        {"Button_Zp1", {QStringLiteral("采集照片"), &TF_Xtsc_PersonnelAdd::takePhoto}},
        {"Button_Zp2", {QStringLiteral("从文件获取"), &TF_Xtsc_PersonnelAdd::photoFromFile}},
        {"Button_Zp3", {QStringLiteral("查看照片"), &TF_Xtsc_PersonnelAdd::viewPhoto}},
        {"Button_Zp4", {QStringLiteral("清除照片"), &TF_Xtsc_PersonnelAdd::clearPhoto}}};
    for (const auto &a : photoActions) {
        QPushButton *b = ui::button(TabSheet1, a.first, a.second.first);
        connect(b, &QPushButton::clicked, this, a.second.second);
        zp->addWidget(b);
        // The label is the action's parent and so deletes it; addAction alone would not take
        // ownership.
        auto *item = new QAction(a.second.first, Image_zp);
        connect(item, &QAction::triggered, this, a.second.second);
        Image_zp->addAction(item);
    }
    ui::add(zp, {ui::stretch()});
    TabSheet1->setLayout(ui::row({Image_zp, zp}));
    // The member is used through a plainer pointer type, so the signal needs the cast. It holds
    // because the object was created as a TImageLabel above; replacing it with a plain QLabel
    // would break this line.
    connect(static_cast<TImageLabel *>(Image_zp), &TImageLabel::doubleClicked, this, &TF_Xtsc_PersonnelAdd::takePhoto);
    return TabSheet1;
}

// "采集指纹": the two fingers' pictures, hints and buttons side by side; a
// double click on a picture enrols that finger.
QWidget *TF_Xtsc_PersonnelAdd::buildFingerTab()
{
    TabSheet2 = ui::named(new QWidget, "TabSheet2");
    Image_Zw1 = ui::named(new TImageLabel(TabSheet2), "Image_Zw1");
    Image_Zw2 = ui::named(new TImageLabel(TabSheet2), "Image_Zw2");
    framePictures({Image_Zw1, Image_Zw2});
    Label_Zw1 = ui::label(TabSheet2, kFingerHint, "Label_Zw1");
    Label_Zw2 = ui::label(TabSheet2, kFingerHint, "Label_Zw2");
    // The number passed on is the finger, 1 or 2, the same numbering that saveFiles uses for the
    // template files and the FingerPrint columns.
    QPushButton *enrol1 = ui::button(TabSheet2, "Button_Zw1", QStringLiteral("指纹登记"), [this] { enrolFinger(1); });
    QPushButton *clear1 = ui::button(TabSheet2, "Button_Zw2", QStringLiteral("清除指纹"), [this] { clearFinger(1); });
    QPushButton *enrol2 = ui::button(TabSheet2, "Button_Zw3", QStringLiteral("指纹登记"), [this] { enrolFinger(2); });
    QPushButton *clear2 = ui::button(TabSheet2, "Button_Zw4", QStringLiteral("清除指纹"), [this] { clearFinger(2); });
    // Cells are row, column, row span and column span. Each finger has two columns, with picture
    // and hint across both and one button in each: the second picture, 0, 2, 1, 2, lies in row 0
    // over columns 2 and 3.
    TabSheet2->setLayout(ui::grid({
        {Image_Zw1, 0, 0, 1, 2},
        {Label_Zw1, 1, 0, 1, 2},
        {enrol1, 2, 0},
        {clear1, 2, 1},
        {Image_Zw2, 0, 2, 1, 2},
        {Label_Zw2, 1, 2, 1, 2},
        {enrol2, 2, 2},
        {clear2, 2, 3},
    }));
    connect(static_cast<TImageLabel *>(Image_Zw1), &TImageLabel::doubleClicked, this, [this] { enrolFinger(1); });
    connect(static_cast<TImageLabel *>(Image_Zw2), &TImageLabel::doubleClicked, this, [this] { enrolFinger(2); });
    return TabSheet2;
}

// The order counts: the option lists must be loaded before the defaults are picked from them, and
// render comes last because it selects entries by text.
TF_Xtsc_PersonnelAdd::TF_Xtsc_PersonnelAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtsc_PersonnelAdd"));
    setModal(true);

    QGridLayout *fields = buildFields();
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildPhotoTab(), QStringLiteral("员工照片"));
    PageControl1->addTab(buildFingerTab(), QStringLiteral("采集指纹"));

    ui::Foot foot;
    setLayout(ui::column({fields, PageControl1, ui::enterFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, foot)}));
    // enterFoot creates the buttons and hands them back in foot, so they can be taken only after
    // that call.
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(SpeedButton_Zw, &QToolButton::clicked, this, [this] { editPositions(); });
    connect(SpeedButton_FD, &QToolButton::clicked, this, [this] { addBranch(); });
    // Enter walks through the boxes in this order, and in the last one, the remark, it presses the
    // save button. A new field has to be linked in here to be reached by Enter.
    const std::pair<QWidget *, QWidget *> enterOrder[] = {
        {AdvEdit_Mc, AdvComboBox_Zw}, {AdvComboBox_Zw, AdvEdit_Lxdh}, {AdvEdit_Lxdh, AdvComboBox_Zt}, {AdvComboBox_Zt, AdvEdit_Lxdz}, {AdvEdit_Lxdz, AdvComboBox_FD}, {AdvComboBox_FD, AdvEdit_Bz}};
    for (const auto &[from, to] : enterOrder)
        pickers::onEnter(from, [to] { to->setFocus(); });
    pickers::onEnter(AdvEdit_Bz, [this] { Button1->click(); });

    // The option lists; a new staff member starts at the first position and
    // the operator's branch (or the first branch when it is not listed).
    QString why;
    if (!Load_YgZw(AdvComboBox_Zw, &why))
        msg::error(why, msg::applicationTitle());
    QStringList chainIds;
    Load_Chain(AdvComboBox_FD, chainIds);
    m_state.mode = in.mode;
    m_state.fingerTab = Xtsc_Zw;
    if (in.mode == Mode::Edit && in.row) {
        m_state.form = staff::formFromRow(*in.row);
        // Remembers the name under which the row, the photo and the template files are stored,
        // since the name box may be changed before saving.
        m_state.oldName = m_state.form.name;
    } else {
        m_state.form.position = AdvComboBox_Zw->count() > 0 ? AdvComboBox_Zw->itemText(0) : QString();
        // Tries the operator's branch, then the first in the list, then empty. If the list holds A
        // and B and the operator belongs to C, the form starts at A.
        m_state.form.branch = AdvComboBox_FD->findText(Chain_Name) >= 0 ? Chain_Name
                              : AdvComboBox_FD->count() > 0             ? AdvComboBox_FD->itemText(0)
                                                                        : QString();
    }
    // May be null; saveFiles tests it before it stores templates.
    ZKFPEngX1 = appState().run().devices.fingerprint;
    Image_Zwing = Image_Zw1;
    shell::setEnrolDialog(shell::EnrolKind::Staff, this);
    render();
}

TF_Xtsc_PersonnelAdd::~TF_Xtsc_PersonnelAdd()
{
    // Clears the registration only if it still points here, so that another dialog registered in
    // the meantime keeps its place. Without this the shell would be left with a pointer to a
    // destroyed dialog.
    if (shell::enrolDialog(shell::EnrolKind::Staff) == this)
        shell::setEnrolDialog(shell::EnrolKind::Staff, nullptr);
}

void TF_Xtsc_PersonnelAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events. The flag limits loading to the first, since a
    // later load would replace a photo taken meanwhile with the stored one. A new staff member has
    // no stored photo to load.
    if (!m_photoLoaded && m_state.mode == Mode::Edit) {
        m_photoLoaded = true;
        LoadImage(m_state.oldName.trimmed(), QStringLiteral("yg"), Image_zp);
    }
}

void TF_Xtsc_PersonnelAdd::read()
{
    staff::StaffForm &f = m_state.form;
    f.name = AdvEdit_Mc->text();
    f.position = AdvComboBox_Zw->currentText();
    f.phone = AdvEdit_Lxdh->text();
    // Without a selection the index is -1, which is turned into 0, "正常", so the form never carries
    // a negative status.
    f.status = qMax(0, AdvComboBox_Zt->currentIndex());
    f.address = AdvEdit_Lxdz->text();
    f.branch = AdvComboBox_FD->currentText();
    f.remark = AdvEdit_Bz->text();
}

// Overwrites every field box from m_state. Code that calls it while the dialog is in use must call
// read first, or text typed since the last read is lost.
void TF_Xtsc_PersonnelAdd::render()
{
    const staff::StaffForm &f = m_state.form;
    setWindowTitle(m_state.mode == Mode::Add ? QStringLiteral("添加员工信息") : QStringLiteral("修改员工信息"));
    screen::setText(AdvEdit_Mc, f.name);
    // A value missing from its list leaves the list without a selection.
    AdvComboBox_Zw->setCurrentIndex(AdvComboBox_Zw->findText(f.position));
    screen::setText(AdvEdit_Lxdh, f.phone);
    // Only 0 and 1 have an entry; a row with status 2, for example, is shown with nothing
    // selected.
    AdvComboBox_Zt->setCurrentIndex(f.status == 0 || f.status == 1 ? f.status : -1);
    screen::setText(AdvEdit_Lxdz, f.address);
    AdvComboBox_FD->setCurrentIndex(AdvComboBox_FD->findText(f.branch));
    screen::setText(AdvEdit_Bz, f.remark);
    // Hiding leaves the page and its labels in existence, so pointers such as Image_Zwing stay
    // valid when the fingerprint tab is not shown.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), m_state.fingerTab);
}

// Nothing is written to disk before the server has accepted the row. A refused form, a missing
// connection or a failed call therefore leaves the files as they were and the dialog open with its
// input.
void TF_Xtsc_PersonnelAdd::Button1Click()
{
    read();
    // An empty text means that the form passed. After any refusal the focus goes to the name box.
    const QString refusal = staff::checkForm(m_state.form);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        AdvEdit_Mc->setFocus();
        return;
    }
    BusyCursor busy;
    if (!Test_Net()) {
        msg::info(QStringLiteral("本地提示：") + QLatin1Char('\r') + QStringLiteral("连接服务器失败！"));
        return;
    }
    // The old name goes along with the form because the typed name may already be the new one, and
    // the row to change is still stored under the old.
    staff::fillPacket(CDS, m_state.form, m_state.mode == Mode::Add, m_state.oldName);
    const Packet packet = CDS.toPacket();
    const Saving saving(QStringLiteral("员工%1信息保存").arg(m_state.oldName));
    if (!CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Personnel(res, packet); }))
        return;
    // The row is saved: the files follow whatever happens to them, and the
    // dialog closes.
    saveFiles(m_state.form.name.trimmed());
    accept();
}

void TF_Xtsc_PersonnelAdd::saveFiles(const QString &name)
{
    // Old-name template files would keep matching at sign-in, where the
    // old name is no longer found: they take the new name first, so that
    // captures of this dialog then replace them.
    if (m_state.mode == Mode::Edit && m_state.oldName.trimmed() != name)
        staff::renameStaffFiles(m_state.oldName.trimmed(), name);
    // Refuses (with its message) a name that cannot be a file name; the
    // templates below then have no file either. A file that cannot be
    // written is said here; the templates are saved all the same.
    QString why;
    if (!SaveImage(name, QStringLiteral("yg"), Image_zp, &why) && !why.isEmpty())
        msg::info(why);
    for (int finger = 1; finger <= 2; ++finger) {
        const QByteArray &tpl = finger == 1 ? Save_ATemplate1 : Save_ATemplate2;
        // An empty template means that there is nothing new for this finger: its file and its
        // column are left alone, so saving only a new phone number keeps the stored prints.
        // Without an engine both fingers are skipped, as it does the writing and the encoding.
        if (tpl.isEmpty() || !ZKFPEngX1)
            continue;
        const QString file = staff::templateFile(name, finger);
        if (file.isEmpty())
            continue;
        // The template is stored twice: in a file through the engine, and as encoded text in the
        // staff row below.
        ZKFPEngX1->SaveTemplate(file, tpl);
        // The second text holds name and finger, ending in ":1" or ":2", so the saves of the two
        // fingers can be told apart.
        const Saving saving(QStringLiteral("员工%1指纹保存").arg(name), QStringLiteral("stafffingerprint:%1:%2").arg(name).arg(finger));
        // For finger 2 this sets FingerPrint2. The new name is the right key, since the row has
        // already been saved under it. The two texts are filled in by one arg call, which replaces
        // both places at once; chained calls could take a percent sign and digit inside the first
        // text for a placeholder.
        Exec_SQL(QStringLiteral("update Personnel set FingerPrint%1=%2 where Personnel_Mc=%3")
                     .arg(finger)
                     .arg(QuotedStr(ZKFPEngX1->EncodeTemplate1(tpl)), QuotedStr(name)), saving);
    }
}

// --- photo ------------------------------------------------------------------------------------------

void TF_Xtsc_PersonnelAdd::takePhoto()
{
    // The four photo methods change or show only the picture in Image_zp. What it holds when the
    // dialog is saved is what saveFiles passes to SaveImage.
    photo::takePhoto(Image_zp);
}

void TF_Xtsc_PersonnelAdd::photoFromFile()
{
    photo::photoFromFile(Image_zp);
}

void TF_Xtsc_PersonnelAdd::viewPhoto()
{
    photo::viewPhoto(Image_zp);
}

void TF_Xtsc_PersonnelAdd::clearPhoto()
{
    photo::clearPhoto(Image_zp);
}

// --- lists ----------------------------------------------------------------------------------------

void TF_Xtsc_PersonnelAdd::editPositions()
{
    TF_Ys_Set::Input in;
    in.Tag = 1;
    in.caption = in.heading = QStringLiteral("编辑员工职务");
    in.hint = QStringLiteral("请在左边框中\r编辑，每个职\r务写成一行。");
    TF_Ys_Set dlg(in, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // Reading first keeps what was typed in the other boxes, because render rewrites them all at
    // the end.
    read();
    QString why;
    if (!Load_YgZw(AdvComboBox_Zw, &why)) {
        msg::error(why, msg::applicationTitle());
        return;
    }
    // The earlier choice is not looked up again, as the edit may have removed it: the form goes to
    // the first position, or to empty text when the list has none.
    m_state.form.position = AdvComboBox_Zw->count() > 0 ? AdvComboBox_Zw->itemText(0) : QString();
    render();
}

void TF_Xtsc_PersonnelAdd::addBranch()
{
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Fdsz))
        return;
    TF_ChainAdd dlg(this);
    dlg.setWindowTitle(QStringLiteral("添加分店"));
    // An accepted dialog without a name adds nothing, which keeps blank entries out of the branch
    // list.
    if (lists::execDialog(&dlg) != QDialog::Accepted || dlg.outcome().name.isEmpty())
        return;
    read();
    // The name is appended without loading the list again, and render then restores the branch
    // that read found. With A and B listed and B chosen, adding C gives A, B, C with B still
    // selected.
    AdvComboBox_FD->addItem(dlg.outcome().name);
    render();
}
