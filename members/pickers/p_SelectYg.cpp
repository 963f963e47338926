/*
 * Finds a staff member by a piece of text and hands back the name. Every change of the box goes
 * through AdvEdit1Change(), which copies the text to m_state.search, builds the statement with
 * SearchSql() and loads the result into CDS_Ygxx, so the narrowing is done by a new query and not
 * by a filter on loaded rows. Button, double click and Enter lead to Button1Click(), after which
 * outcome() reads the current row.
 */
#include "members/pickers/p_SelectYg.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/lists/PickerKit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_SelectYg::TF_SelectYg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectYg"));
    setWindowTitle(QStringLiteral("选择员工"));
    resize(620, 400);

    auto *caption = ui::label(this, QStringLiteral("员工姓名或简码："));
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Ygxx,
                                {{"Personnel_Mc", "员工姓名", 90}, {"Personnel_Zw", "员工职务", 90},
                                 {"Personnel_Lxdh", "联系电话", 110}, {"Personnel_Lxdz", "联系地址", 150},
                                 {"Personnel_Bz", "备注", 120}});

    const ui::Foot foot =
        pickers::searchPickerLayout(this, caption, AdvEdit1, DBGridEh1, QStringLiteral("选中"), [this] { Button1Click(); });
    Button1 = foot.ok;
    Button2 = foot.exit;

    SetDBGrid(this);

    connect(AdvEdit1, &QLineEdit::textChanged, this, [this] { AdvEdit1Change(); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { Button1Click(); });
    pickers::interceptKeys(AdvEdit1, [this](int key) {
        // Qt has separate codes for the main Enter key and the one on the keypad, so both are
        // tested here. Other keys are answered with false.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        AdvEdit1KeyDown(key);
        return true;
    });
    ui::pickerKeys(DBGridEh1, AdvEdit1, [this] { Button1Click(); });

    render();
    // Loads the starting list. Writing an empty search text into an empty box emits no
    // textChanged, so render() does not cause this lookup.
    AdvEdit1Change();
}

QString TF_SelectYg::SearchSql(const QString &text)
{
    QString sql = QStringLiteral(
                      "select Personnel_Mc, Personnel_Zw, Personnel_Lxdh, Personnel_Lxdz, Personnel_Zt, Personnel_Bz, "
                      "Chain_Name, case Personnel_Zt when 0 then '正常' when 1 then '离职' else '' end as ztsm "
                      "from Personnel where Personnel_Zt=0 and Chain_Name=%1")
                      .arg(QuotedStr(Chain_Name));
    // A text of blanks only adds no condition and lists the whole branch. The brackets keep the
    // three alternatives together: without them a match on the phone would get round the
    // conditions on service and branch. One arg() call fills all three %1 markers.
    if (!text.trimmed().isEmpty())
        sql += QStringLiteral(" and (Personnel_Mc like %1 or Personnel_Mcjm like %1 or Personnel_Lxdh like %1)")
                   .arg(LikeStr(text));
    return sql;
}

void TF_SelectYg::read()
{
    m_state.search = AdvEdit1->text();
}

void TF_SelectYg::render()
{
    screen::setText(AdvEdit1, m_state.search);
}

void TF_SelectYg::AdvEdit1Change()
{
    read();
    Select_SQL(SearchSql(m_state.search), CDS_Ygxx);
}

void TF_SelectYg::AdvEdit1KeyDown(int key)
{
    // Tested again because the method is public and may be called with any key.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    pickers::searchEnter(AdvEdit1, DBGridEh1, CDS_Ygxx, [this] { Button1Click(); });
}

void TF_SelectYg::Button1Click()
{
    accept();
}

TF_SelectYg::Result TF_SelectYg::outcome() const
{
    return {CDS_Ygxx.asString(QStringLiteral("Personnel_Mc"))};
}

void TF_SelectYg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pickers::centreOnScreen(this);
}
