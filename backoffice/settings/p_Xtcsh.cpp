/*
 * Lets the operator tick which data to clear and sends the ticked names to the server in one call.
 * Four tables describe the boxes; the constructor builds them in one loop and keeps them in
 * m_boxes by object name. From then on the ticks are handled as names: read() collects them,
 * selectGroup() changes a whole group and render() puts them back into the boxes. The list
 * initboxes::all() decides which names can be collected and in what order.
 */
#include "backoffice/settings/p_Xtcsh.h"

#include "contract/InitBoxes.h"
#include "contract/ServerProxy.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The name is both the widget's object name and the word sent to the server, so renaming a box
// changes the request. The text is its caption.
struct Box {
    const char *name;
    const char *text;
};

// The prefix CheckBox_Hyxx_ is what puts these boxes in group 1 for groupOf(). The length 11 is
// written again in the constructor's table, so a box added here needs that number raised too.
const Box kGroup1[] = {{"CheckBox_Hyxx_Hyxx", "所有会员信息"},   {"CheckBox_Hyxx_Hyczjl", "会员交费记录"},
                       {"CheckBox_Hyxx_Hydjjl", "会员登记记录"}, {"CheckBox_Hyxx_Hysjtx", "会员事件提醒"},
                       {"CheckBox_Hyxx_Hyqj", "会员请假"},       {"CheckBox_Hyxx_Hyxfjl", "会员消费记录"},
                       {"CheckBox_Hyxx_Gmsjjl", "购买私教记录"}, {"CheckBox_Hyxx_Sjxfjl", "私教消费记录"},
                       {"CheckBox_Hyxx_Dhspjl", "兑换商品记录"}, {"CheckBox_Hyxx_Ygczjl", "衣柜出租记录"},
                       {"CheckBox_Hyxx_Hygz", "会员挂账"}};
const Box kGroup2[] = {{"CheckBox_Spxx_Spxx", "所有商品信息"},
                       {"CheckBox_Spxx_Spkcql", "商品库存清零"},
                       {"CheckBox_Spxx_Spjhjl", "商品进货记录"},
                       {"CheckBox_Spxx_Spthjl", "商品退货记录"}};
const Box kGroup3[] = {{"CheckBox_Qtxx_Hylx", "会员类型"},
                       {"CheckBox_Qtxx_Ygxx", "衣柜信息"},
                       {"CheckBox_Qtxx_Personel", "员工信息"},
                       {"CheckBox_Qtxx_Ygqdjl", "员工签到记录"}};
// These names match none of the prefixes in groupOf(), so they count as group 0 and no select-all
// box reaches them.
const Box kGroup4[] = {{"CheckBox_All_Syxx", "清除所有信息"},
                       {"CheckBox_All_Hyxx", "清除所有会员信息"},
                       {"CheckBox_All_Jfxx", "清除所有交费信息"},
                       {"CheckBox_All_Kqxx", "清除所有考勤信息"}};

} // namespace

// Goes by the prefix alone: "CheckBox_Spxx_Spkcql" gives 2 and "CheckBox_All_Kqxx" gives 0.
int TF_Xtcsh::groupOf(const QString &boxName)
{
    if (boxName.startsWith(QLatin1String("CheckBox_Hyxx_")))
        return 1;
    if (boxName.startsWith(QLatin1String("CheckBox_Spxx_")))
        return 2;
    if (boxName.startsWith(QLatin1String("CheckBox_Qtxx_")))
        return 3;
    return 0;
}

