/*
 * Four dialogs around member records: a search over many criteria, the making of cards in batches,
 * the import of members from an Excel sheet, and the capture of one fingerprint. Each gathers its
 * input and leaves the rules and the statements to functions in records. The batch, import and
 * capture dialogs keep an m_state that render() writes to the screen, so typed text has to be read
 * into the state before a redraw. The search dialog instead finds its controls by object name in
 * two maps. Batch cards must be numbered before they are saved, and a finger must be captured
 * before its template can be stored.
 */
#include "members/records/RecordDialogs.h"

#include "contract/packets/CommissionPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/lists/p_Image.h"
#include "core/logic/PublicText.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "core/state/AppState.h"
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

namespace {

// Hands the box back so that it can be filled right inside a list of controls.
QComboBox *withItems(QComboBox *box, const QStringList &items)
{
    box->addItems(items);
    return box;
}
QLineEdit *withText(QLineEdit *box, const QString &text)
{
    box->setText(text);
    return box;
}
// The ids list runs parallel to the box's rows. No choice (index -1) or a row beyond the list
// gives an empty id, which the callers treat as nothing chosen.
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
    QGridLayout *g = ui::grid({});
    auto *v = ui::column({g});
    setLayout(v);
    const QStringList ops{QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")};
    int row = 0;
    // One criterion: its check box (named after its first control) and
    // controls, enabled only while ticked.
    const auto add = [&](const QString &caption, const QList<QWidget *> &controls) {
        // The check box is named after the first control, for example "CheckBox_AdvEdit_Hykh".
        QCheckBox *box = ui::checkBox(this, ("CheckBox_" + controls.first()->objectName()).toLatin1().constData(), caption);
        // Two criteria share a grid row and each has four columns: one for the check box and up to
        // three for its controls. The fourth criterion (row = 3) lands in grid row 1 with its
        // check box in column 4 and its controls from column 5.
        g->addWidget(box, row / 2, (row % 2) * 4);
        int col = (row % 2) * 4 + 1;
        for (QWidget *w : controls) {
            w->setEnabled(false);
            connect(box, &QCheckBox::toggled, w, &QWidget::setEnabled);
            g->addWidget(w, row / 2, col++);
            // Every control is kept under its own object name, while the check box below goes
            // under the name of the first control alone. form() looks both up by these strings, so
            // a renamed control has to be renamed there too.
            m_inputs.insert(w->objectName(), w);
        }
        m_checks.insert(controls.first()->objectName(), box);
        ++row;
    };
    auto *hylx = ui::comboBox(this, "AdvComboBox_Hylx");
    Load_Hylx(hylx, Lx_ID);
    // Starts with nothing chosen instead of the first card type. Ticking the criterion without
    // choosing then gives an empty id.
    hylx->setCurrentIndex(-1);
    auto *jsjl = ui::comboBox(this, "AdvComboBox_Jsjl");
    Load_Ygxx(jsjl, QStringLiteral("教练"), 1);
    jsjl->setCurrentIndex(-1);
    auto *hjgw = ui::comboBox(this, "AdvComboBox_Hjgw");
    Load_Ygxx(hjgw, QStringLiteral("会籍顾问"), 1);
    hjgw->setCurrentIndex(-1);
    auto *fd = ui::comboBox(this, "AdvComboBox_Fd");
    Load_Chain(fd, Fd_ID);
    fd->setCurrentIndex(-1);
    QStringList needs, sources;
    DataSet lists;
    // Both suggestion lists sit in one row of Xtcs, one entry per line. If the query fails or
    // returns nothing, the two boxes simply have no entries.
    if (Select_SQL(QStringLiteral("select Xxly, Jsxq from Xtcs"), lists) && !lists.isEmpty()) {
        sources = TextLines(lists.asString(QStringLiteral("Xxly")));
        needs = TextLines(lists.asString(QStringLiteral("Jsxq")));
    }
    add(QStringLiteral("会员卡号"), {ui::lineEdit(this, "AdvEdit_Hykh", ui::kNotSaved)});
    add(QStringLiteral("会员姓名"), {ui::lineEdit(this, "AdvEdit_Hymx", ui::kNotSaved)});
    add(QStringLiteral("会员类型"), {hylx});
    add(QStringLiteral("联系电话"), {ui::lineEdit(this, "AdvEdit_Lxdh", ui::kNotSaved)});
    add(QStringLiteral("加入时间"), {ui::datePicker(this, "DateTimePicker_Jrrq1"), ui::datePicker(this, "DateTimePicker_Jrrq2")});
    add(QStringLiteral("开卡日期"), {ui::datePicker(this, "DateTimePicker_Kkrq1"), ui::datePicker(this, "DateTimePicker_Kkrq2")});
    add(QStringLiteral("到期日期"), {ui::datePicker(this, "DateTimePicker_Dqrq1"), ui::datePicker(this, "DateTimePicker_Dqrq2")});
    add(QStringLiteral("健身次数"), {withItems(ui::comboBox(this, "AdvComboBox_Jscs"), ops), ui::countBox(this, "AdvEdit_Jscs")});
    add(QStringLiteral("消费金额"), {withItems(ui::comboBox(this, "AdvComboBox_Xfje"), ops), withText(ui::amountBox(this, "AdvEdit_Xfje", true), QStringLiteral("0"))});
    add(QStringLiteral("会员积分"), {withItems(ui::comboBox(this, "AdvComboBox_Jf"), ops), ui::countBox(this, "AdvEdit_Jf", -999999999, 999999999)});
    add(QStringLiteral("会员状态"),
        {withItems(ui::comboBox(this, "AdvComboBox_Hyzt"), {QStringLiteral("可用"), QStringLiteral("到期"), QStringLiteral("禁用")})});
    add(QStringLiteral("会员性别"), {withItems(ui::comboBox(this, "AdvComboBox_Xb"), {QStringLiteral("女"), QStringLiteral("男")})});
    add(QStringLiteral("健身教练"), {jsjl});
    add(QStringLiteral("衣柜编号"), {ui::lineEdit(this, "AdvEdit_Ygbh", ui::kNotSaved)});
    add(QStringLiteral("会籍顾问"), {hjgw});
    add(QStringLiteral("健身需求"), {withItems(ui::comboBox(this, "AdvComboBox_Jsxq", true), needs)});
    add(QStringLiteral("信息来源"), {withItems(ui::comboBox(this, "AdvComboBox_Xxly", true), sources)});
    add(QStringLiteral("剩余次数"), {withItems(ui::comboBox(this, "AdvComboBox_Cs"), ops), ui::countBox(this, "AdvEdit_Cs", -1)});
    add(QStringLiteral("卡内余额"), {withItems(ui::comboBox(this, "AdvComboBox_Knje"), ops), withText(ui::amountBox(this, "AdvEdit_Knje", true), QStringLiteral("0"))});
    add(QStringLiteral("介绍人"), {ui::lineEdit(this, "AdvEdit_Jsr", ui::kNotSaved)});
    add(QStringLiteral("所属分店"), {fd});
    add(QStringLiteral("备注信息"), {ui::lineEdit(this, "AdvEdit_Bz", ui::kNotSaved)});
    QCheckBox *noLessons = ui::checkBox(this, "CheckBox_Sjgl", QStringLiteral("查找未购买私教会员"));
    // This criterion has no control to be named after, so it bypasses add() and is entered by hand
    // under the key "Sjgl", which form() asks for.
    m_checks.insert(QStringLiteral("Sjgl"), noLessons);
    ui::add(v, {noLessons, ui::row({ui::stretch(), ui::button(this, "Button1", QStringLiteral("确定"), [this] { Button1Click(); }),
                                    ui::button(this, "Button2", QStringLiteral("退出(Esc)"), [this] { reject(); })})});
}

// Collects all criteria, ticked or not. Each carries its tick along with its value, so deciding
// which ones count is left to checkSearch and searchQuery.
records::SearchForm TF_Hygl_Gjcx::form() const
{
    // The name has to be one the constructor registered: value() returns null for any other, and
    // the result is used at once.
    const auto on = [this](const char *name) { return m_checks.value(QString::fromLatin1(name))->isChecked(); };
    const auto text = [this](const char *name) {
        QWidget *w = m_inputs.value(QString::fromLatin1(name));
        // Only line edits and combo boxes may be asked for here. Whatever is not a QLineEdit is
        // cast to a QComboBox without a check, so date pickers go through day() instead.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        return static_cast<QComboBox *>(w)->currentText();
    };
    const auto day = [this](const char *name) { return static_cast<QDateEdit *>(m_inputs.value(QString::fromLatin1(name)))->date(); };
    const auto term = [&](const char *name) { return records::TextTerm{on(name), text(name)}; };
    const auto cmp = [&](const char *check, const char *opBox, const char *number) {
        // The check box, the operator box and the number box are looked up separately. Empty
        // number text converts to 0.
        return records::CompareTerm{on(check), text(opBox), text(number).trimmed().toInt()};
    };
    const auto idTerm = [&](const char *name, const QStringList &ids) {
        // For types and branches the search needs the id behind the chosen row, not the caption
        // shown. Lx_ID and Fd_ID were filled together with their boxes.
        return records::TextTerm{on(name), idAt(ids, static_cast<QComboBox *>(m_inputs.value(QString::fromLatin1(name))))};
    };
    records::SearchForm f;
    f.card = term("AdvEdit_Hykh");
    f.name = term("AdvEdit_Hymx");
    f.type = idTerm("AdvComboBox_Hylx", Lx_ID);
    f.phone = term("AdvEdit_Lxdh");
    // A date range has a single check box, registered under its first picker, so only the name
    // ending in 1 is valid for on().
    f.joined = {on("DateTimePicker_Jrrq1"), day("DateTimePicker_Jrrq1"), day("DateTimePicker_Jrrq2")};
    f.opened = {on("DateTimePicker_Kkrq1"), day("DateTimePicker_Kkrq1"), day("DateTimePicker_Kkrq2")};
    f.expires = {on("DateTimePicker_Dqrq1"), day("DateTimePicker_Dqrq1"), day("DateTimePicker_Dqrq2")};
    // The first name appears twice because the operator box is the criterion's first control, and
    // its check box is therefore registered under the same name.
    f.visitsMade = cmp("AdvComboBox_Jscs", "AdvComboBox_Jscs", "AdvEdit_Jscs");
    f.spent = cmp("AdvComboBox_Xfje", "AdvComboBox_Xfje", "AdvEdit_Xfje");
    f.points = cmp("AdvComboBox_Jf", "AdvComboBox_Jf", "AdvEdit_Jf");
    f.statusOn = on("AdvComboBox_Hyzt");
    // The status goes out as a row number, not as text: 0 for 可用, 1 for 到期, 2 for 禁用. Reordering
    // the entries in the constructor would change what is searched for.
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
    // Runs before form(), so that the number boxes have been checked by the time their text is
    // converted.
    if (!ui::checkNumberBoxes(this))
        return;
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
    // The rows go into a local set first and are copied only on success. The caller may have
    // passed no target, in which case the result is dropped.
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
    // Set once from the system setting. It decides whether render() shows the note, the swipe box
    // and the inner number column.
    m_state.idCards = Xtcs_UseID;
    QGroupBox *numbers = buildNumberGroup();
    QGroupBox *member = buildMemberGroup();
    ProgressBar1 = ui::named(new QProgressBar(this), "ProgressBar1");
    setLayout(ui::column({
        numbers,
        member,
        ProgressBar1,
        ui::row({ui::stretch(), ui::button(this, "BitBtn1", QStringLiteral("保存"), [this] { BitBtn1Click(); }),
                 ui::button(this, "BitBtn2", QStringLiteral("退出(Esc)"), [this] { reject(); })}),
    }));
    connect(AdvEdit4, &QLineEdit::returnPressed, this, [this] { swipe(AdvEdit4->text()); });
    render();
}

// "1、批量生成编号": the numbering rule, the numbers and, with ID cards,
// the swiped inner numbers.
QGroupBox *TF_Hygl_Plzk::buildNumberGroup()
{
    QGroupBox *g1 = ui::groupBox(this, QStringLiteral("1、批量生成编号"));
    QGridLayout *l1 = ui::on(g1, ui::grid({}));
    m_idNote = ui::label(g1, QStringLiteral("根据编号生成规则自动生成编号，\n生成编号生如果是ID卡，请根据\n顺序刷入ID卡内号。"));
    AdvEdit_Qz = ui::lineEdit(g1, "AdvEdit_Qz", packets::memberFields(), "M_Hykh");
    AdvEdit_Begin = ui::lineEdit(g1, "AdvEdit_Begin", packets::memberFields(), "M_Hykh");
    AdvEdit_Sl = ui::countBox(g1, "AdvEdit_Sl");
    AdvEdit_Ws = withText(ui::countBox(g1, "AdvEdit_Ws"), QStringLiteral("5"));
    CheckBox1 = ui::checkBox(g1, "CheckBox1", QStringLiteral("逢4跳过"));
    CheckBox2 = ui::checkBox(g1, "CheckBox2", QStringLiteral("逢7跳过"));
    QPushButton *gen = ui::button(g1, "Button1", QStringLiteral("生成编号"), [this] { Button1Click(); });
    AdvEdit4 = ui::lineEdit(g1, "AdvEdit4", packets::memberFields(), "M_Idkh");
    m_swipeLabel = ui::label(g1, QStringLiteral("请刷ID卡："));
    DBGridEh1 = lists::listGrid(g1, "DBGridEh1", &CDS_Plzk, {{"hykh", "会员编号", 120}, {"M_ID", "ID卡内号", 120}});
    // Position of M_ID in the column list just above, counted from 0. render() hides the column by
    // this number, so it must change whenever the columns are reordered.
    m_idColumn = 1;
    // r counts the layout rows and goes up only with the last widget of a row. That is why a
    // label, or the first of two check boxes, uses plain r.
    int r = 0;
    l1->addWidget(m_idNote, r++, 0, 1, 2);
    for (const auto &[label, box] : QList<QPair<QString, QWidget *>>{{QStringLiteral("编号前缀："), AdvEdit_Qz},
                                                                     {QStringLiteral("起始编号："), AdvEdit_Begin},
                                                                     {QStringLiteral("制卡数量："), AdvEdit_Sl},
                                                                     {QStringLiteral("编号位数："), AdvEdit_Ws}}) {
        l1->addWidget(ui::label(g1, label), r, 0);
        l1->addWidget(box, r++, 1);
    }
    l1->addWidget(CheckBox1, r, 0);
    l1->addWidget(CheckBox2, r++, 1);
    l1->addWidget(gen, r++, 1);
    l1->addWidget(DBGridEh1, r++, 0, 1, 2);
    l1->addWidget(m_swipeLabel, r, 0);
    l1->addWidget(AdvEdit4, r++, 1);
    return g1;
}

// "2、填写会员信息": what every new member gets.
QGroupBox *TF_Hygl_Plzk::buildMemberGroup()
{
    QGroupBox *g2 = ui::groupBox(this, QStringLiteral("2、填写会员信息"));
    QGridLayout *l2 = ui::on(g2, ui::grid({}));
    AdvEdit_Hyxm = ui::lineEdit(g2, "AdvEdit_Hyxm", packets::memberFields(), "M_Hymc");
    CheckBox3 = ui::checkBox(g2, "CheckBox3", QStringLiteral("姓名与卡号相同"));
    connect(CheckBox3, &QCheckBox::toggled, this, [this] {
        // render() writes visits, days and points back from the state. Without reading them first,
        // ticking the box would undo what has been typed there.
        read();
        render();
    });
    AdvComboBox_Hylx = ui::comboBox(g2, "AdvComboBox_Hylx");
    Load_Hylx(AdvComboBox_Hylx, m_typeIds);
    AdvComboBox_Hylx->setCurrentIndex(-1);
    // activated fires on the operator's choice only, so setting the index to -1 above or from code
    // does not start the type query.
    connect(AdvComboBox_Hylx, &QComboBox::activated, this, [this] { AdvComboBox_HylxChange(); });
    // -1: no limit, as the card type says.
    AdvEdit_Cs = ui::countBox(g2, "AdvEdit_Cs", -1);
    AdvEdit_Cs->clear();
    AdvEdit_Ts = ui::countBox(g2, "AdvEdit_Ts", -1);
    AdvEdit_Ts->clear();
    AdvEdit_Bz = ui::lineEdit(g2, "AdvEdit_Bz", packets::memberFields(), "M_Bz");
    AdvEdit_Jf = ui::countBox(g2, "AdvEdit_Jf", 0, 999999999);
    AdvEdit_Jf->clear();
    int r = 0;
    l2->addWidget(ui::label(g2, QStringLiteral("会员姓名：")), r, 0);
    l2->addWidget(AdvEdit_Hyxm, r, 1);
    l2->addWidget(CheckBox3, r++, 2);
    for (const auto &[label, box] : QList<QPair<QString, QWidget *>>{{QStringLiteral("会员类型："), AdvComboBox_Hylx},
                                                                     {QStringLiteral("有效次数："), AdvEdit_Cs},
                                                                     {QStringLiteral("有效天数："), AdvEdit_Ts},
                                                                     {QStringLiteral("备注信息："), AdvEdit_Bz},
                                                                     {QStringLiteral("会员积分："), AdvEdit_Jf}}) {
        l2->addWidget(ui::label(g2, label), r, 0);
        l2->addWidget(box, r++, 1);
    }
    return g2;
}

// Takes over just the entries that render() writes back. The name, type and remark are not part of
// the state and are read from their boxes when saving.
void TF_Hygl_Plzk::read()
{
    m_state.nameIsCard = CheckBox3->isChecked();
    m_state.visits = AdvEdit_Cs->text();
    m_state.days = AdvEdit_Ts->text();
    m_state.points = AdvEdit_Jf->text();
}

void TF_Hygl_Plzk::render()
{
    m_idNote->setVisible(m_state.idCards);
    m_swipeLabel->setVisible(m_state.idCards);
    AdvEdit4->setVisible(m_state.idCards);
    DBGridEh1->setColumnVisible(m_idColumn, m_state.idCards);
    // With the name equal to the card number there is nothing to type, and BitBtn1Click then skips
    // its check for an empty name.
    AdvEdit_Hyxm->setEnabled(!m_state.nameIsCard);
    screen::setText(AdvEdit_Cs, m_state.visits);
    AdvEdit_Cs->setEnabled(m_state.visitsEnabled);
    screen::setText(AdvEdit_Ts, m_state.days);
    AdvEdit_Ts->setEnabled(m_state.daysEnabled);
    screen::setText(AdvEdit_Jf, m_state.points);
    ProgressBar1->setVisible(m_state.saving);
    if (m_state.saving) {
        ProgressBar1->setMaximum(m_state.toSave);
        ProgressBar1->setValue(m_state.saved);
    }
}

// Builds the card list anew from the numbering rule. Nothing is touched until both the number
// boxes and the rule have passed, so a refusal leaves the previous list as it was.
void TF_Hygl_Plzk::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    const records::NumberRun run{AdvEdit_Qz->text(), AdvEdit_Begin->text(), ui::countOf(AdvEdit_Sl),
                                 ui::countOf(AdvEdit_Ws), CheckBox1->isChecked(), CheckBox2->isChecked()};
    QString focus;
    const QString refusal = records::checkNumberRun(run, &focus);
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        if (auto *w = findChild<QWidget *>(focus))
            w->setFocus();
        return;
    }
    // A new run replaces the old one completely, including the inner numbers already swiped for
    // it.
    CDS_Plzk.emptyDataSet();
    for (const QString &n : records::generateNumbers(run)) {
        CDS_Plzk.append();
        CDS_Plzk.setValue(QStringLiteral("hykh"), n);
        CDS_Plzk.setValue(QStringLiteral("M_ID"), QString()); // swiped later
        CDS_Plzk.post();
    }
    CDS_Plzk.first();
}

