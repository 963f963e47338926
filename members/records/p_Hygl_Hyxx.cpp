/*
 * Builds the member list page and runs its member actions. One dataset, CDS_Hyxx, feeds the grid,
 * and most handlers act on its current row. A query collects the search bar and the tree's card
 * type in m_state.filter; BitBtn1Click turns that filter into SQL and refills the dataset. A
 * typical action checks the permission or the row it needs, runs a dialog or a server call, and
 * then either queries again and returns to the same card or patches the current row in place. The
 * toolbar and the context menu share these handlers, so a change to one handler shows in both.
 */
#include "members/records/p_Hygl_Hyxx.h"

#include "core/devices/IC4442.h"
#include "core/devices/U_Face.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/MoneyColumns.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/state/AppState.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/money/CardDialogs.h"
#include "members/records/RecordDialogs.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kFormName = QStringLiteral("F_Hygl_Hyxx");

bool faceTerminalsOn()
{
    // Read from the ini file on each call, so a changed setting takes effect the next time the
    // menu opens. A missing key counts as off.
    return IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), false);
}

// A face terminal that fails after the server has done its part is told,
// not thrown on: the member is gone either way.
void updateFaceReporting(const QString &card, const QString &id, const QString &name, int mode)
{
    QString why;
    if (!UpdateFace(card, id, name, mode, &why))
        msg::error(QStringLiteral("更新人脸设备失败：") + why);
}
} // namespace

TF_Hygl_Hyxx::TF_Hygl_Hyxx(QWidget *parent) : TListPage(kFormName, parent)
{
    setWindowTitle(QStringLiteral("会员信息"));
    RzTreeView1 = cardTypeTree(this, [this](const QString &num) { treeClick(num); });

    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    BitBtn1 = ui::button(this, "BitBtn1", QStringLiteral("查询"), [this] { BitBtn1Click(); });
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示所有会员"));
    // Bound to clicked, not toggled: render() sets the boxes from code, and setChecked emits no
    // clicked, so the handlers do not start themselves again.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    CheckBox2 = ui::checkBox(this, "CheckBox2", QStringLiteral("只显禁用或到期会员"));
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    Button1 = ui::button(this, "Button1", QStringLiteral("高级查询"), [this] { advancedSearchClick(); });
    QHBoxLayout *search = ui::row({ui::label(this, QStringLiteral("请输入会员编码或名称：")), AdvEdit1, BitBtn1, CheckBox1, CheckBox2,
                                   Button1, ui::stretch()});

    DBGridEh1 = lists::listGrid(
        this, "DBGridEh1", &CDS_Hyxx,
        {{"M_Hykh", "会员卡号", 90, lists::Foot::Caption}, {"M_Hymc", "会员姓名", 80, lists::Foot::Count},
         {"Hylx_Mc", "会员类型", 80},  {"M_Xb", "性别", 40},       {"M_Jrrq", "加入时间", 80},  {"M_Kkrq", "开卡时间", 80},
         {"M_Dqrq", "到期时间", 80},   {"Cssm", "有效次数", 60},   {"M_Xfje", "累计消费", 70},  {"M_Skcs", "健身次数", 60},
         {"M_Money", "卡内余额", 70},  {"M_Jf", "会员积分", 60},   {"M_Lxdh", "联系电话", 90},  {"ztsm", "会员状态", 60},
         {"Csrq", "会员生日", 80},     {"M_Jsjl", "健身教练", 70}, {"M_Ygbh", "衣柜编号", 60},  {"M_Jsxq", "健身需求", 70},
         {"M_Xxly", "信息来源", 70},   {"M_Hjgw", "会籍顾问", 70}, {"M_Bz", "备注", 120},       {"M_Zjhm", "证件号码", 120},
         {"M_Lxdz", "联系地址", 120},  {"M_JsrMc", "介绍人", 70},  {"Chain_Name", "所属分店", 80}});
    // Spending is stored as a plain number: shown as the balance beside it is.
    ShowAsMoney(DBGridEh1, {QStringLiteral("M_Xfje")});
    lists::BarSpec spec{lists::kToolButtonNames,
                        {[this] { addClick(); }, [this] { editClick(); }, [this] { deleteClick(); }},
                        {{"ToolButton_Import", QStringLiteral("导入会员"), [this] { importClick(); }},
                         {"ToolButton_Plzk", QStringLiteral("批量制卡"), [this] { batchClick(); }},
                         {"ToolButton_Hjxf", QStringLiteral("会籍续费"), [this] { renewClick(); }}}};
    // Captions go by position: the two entries without text hold places four and five, so that
    // "导出会员" lands in the sixth.
    spec.captions = {QStringLiteral("添加会员"), QStringLiteral("修改会员"), QStringLiteral("删除会员"), {}, {},
                     QStringLiteral("导出会员")};
    // The same permission that the menu's export and print items ask for themselves, since those
    // call SaveExcel and PrintGrid directly.
    spec.mayPrint = [] { return Check_Qx(qx::Hygl, qx::item::Hygl_Dcdy); };
    spec.exitHint = QStringLiteral("快捷键是：Esc");
    using P = lists::Place;
    // ownButton(n) counts through the extra buttons listed in spec above: 0 is "导入会员", 1 "批量制卡", 2
    // "会籍续费". Reordering that list moves the buttons on the bar as well.
    spec.order = {P::Add, P::Edit, P::Remove, P::Export, P::ownButton(0), P::Print, P::Exit, P::ownButton(1), P::ownButton(2)};
    spec.rowMenu = false; // the page's own menu, below
    const lists::ListBar tools = lists::listBar(this, DBGridEh1, spec);
    QHBoxLayout *bar = tools.row;
    auto *v = ui::column({bar, search});
    v->addWidget(DBGridEh1, 1);
    auto *outer = ui::row({RzTreeView1});
    outer->addLayout(v, 1);
    setLayout(outer);
    // Has to come after listGrid, because the menu attaches itself to DBGridEh1's view.
    buildMenu();

    SetDBGrid(this);
    restoreLayouts();
}