TF_Xtcsh::TF_Xtcsh(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtcsh"));
    setWindowTitle(QStringLiteral("系统初始化"));
    QVBoxLayout *v = ui::column({});

    // Each group's boxes, four to a line, and its "全部选中" below them.
    const struct {
        const char *title;
        const Box *boxes;
        int n, tag;
        const char *allName;
    } groups[] = {{"会员信息", kGroup1, 11, 1, "CheckBox_Hyxx_All"},
                  {"商品信息", kGroup2, 4, 2, "CheckBox_Spxx_All"},
                  {"其它信息", kGroup3, 4, 3, "CheckBox_Qtxx_All"},
                  {"清除所有信息", kGroup4, 4, 0, nullptr}};
    for (const auto &group : groups) {
        QGroupBox *g = ui::groupBox(this, QString::fromUtf8(group.title));
        QGridLayout *grid = ui::grid({});
        g->setLayout(grid);
        for (int i = 0; i < group.n; ++i) {
            QCheckBox *b = ui::checkBox(g, group.boxes[i].name, QString::fromUtf8(group.boxes[i].text));
            b->setProperty("Tag", group.tag);
            // The select-all boxes below are not entered here, so their names do not end up among
            // the ticked ones.
            m_boxes.insert(b->objectName(), b);
            grid->addWidget(b, i / 4, i % 4);
        }
        if (group.allName) {
            QCheckBox *all = ui::checkBox(g, group.allName, QStringLiteral("全部选中"));
            grid->addWidget(all, (group.n + 3) / 4, 0);
            // Tags 1 to 3 fill the three slots. The last group has tag 0 and would index -1, but
            // its null allName keeps it out of this branch.
            m_all[group.tag - 1] = all;
            connect(all, &QCheckBox::clicked, this, [this, tag = group.tag] { selectGroup(tag); });
        }
        v->addWidget(g);
    }

    ui::Foot foot;
    QHBoxLayout *buttons = ui::dialogFoot(
        this, QStringLiteral("确定"), [this] { Button1Click(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    ui::add(v, {buttons});
    setLayout(v);
    // The clicked signal comes from the operator's action and not from setChecked() in code, so
    // render() does not lead back into read().
    for (QCheckBox *b : std::as_const(m_boxes))
        connect(b, &QCheckBox::clicked, this, [this] { read(); });
    read();
}

void TF_Xtcsh::read()
{
    m_state.ticked.clear();
    // Walking the server's list instead of the hash gives a fixed order, as a QHash has none. A
    // name without a box here yields a null pointer and is skipped.
    for (const QString &name : initboxes::all())
        if (QCheckBox *b = m_boxes.value(name); b && b->isChecked())
            m_state.ticked << name;
}

void TF_Xtcsh::render()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        screen::setChecked(it.value(), m_state.ticked.contains(it.key()));
}

void TF_Xtcsh::selectGroup(int group)
{
    // Keeps the index into m_all within its three entries.
    if (group < 1 || group > 3)
        return;
    read();
    const bool on = m_all[group - 1]->isChecked();
    QStringList ticked;
    // Names of the chosen group take the new state and the others keep theirs. Ticking group 2
    // adds its names while a ticked "CheckBox_Hyxx_Hyqj" stays in the list.
    for (const QString &name : initboxes::all()) {
        const bool was = m_state.ticked.contains(name);
        if (groupOf(name) == group ? on : was)
            ticked << name;
    }
    m_state.ticked = ticked;
    render();
}

void TF_Xtcsh::Button1Click()
{
    read();
    if (!msg::ask(QStringLiteral("是否要删除所有相关数据，删除后不能恢复，是否继续?")))
        return;
    {
        // The names travel in r, which is filled inside the callback so that each run of it starts
        // from the same list. The block ends the Saving object before the completion message
        // opens.
        const QString names = initboxes::join(m_state.ticked);
        // Everything or nothing: the server names the box that failed.
        const Saving saving(QStringLiteral("系统初始化"));
        if (!CallServer([&](TServerMethods1Client &s, QString &r) {
                r = names;
                return s.Update_Xtcsh(r);
            }))
            return;
    }
    // Reached only after a successful call; a refused question or a failed call leaves the counter
    // as it was.
    ++m_state.runs;
    msg::info(QStringLiteral("初始化完成！"));
}

void TF_Xtcsh::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Open_Xtcsh()
{
    // A new dialog for each opening, so no ticks are carried over from an earlier run.
    TF_Xtcsh dlg;
    lists::execDialog(&dlg);
}