// Gives the swiped number to the first card that has none, so cards must be swiped in list order.
// With rows 0 and 1 filled, the next swipe goes to row 2. Blank input is ignored, and when every
// row has a number nothing is stored and the box keeps its text.
void TF_Hygl_Plzk::swipe(const QString &inner)
{
    const QString t = inner.trimmed();
    if (t.isEmpty())
        return;
    for (int row = 0; row < CDS_Plzk.recordCount(); ++row) {
        // This moves the data set's own cursor, so the row just filled remains the current one.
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

// Fills in what the chosen card type prescribes. If no type is chosen, the query fails or it
// returns no row, the earlier values stay as they are.
void TF_Hygl_Plzk::AdvComboBox_HylxChange()
{
    const QString id = idAt(m_typeIds, AdvComboBox_Hylx);
    DataSet t;
    if (id.isEmpty() || !Select_SQL(records::batchTypeQuery(id), t) || t.isEmpty())
        return;
    // Brings the state up to date with the screen before part of it is replaced. The name option
    // keeps its current tick, while visits, days and points are overwritten below.
    read();
    const int visits = t.asInteger(QStringLiteral("Hylx_Cs"));
    const int days = t.asInteger(QStringLiteral("Hylx_Ts"));
    m_state.visits = QString::number(visits);
    // A type with 0 visits locks the box, and saving then sends -1 instead of the 0 shown. A type
    // with 30 leaves the box open and sends whatever it holds, 30 if unchanged. The days follow
    // the same rule.
    m_state.visitsEnabled = visits != 0;
    m_state.days = QString::number(days);
    m_state.daysEnabled = days != 0;
    m_state.listPrice = t.asCurrency(QStringLiteral("Hylx_Sj"));
    m_state.points = t.asString(QStringLiteral("Hylx_Hybk_jf"));
    render();
}

// Creates one member per generated number, one server call each. The calls are separate, so the
// batch is not all or nothing: the first failure ends the loop and the dialog stays open. It is
// accepted only when every row went through.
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
    // Update_Member also expects a locker rental and commissions. A batch card has neither, so
    // both packets carry their field lists and no rows.
    Packet locker;
    locker.fields = packets::lockerRentalFields();
    Packet commissions;
    commissions.fields = packets::commissionFields();
    // The loop below takes visits, days and points from the state, so the boxes must be read
    // before it starts. It also keeps the next render() from overwriting them with older text.
    read();
    m_state.saving = true;
    m_state.toSave = CDS_Plzk.recordCount();
    m_state.saved = 0;
    render();
    // Stops the grid from following the cursor through every row. A failure leaves the loop with
    // break, not return, so that enableControls() is reached in either case.
    CDS_Plzk.disableControls();
    bool ok = true;
    for (CDS_Plzk.first(); !CDS_Plzk.eof(); CDS_Plzk.next()) {
        records::BatchMember m;
        m.card = CDS_Plzk.asString(QStringLiteral("hykh")).trimmed();
        m.name = m_state.nameIsCard ? m.card : AdvEdit_Hyxm->text().trimmed();
        m.typeId = typeId;
        m.typeName = AdvComboBox_Hylx->currentText();
        // A locked box means that the type sets no count, and -1 is sent for it. Otherwise the
        // typed text counts, and empty text becomes 0.
        m.visits = m_state.visitsEnabled ? m_state.visits.trimmed().toInt() : -1;
        m.days = m_state.daysEnabled ? m_state.days.trimmed().toInt() : -1;
        m.points = m_state.points.trimmed().toInt();
        m.remark = AdvEdit_Bz->text();
        m.innerCard = CDS_Plzk.asString(QStringLiteral("M_ID"));
        m.listPrice = m_state.listPrice;
        m.today = Clock::today();
        m.operatorName = U_Name;
        m.branch = Chain_ID;
        const Packet member = records::batchMemberPacket(m);
        QString open, expiry;
        const Saving saving(QStringLiteral("会员%1批量制卡").arg(m.card));
        if (!CallServer([&](TServerMethods1Client &s, QString &r) {
                return s.Update_Member(r, member, locker, commissions, open, expiry);
            })) {
            ok = false; // the call path has said why; the members before it stay
            break;
        }
        // Counted after the call has succeeded, so the bar shows members really saved. After 3 of
        // 10 it stands at 3 with a maximum of 10.
        ++m_state.saved;
        render();
        // The loop blocks the event loop, so without this the progress bar would not be repainted
        // until the end.
        QApplication::processEvents();
    }
    CDS_Plzk.enableControls();
    // Hides the progress bar again, after success as well as after a failure.
    m_state.saving = false;
    render();
    if (ok)
        accept();
}

// ---- member import -----------------------------------------------------------------------------

TF_M_InputMerber_New::TF_M_InputMerber_New(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_InputMerber_New"));
    setWindowTitle(QStringLiteral("导入会员信息"));
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildMappingPage());
    m_pages->addWidget(buildDonePage());
    setLayout(ui::column({m_pages}));
    // One entry per field, holding the 1-based sheet column, with 0 for not mapped. It has to be
    // sized before render(), which walks over it.
    m_state.mapping = QVector<int>(int(records::importCaptions().size()), 0);
    render();
}