void TF_Hygl_Hyxx::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Gives the action back so that m_disable can be kept and its check mark set later. With the
    // page as context object, the connection ends when the page is destroyed.
    const auto item = [this](const QString &text, std::function<void()> run) {
        QAction *a = m_menu->addAction(text);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    item(QStringLiteral("设置显示列"), [this] { SeTtitle(DBGridEh1); });
    m_menu->addSeparator();
    item(QStringLiteral("添加会员"), [this] { addClick(); });
    item(QStringLiteral("修改会员"), [this] { editClick(); });
    item(QStringLiteral("删除会员"), [this] { deleteClick(); });
    item(QStringLiteral("批量制卡"), [this] { batchClick(); });
    item(QStringLiteral("会籍续费"), [this] { renewClick(); });
    m_menu->addSeparator();
    item(QStringLiteral("导出会员"), [this] { if (Check_Qx(qx::Hygl, qx::item::Hygl_Dcdy)) SaveExcel(DBGridEh1); });
    item(QStringLiteral("导入会员"), [this] { importClick(); });
    item(QStringLiteral("打印"), [this] { if (Check_Qx(qx::Hygl, qx::item::Hygl_Dcdy)) PrintGrid(DBGridEh1, windowTitle()); });
    m_menu->addSeparator();
    // The menu's "高级查询" runs the plain query; the button opens the dialog.
    item(QStringLiteral("高级查询"), [this] { BitBtn1Click(); });
    item(QStringLiteral("修改密码"), [this] { passwordClick(); });
    item(QStringLiteral("会员换卡"), [this] { cardChangeClick(); });
    item(QStringLiteral("手工开卡"), [this] { openCardClick(); });
    m_menu->addSeparator();
    item(QStringLiteral("第一指纹采集"), [this] { fingerClick(1); });
    item(QStringLiteral("第二指纹采集"), [this] { fingerClick(2); });
    item(QStringLiteral("清空指纹"), [this] { clearFingersClick(); });
    item(QStringLiteral("下载指纹或照片"), [this] { downloadClick(); });
    QMenu *face = m_menu->addMenu(QStringLiteral("更新人脸设备数据"));
    m_faceMenu = face->menuAction();
    connect(face->addAction(QStringLiteral("更新当前选中会员")), &QAction::triggered, this, [this] { faceClick(false); });
    connect(face->addAction(QStringLiteral("更新当前所有会员")), &QAction::triggered, this, [this] { faceClick(true); });
    m_menu->addSeparator();
    m_disable = item(QStringLiteral("禁用该会员"), [this] { enableClick(); });
    m_disable->setCheckable(true);
    m_menu->addSeparator();
    item(QStringLiteral("打印入所登记表"), [this] { registrationClick(); });
    m_menu->addSeparator();
    item(QStringLiteral("积分增加"), [this] { pointsClick(true); });
    item(QStringLiteral("积分减少"), [this] { pointsClick(false); });
    // The check mark and the submenu are worked out at each opening. A click toggles a checkable
    // action by itself, even when enableClick then refuses, so the mark has to be taken from the
    // row again.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_disable->setChecked(disabledMarked());
        m_faceMenu->setVisible(faceTerminalsOn());
    });
    QTableView *view = DBGridEh1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For an item view the requested point is in viewport coordinates. Mapping it from the view
    // itself would shift the menu by the size of the headers.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &p) { m_menu->popup(view->viewport()->mapToGlobal(p)); });
}

