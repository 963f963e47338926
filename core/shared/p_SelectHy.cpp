/*
 * Lets the operator choose one member from the shared set CM->CDS_SelectHy; the chosen member is
 * that set's current row. Each change of the search text goes through read(), SearchSql() and
 * Select_SQL(), which refills the same set the grid shows. Keys and clicks only move the current
 * row or call Button1Click(), which accepts when there is one. Since the set is shared, a caller
 * has to use the row before something else refills it.
 */
#include "core/shared/p_SelectHy.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "core/lists/PickerKit.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_SelectHy::TF_SelectHy(const Input &in, QWidget *parent) : QDialog(parent), m_below(in.below)
{
    setObjectName(QStringLiteral("F_SelectHy"));
    setWindowTitle(QStringLiteral("选择会员"));
    resize(640, 420);

    auto *caption = ui::label(this, QStringLiteral("请输入会员编码或名称："));
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CM->CDS_SelectHy,
                                {{"M_Hykh", "会员卡号", 110, lists::Foot::Caption},
                                 {"M_Hymc", "会员姓名", 90, lists::Foot::Count}, {"Hylx_Mc", "会员类型", 100},
                                 {"M_Lxdh", "联系电话", 110}, {"M_Bz", "备注", 160}});

    const ui::Foot foot =
        pickers::searchPickerLayout(this, caption, AdvEdit1, DBGridEh1, QStringLiteral("选中"), [this] { Button1Click(); });
    Button1 = foot.ok;
    Button2 = foot.exit;

    SetDBGrid(this);

    // Connected before render() below, so that a preset text put into the box there already runs
    // the query. An empty preset changes nothing in the box, so the rows already in the set stay
    // listed.
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this] { AdvEdit1Change(); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { Button1Click(); });
    // Only these four keys are reported as handled; every other key returns false and goes on to
    // the edit as typing.
    pickers::interceptKeys(AdvEdit1, [this](int key) {
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        AdvEdit1KeyDown(key);
        return true;
    });
    ui::pickerKeys(DBGridEh1, AdvEdit1, [this] { Button1Click(); });
    // A preset text searches at once (the box's change runs the query).
    m_state.search = in.text;
    render();
}

bool TF_SelectHy::pickFrom(DataSet &rows, const QWidget *below)
{
    // The picker lists what the look-up found: the shared look-up result.
    DataSet &shared = CM->CDS_SelectHy;
    if (&rows != &shared)
        shared.cloneFrom(rows);
    // The text is left empty so that opening the dialog runs no query over the rows just found.
    TF_SelectHy dlg({QString(), below}, below ? below->window() : nullptr);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return false;
    // A search typed in the dialog may have replaced the rows, so the whole set is copied back,
    // not just a position. The card number is noted first and located afterwards, which makes the
    // chosen member current whatever row the copy starts on.
    if (&rows != &shared) {
        const QString card = shared.asString(QStringLiteral("M_Hykh"));
        rows.cloneFrom(shared);
        rows.locate(QStringLiteral("M_Hykh"), QVariant(card));
    }
    return true;
}

QString TF_SelectHy::SearchSql(const QString &text)
{
    // The conditions are appended with "and", so the member query must already end inside a where
    // clause.
    QString sql = (Member_SQL.isEmpty() ? BuildMember_SQL() : Member_SQL)
                  + QStringLiteral(" and Member.Chain_ID=%1").arg(QuotedStr(Chain_ID));
    // Trimming only decides whether there is a condition; the pattern keeps the text as typed, so
    // spaces around a number take part in the match.
    if (!text.trimmed().isEmpty()) {
        const QString like = LikeStr(text);
        // arg() works on this piece alone, filling all five %1 with the one pattern, and so cannot
        // touch a percent sign in the query before it.
        sql += QStringLiteral(" and (M_Hykh like %1 or M_Hymc like %1 or M_Bz like %1 or M_Mcjm like %1 or M_Lxdh like %1)")
                   .arg(like);
    }
    return sql;
}

void TF_SelectHy::read()
{
    m_state.search = AdvEdit1->text();
}

void TF_SelectHy::render()
{
    // When this changes the box, AdvEdit1Change() reads the same text back into m_state, so the
    // two agree and it ends there.
    screen::setText(AdvEdit1, m_state.search);
}

void TF_SelectHy::AdvEdit1Change()
{
    read();
    // Select_SQL loads only on success, so a failed query keeps the list.
    Select_SQL(SearchSql(m_state.search), CM->CDS_SelectHy);
}

void TF_SelectHy::AdvEdit1KeyDown(int key)
{
    DataSet &ds = CM->CDS_SelectHy;
    const bool hasRows = ds.active() && !ds.isEmpty();
    switch (key) {
    case Qt::Key_Up:
        if (hasRows)
            ds.prior();
        break;
    case Qt::Key_Down:
        if (hasRows)
            ds.next();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pickers::searchEnter(AdvEdit1, DBGridEh1, ds, [this] { Button1Click(); });
        break;
    default:
        break;
    }
}

void TF_SelectHy::Button1Click()
{
    const DataSet &ds = CM->CDS_SelectHy;
    // An empty result has no current row, so the dialog stays open and asks for a choice.
    if (ds.active() && ds.currentRow() >= 0) {
        accept();
        return;
    }
    msg::info(QStringLiteral("请选择要选中的会员！"));
    AdvEdit1->setFocus();
}

void TF_SelectHy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_below is a plain pointer read at each showing, so that widget must outlive the dialog.
    if (m_below)
        pickers::placeBelow(this, m_below);
    else
        pickers::centreOnScreen(this);
}