// "第一步" and "第二步": the file, and the sheet column of each field.
QWidget *TF_M_InputMerber_New::buildMappingPage()
{
    auto *p1 = new QWidget(m_pages);
    Edit1 = ui::lineEdit(p1, "Edit1", ui::kNotSaved);
    Edit1->setReadOnly(true);
    QPushButton *choose = ui::button(p1, "SpeedButton1", QStringLiteral("..."), [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Excel (*.xls *.xlsx)"));
        // A cancelled file dialog returns an empty path, and the sheet loaded before stays in
        // place.
        if (!path.isEmpty())
            openFile(path);
    });
    // Row 0 is left without a caption and the fields start at row 1, so the 18 rows have room for
    // 17 captions.
    AdvStringGrid2 = ui::named(new QTableWidget(18, 2, p1), "AdvStringGrid2");
    AdvStringGrid2->horizontalHeader()->setVisible(false);
    AdvStringGrid2->verticalHeader()->setVisible(false);
    const QStringList captions = records::importCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QTableWidgetItem(captions[i]);
        // Enabled alone makes the caption readable but neither editable nor selectable.
        item->setFlags(Qt::ItemIsEnabled);
        AdvStringGrid2->setItem(i + 1, 0, item);
        QComboBox *box = ui::compactComboBox(AdvStringGrid2, QByteArray("Mapping" + QByteArray::number(i + 1)).constData());
        AdvStringGrid2->setCellWidget(i + 1, 1, box);
        // The box's index can serve as the column number because its entry 0 is "无" and the
        // sheet's headers follow from 1. The i + 1 is the grid row, which setMapping turns back
        // into a position in the mapping.
        connect(box, &QComboBox::activated, this, [this, i](int index) { setMapping(i + 1, index); });
    }
    BitBtn1 = ui::button(p1, "BitBtn1", QStringLiteral("导入"), [this] { BitBtn1Click(); });
    auto *l1 = ui::column({
        ui::label(p1, QStringLiteral("第一步：选择要导入的Excel文件")),
        ui::row({ui::label(p1, QStringLiteral("请选择文件：")), Edit1, choose}),
        ui::label(p1, QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段")),
    });
    l1->addWidget(AdvStringGrid2, 1);
    ui::add(l1, {ui::row({ui::stretch(), BitBtn1, ui::button(p1, "BitBtn2", QStringLiteral("退出"), [this] { reject(); })})});
    p1->setLayout(l1);
    return p1;
}