void TF_Hygl_Hyxx::showEvent(QShowEvent *event)
{
    TListPage::showEvent(event);
    // The page is opened to look someone up: the search box takes the keys.
    AdvEdit1->setFocus();
}

void TF_Hygl_Hyxx::keyPressEvent(QKeyEvent *event)
{
    // F12 reads a card into the search box and queries at once when a number came back. The key is
    // used up here even if the read fails, so the base page does not see it.
    if (event->key() == Qt::Key_F12) {
        if (Read_IC(this, AdvEdit1) && !AdvEdit1->text().trimmed().isEmpty())
            BitBtn1Click();
        return;
    }
    TListPage::keyPressEvent(event);
}

void TF_Hygl_Hyxx::read()
{
    // Takes only what the three search controls hold. typeId stays as treeClick left it, and
    // chainScope is set by BitBtn1Click, so text and boxes combine with the card type chosen
    // earlier.
    m_state.filter.text = AdvEdit1->text();
    m_state.filter.showAll = CheckBox1->isChecked();
    m_state.filter.onlyUnusable = CheckBox2->isChecked();
}

void TF_Hygl_Hyxx::render()
{
    screen::setText(AdvEdit1, m_state.filter.text);
    screen::setChecked(CheckBox1, m_state.filter.showAll);
    screen::setChecked(CheckBox2, m_state.filter.onlyUnusable);
}

void TF_Hygl_Hyxx::BitBtn1Click()
{
    read();
    // Asked for again at each query rather than kept from the opening of the page.
    m_state.filter.chainScope = MemberChainScope();
    Select_SQL(records::listQuery(Member_SQL, m_state.filter), CDS_Hyxx);
}

void TF_Hygl_Hyxx::treeClick(const QString &nodeId)
{
    // Node "0" stands for all types and becomes an empty typeId; another node, say "5", is kept as
    // it is and stays in force for later queries from the search bar.
    m_state.filter.typeId = nodeId == QLatin1String("0") ? QString() : nodeId;
    BitBtn1Click();
}

// The two status boxes exclude each other.
void TF_Hygl_Hyxx::CheckBox1Click()
{
    read();
    if (m_state.filter.showAll)
        m_state.filter.onlyUnusable = false;
    // Must run before BitBtn1Click, which calls read() again. Without it, the other box would
    // still be ticked on screen, and read() would put back the flag that was just cleared.
    render();
    BitBtn1Click();
}

void TF_Hygl_Hyxx::CheckBox2Click()
{
    read();
    if (m_state.filter.onlyUnusable)
        m_state.filter.showAll = false;
    render();
    BitBtn1Click();
}

void TF_Hygl_Hyxx::requeryAt(const QString &c)
{
    BitBtn1Click();
    // The new result may lack the card, for instance when the change moved the member out of the
    // current filter. Callers that go on to use the row have to compare card() first, as
    // enableClick does.
    CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(c));
}

void TF_Hygl_Hyxx::addClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Tjhy))
        return;
    if (memberactions::addMember(this)) {
        BitBtn1Click();
        // addMember reports only whether it worked, not which card was made, so there is no number
        // to locate and the cursor goes to the last row.
        CDS_Hyxx.last();
    }
}

void TF_Hygl_Hyxx::editClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Xghy) || !hasRow())
        return;
    const QString c = card();
    if (memberactions::editMember(this, c))
        requeryAt(c);
}