// "第三步": what the import did.
QWidget *TF_M_InputMerber_New::buildDonePage()
{
    auto *p2 = new QWidget(m_pages);
    Memo1 = ui::plainTextEdit(p2, "Memo1", ui::kNotSaved);
    Memo1->setReadOnly(true);
    auto *l2 = ui::column({ui::label(p2, QStringLiteral("第三步：导入完成")), ui::label(p2, QStringLiteral("导入信息"))});
    l2->addWidget(Memo1, 1);
    l2->addWidget(ui::button(p2, "BitBtn3", QStringLiteral("完成"), [this] { accept(); }), 0, Qt::AlignRight);
    p2->setLayout(l2);
    return p2;
}

// Loads the first sheet and proposes a mapping from its headers. The sheet, headers, mapping and
// the state of the import button always change together, so the screen never offers columns of a
// sheet that is not loaded.
void TF_M_InputMerber_New::openFile(const QString &path)
{
    m_state.file = path;
    QString error;
    xls::Sheet sheet;
    if (!xls::readFirstSheet(path, &sheet, &error)) {
        // After a failed read nothing of the previous file may remain, or its rows could be
        // imported under the new file's name. render() comes before the message, so the screen is
        // already cleared while the message shows.
        m_state.importEnabled = false;
        m_sheet = xls::Sheet();
        m_state.headers.clear();
        m_state.mapping.fill(0);
        render();
        msg::error(QStringLiteral("打开EXCEL失败,错误信息:") + error);
        return;
    }
    m_state.importEnabled = true;
    m_sheet = sheet;
    m_state.headers = records::sheetHeaders(m_sheet);
    // Replaces choices made for an earlier file, since column numbers mean nothing in another
    // sheet. The result must not have more entries than there are captions, because render()
    // expects a combo box for each one.
    m_state.mapping = records::autoMap(m_state.headers);
    render();
}

// fieldRow is the 1-based grid row, and a row outside the mapping is ignored. The column is held
// between 0 and the number of headers: with 5 headers, 7 becomes 5 and -1 becomes 0.
void TF_M_InputMerber_New::setMapping(int fieldRow, int column)
{
    if (fieldRow >= 1 && fieldRow <= m_state.mapping.size())
        m_state.mapping[fieldRow - 1] = qBound(0, column, int(m_state.headers.size()));
    render();
}

void TF_M_InputMerber_New::render()
{
    screen::setText(Edit1, m_state.file);
    BitBtn1->setEnabled(m_state.importEnabled);
    // "无" takes index 0 so that header n stands at index n, the same numbering the mapping uses.
    QStringList items{QStringLiteral("无")};
    items += m_state.headers;
    for (int i = 0; i < m_state.mapping.size(); ++i) {
        auto *box = static_cast<QComboBox *>(AdvStringGrid2->cellWidget(i + 1, 1));
        // Refilling changes the current index several times. The blocker keeps those changes from
        // being reported as signals of the box.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        // An unmapped row shows nothing, as the grid's cell was emptied.
        box->setCurrentIndex(m_state.mapping[i] > 0 ? m_state.mapping[i] : -1);
    }
}

// Runs the import over the loaded sheet and then shows the result page. It has no early exit after
// the start: failed rows are counted in the totals and do not keep the last page from appearing.
void TF_M_InputMerber_New::BitBtn1Click()
{
    // Entry 0 is the card number, the one field that must be mapped here. value(0) also yields 0
    // for an empty mapping, so that case is refused too.
    if (m_state.mapping.value(0) == 0) {
        msg::warn(QStringLiteral("请选会员卡号对应字段！"));
        return;
    }
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("开始导入数据"));
    // Card types, date, operator and branch are fetched once, so all rows of one import are
    // handled with the same values.
    records::ImportContext ctx{records::activeCardTypes(), Clock::today(), U_Name, Chain_ID};
    // The first callback writes each reported line to the memo. The second lets pending events
    // run, so the window keeps repainting during a long import.
    const records::ImportTotals t = records::importSheet(
        m_sheet, m_state.mapping, ctx, [this](const QString &line) { Memo1->appendPlainText(line); },
        [] { QApplication::processEvents(); });
    Memo1->appendPlainText(records::importSummary(t.ok, t.failed));
    // Page 1 is the result page because the constructor added it after the mapping page.
    m_pages->setCurrentIndex(1);
}