void TF_Hygl_Hyxx::deleteClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Schy) || !hasRow())
        return;
    // Only the user "admin" may delete members of another branch; for others the row's Chain_ID
    // must equal the branch they are logged in to.
    if (U_Name != QLatin1String("admin") && CDS_Hyxx.asString(QStringLiteral("Chain_ID")) != Chain_ID) {
        msg::warn(QStringLiteral("非本店的会员，不能删除！"));
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该会员信息?")))
        return;
    // Card and ID card number are copied before the call, because the face terminal, the photo
    // file and the row are dealt with after the server has deleted the member.
    const QString c = card();
    const QString idCard = CDS_Hyxx.asString(QStringLiteral("M_Idkh"));
    const Saving saving(QStringLiteral("会员%1删除").arg(c));
    // A failed server call ends here, with the terminal, the photo and the row untouched.
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Delete_Hyxx(r, c, U_Name); }))
        return;
    updateFaceReporting(c, idCard, QString(), 2);
    const QString photoFile = photo::photoPath(c, QStringLiteral("hy"));
    if (!photoFile.isEmpty())
        QFile::remove(photoFile);
    // Found again by card number, so that the row taken out of the list is the member deleted on
    // the server, whichever row is current by now.
    if (CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(c)))
        CDS_Hyxx.deleteRecord();
}

bool TF_Hygl_Hyxx::disabledMarked() const
{
    return hasRow() && CDS_Hyxx.asInteger(QStringLiteral("M_zt")) == 2;
}

void TF_Hygl_Hyxx::enableClick()
{
    if (!hasRow())
        return;
    QString refusal;
    // The state the operator sees is remembered: it goes into the statement, and after the requery
    // it tells which new state to expect.
    const int shown = CDS_Hyxx.asInteger(QStringLiteral("M_zt"));
    const QString sql = records::enableStatement(card(), shown, &refusal);
    // A filled refusal means there is no statement to run for this state.
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        return;
    }
    const QString c = card();
    const Saving saving(QStringLiteral("会员%1状态更改").arg(c));
    if (!Exec_SQL(sql, saving))
        return;
    requeryAt(c);
    // The statement changes nothing where the state moved on meanwhile.
    if (hasRow() && card() == c && CDS_Hyxx.asInteger(QStringLiteral("M_zt")) != records::enabledState(shown))
        msg::info(QStringLiteral("该会员的状态已经改变，请确认后再操作！"));
}

void TF_Hygl_Hyxx::openCardClick()
{
    if (!hasRow())
        return;
    // An opening date in the row means the card is open. The patch below fills that date, so a
    // second try on the same row is refused without a query.
    if (!CDS_Hyxx.asString(QStringLiteral("M_Kkrq")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("该会员已经开过卡了，不能重复开卡！"));
        return;
    }
    const QString c = card();
    QString open, expiry;
    const Saving saving(QStringLiteral("会员%1开卡").arg(c));
    // The call hands back both dates in open and expiry; they are valid only once it has
    // succeeded.
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Hykk(r, c, U_Name, open, expiry); }))
        return;
    CDS_Hyxx.edit();
    CDS_Hyxx.setValue(QStringLiteral("M_Kkrq"), open);
    CDS_Hyxx.setValue(QStringLiteral("M_Dqrq"), expiry);
    CDS_Hyxx.post();
    msg::info(records::openedText(open, expiry));
}

void TF_Hygl_Hyxx::cardChangeClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Hyhka) || !hasRow())
        return;
    TF_Hygl_Hyhk dlg({card(), CDS_Hyxx.asString(QStringLiteral("M_Hymc")), CDS_Hyxx.asString(QStringLiteral("Hylx_Mc")),
                      CDS_Hyxx.asString(QStringLiteral("M_Dqrq"))},
                     this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // card() reads the number from this row, so without the patch the next action would still go
    // out under the old card. Patching also keeps the operator's place in the list.
    CDS_Hyxx.edit();
    CDS_Hyxx.setValue(QStringLiteral("M_Hykh"), dlg.outcome().newCard.trimmed());
    CDS_Hyxx.post();
}

void TF_Hygl_Hyxx::passwordClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Xgmm) || !hasRow())
        return;
    TF_Hygl_Xgmm dlg({card(), CDS_Hyxx.asString(QStringLiteral("M_Hymc")), CDS_Hyxx.asString(QStringLiteral("M_Mm"))}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The dialog is given M_Mm from the row at each opening; the patch lets a second change start
    // from the value just stored.
    CDS_Hyxx.edit();
    CDS_Hyxx.setValue(QStringLiteral("M_Mm"), dlg.outcome().stored);
    CDS_Hyxx.post();
}