QString TF_M_InputMerber_New::log() const
{
    return Memo1->toPlainText();
}

bool TF_M_InputMerber_New::importEnabled() const
{
    return m_state.importEnabled;
}

// ---- capture of one finger ---------------------------------------------------------------------

TF_Hygl_Zwcj::TF_Hygl_Zwcj(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_Zwcj"));
    m_state = {in.card, in.name, in.finger};
    Label2 = ui::label(this, QString(), "Label2");
    Label4 = ui::label(this, QString(), "Label4");
    auto *picture = ui::named(new TImageLabel(this), "Image_Zw1");
    Image_Zw1 = picture;
    Image_Zw1->setMinimumSize(150, 180);
    Image_Zw1->setFrameShape(QFrame::Box);
    Label_Zw1 = ui::label(this, QStringLiteral("点击指纹登记开始采集指纹"), "Label_Zw1");
    auto *v = ui::column({ui::row({ui::label(this, QStringLiteral("会员卡号：")), Label2, ui::label(this, QStringLiteral("会员姓名：")),
                                   Label4})});
    v->addWidget(Image_Zw1, 0, Qt::AlignCenter);
    v->addWidget(Label_Zw1, 0, Qt::AlignCenter);
    ui::add(v, {ui::row({ui::button(this, "Button1", QStringLiteral("指纹登记"), [this] { Button1Click(); }),
                         ui::button(this, "Button2", QStringLiteral("清除指纹"), [this] { Button2Click(); }),
                         ui::button(this, "Button3", QStringLiteral("保存"), [this] { Button3Click(); }),
                         ui::button(this, "Button4", QStringLiteral("退出(Esc)"), [this] { reject(); })})});
    setLayout(v);
    connect(picture, &TImageLabel::doubleClicked, this, [this] { Button1Click(); });
    render();
    // Makes this the current fingerprint dialog for the rest of the program. It comes last, when
    // the labels and the picture already exist.
    shell::setEnrolDialog(shell::EnrolKind::Fingerprint, this);
}

TF_Hygl_Zwcj::~TF_Hygl_Zwcj()
{
    // Withdraws the registration only if it is still this dialog's. Another capture dialog may
    // have registered since, and clearing without the test would remove that one.
    if (shell::enrolDialog(shell::EnrolKind::Fingerprint) == this)
        shell::setEnrolDialog(shell::EnrolKind::Fingerprint, nullptr);
}

void TF_Hygl_Zwcj::render()
{
    // Only finger 2 gets the second title; any other value is treated as the first finger.
    const QString title = m_state.finger == 2 ? QStringLiteral("第二指纹采集") : QStringLiteral("第一指纹采集");
    if (windowTitle() != title)
        setWindowTitle(title);
    screen::setText(Label2, m_state.card);
    screen::setText(Label4, m_state.name);
}

// An engine handed in by the caller takes precedence over the program's own device. The result can
// be null when there is no reader, so callers have to test it.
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
        // An enrolment still under way is cancelled before the new one begins, and the count is
        // set in between so that it applies to the new one. One sample is asked for.
        reader->CancelEnroll();
        reader->setEnrollCount(1);
        reader->BeginEnroll();
    }
    Image_Zw1->clear();
}

// Clears the picture and the template together, so that the screen does not show a finger that
// would not be saved. Button3Click refuses until a new one has been captured.
void TF_Hygl_Zwcj::Button2Click()
{
    Image_Zw1->clear();
    Save_ATemplate.clear();
}