void TF_Hygl_Hyxx::pointsClick(bool add)
{
    if (!hasRow())
        return;
    const QString c = card();
    const TF_Integral::Input in{c, CDS_Hyxx.asString(QStringLiteral("M_Hymc")), CDS_Hyxx.asFloat(QStringLiteral("M_Xfje")),
                                CDS_Hyxx.asInteger(QStringLiteral("M_Jf"))};
    // Two dialog classes share one Input type. Starting from Rejected means only an accepted
    // dialog leads to the requery.
    int r = QDialog::Rejected;
    if (add) {
        TF_Integral_Add dlg(in, this);
        r = lists::execDialog(&dlg);
    } else {
        TF_Integral_Dec dlg(in, this);
        r = lists::execDialog(&dlg);
    }
    // The new points are not patched in but fetched by a fresh query.
    if (r == QDialog::Accepted)
        requeryAt(c);
}

void TF_Hygl_Hyxx::fingerClick(int finger)
{
    if (!hasRow())
        return;
    // Collection needs the fingerprint setting switched on; finger is 1 or 2, as the menu passes
    // it.
    if (!Xtsc_Zw) {
        msg::warn(QStringLiteral("未启用指纹采集！"));
        return;
    }
    TF_Hygl_Zwcj dlg({card(), CDS_Hyxx.asString(QStringLiteral("M_Hymc")), finger}, this);
    lists::execDialog(&dlg);
}

void TF_Hygl_Hyxx::clearFingersClick()
{
    if (!hasRow())
        return;
    for (const char *suffix : {"_1.tpl", "_2.tpl"}) {
        // left(2) keeps "_1" of "_1.tpl", so card 1001 gives the names 1001_1 and 1001_2 with the
        // extension .tpl, the same names the download dialog writes. Only local files are removed
        // here.
        const QString f = apppaths::fileIn(QStringLiteral("FingerPrint"), card() + QString::fromLatin1(suffix).left(2), QStringLiteral(".tpl"));
        if (!f.isEmpty())
            QFile::remove(f);
    }
    msg::info(QStringLiteral("清空完成！"));
}

void TF_Hygl_Hyxx::downloadClick()
{
    // Without a card the dialog opens on all members.
    TF_Hyxx_Xzzw dlg({appState().run().devices.fingerprint, QString()}, this);
    lists::execDialog(&dlg);
}

void TF_Hygl_Hyxx::faceClick(bool all)
{
    if (!hasRow())
        return;
    QString why;
    // Works on whichever row is current when it is called, which lets the loop and the single
    // update share it.
    const auto one = [this, &why] {
        return UpdateFace(card(), CDS_Hyxx.asString(QStringLiteral("M_Idkh")), CDS_Hyxx.asString(QStringLiteral("M_Hymc")), 1,
                          &why);
    };
    bool ok = true;
    if (all) {
        // A terminal that fails stops the round on the member it failed for.
        CDS_Hyxx.disableControls();
        const int keep = CDS_Hyxx.recNo();
        // The cursor moves on only after a success. When the third of five members fails, the loop
        // ends with the cursor on the third.
        for (CDS_Hyxx.first(); ok && !CDS_Hyxx.eof();) {
            ok = one();
            if (ok)
                CDS_Hyxx.next();
        }
        // The operator's row comes back only after a full round; after a failure the cursor stays
        // on the member concerned.
        if (ok)
            CDS_Hyxx.setRecNo(keep);
        // Reached on success and on failure alike; leaving between the two calls would keep the
        // grid cut off from the dataset.
        CDS_Hyxx.enableControls();
    } else {
        ok = one();
    }
    if (!ok) {
        msg::error(QStringLiteral("更新人脸设备失败：") + why);
        return;
    }
    msg::info(QStringLiteral("更新完成"));
}

void TF_Hygl_Hyxx::registrationClick()
{
    if (hasRow())
        PrintRsdj(card(), true);
}

void TF_Hygl_Hyxx::importClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Drhy))
        return;
    TF_M_InputMerber_New dlg(this);
    lists::execDialog(&dlg);
}

void TF_Hygl_Hyxx::batchClick()
{
    // Makes cards for a batch, so it needs no current row.
    TF_Hygl_Plzk dlg(this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        BitBtn1Click();
}

void TF_Hygl_Hyxx::advancedSearchClick()
{
    // The dialog receives the page's own dataset, and m_state.filter is not changed. A later
    // requery therefore goes back to the search bar and the tree.
    TF_Hygl_Gjcx dlg(&CDS_Hyxx, this);
    lists::execDialog(&dlg);
}

void TF_Hygl_Hyxx::renewClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Hjxf) || !hasRow())
        return;
    const QString c = card();
    if (memberactions::renewMember(this, c))
        requeryAt(c);
}