// Stores the captured template twice: as a file on this computer and, encoded as text, with the
// member on the server. Without a template it says so; without a reader it returns silently, since
// the reader does both the writing and the encoding.
void TF_Hygl_Zwcj::Button3Click()
{
    if (Save_ATemplate.isEmpty()) {
        msg::warn(QStringLiteral("请先采集指纹！"));
        return;
    }
    FingerprintEngine *reader = engine();
    if (!reader)
        return;
    // The name joins card and finger, so a member's two fingers do not overwrite each other: card
    // 1001 with finger 2 gives "1001_2" plus ".tpl". An empty result means that the card number
    // cannot serve as a file name.
    const QString file = apppaths::fileIn(QStringLiteral("FingerPrint"), m_state.card + QLatin1Char('_') + QString::number(m_state.finger),
                                          QStringLiteral(".tpl"));
    if (file.isEmpty()) {
        msg::warn(QStringLiteral("会员卡号“%1”不能作为文件名，不能保存指纹！").arg(m_state.card));
        return;
    }
    // The file is written before the server is asked, so it remains even if the statement below
    // fails. Saving again uses the same file name.
    reader->SaveTemplate(file, Save_ATemplate);
    // The dialog stays open when the server did not take the template.
    const Saving saving(QStringLiteral("会员%1指纹保存").arg(m_state.card), QStringLiteral("fingerprint:%1:%2").arg(m_state.card).arg(m_state.finger));
    if (Exec_SQL(records::templateStatement(m_state.finger, reader->EncodeTemplate1(Save_ATemplate), m_state.card), saving))
        accept();
}
