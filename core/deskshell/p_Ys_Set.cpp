/*
 * Edits one value list that is stored as text in a column of Xtcs, the column being chosen by the
 * Tag. The first show loads the text into Memo1 with plain line feeds; saving trims it, restores
 * CR LF and writes it back, and the dialog closes only if that worked. A Tag without a column
 * makes both loading and saving do nothing. Edits live in Memo1 alone, while m_state keeps what
 * was loaded.
 */
#include "core/deskshell/p_Ys_Set.h"

#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "platform/base/ui/MessageSink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Ys_Set::TF_Ys_Set(const Input &in, QWidget *parent)
    : QDialog(parent), m_tag(in.Tag), m_state{in.caption, in.heading, in.hint, QString()}
{
    setObjectName(QStringLiteral("F_Ys_Set"));
    Label5 = ui::label(this, QString(), "Label5");
    QFont f = Label5->font();
    f.setBold(true);
    Label5->setFont(f);
    Label6 = ui::label(this, QString(), "Label6");
    Memo1 = ui::plainTextEdit(this, "Memo1", ui::kNotSaved);
    SpeedButton5 = ui::button(this, "SpeedButton5", QStringLiteral("保存"), [this] { SpeedButton5Click(); });
    SpeedButton6 = ui::button(this, "SpeedButton6", QStringLiteral("退出"), [this] { SpeedButton6Click(); });
    // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger saving or
    // leaving.
    SpeedButton5->setAutoDefault(false);
    SpeedButton6->setAutoDefault(false);

    QHBoxLayout *body = ui::row({Memo1, ui::column({Label6, ui::stretch(), SpeedButton5, SpeedButton6})});
    body->setStretch(0, 1);
    QVBoxLayout *lay = ui::column({Label5, body});
    lay->setStretch(1, 1);
    setLayout(lay);
    setFixedSize(360, 320);
    render();
}

// Puts the loaded list into Memo1, not the edited one. It is therefore called only on construction
// and after loading; a call during editing would bring the old text back.
void TF_Ys_Set::render()
{
    setWindowTitle(m_state.caption);
    screen::setText(Label5, labelText(m_state.heading));
    screen::setText(Label6, labelText(m_state.hint));
    screen::setText(Memo1, m_state.list);
}

// Taken from Memo1 because m_state.list does not follow the edits.
TF_Ys_Set::Result TF_Ys_Set::outcome() const
{
    return {Memo1->toPlainText()};
}

QString TF_Ys_Set::columnOfTag(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("Personnel_Zw");
    case 2: return QStringLiteral("Goods_Dw");
    case 3: return QStringLiteral("Fkfs");
    case 4: return QStringLiteral("Jsxq");
    case 5: return QStringLiteral("Xxly");
    default: return QString();
    }
}

QString TF_Ys_Set::labelText(const QString &text)
{
    QString t = text;
    // The pair goes first: "a\r\nb" becomes "a\nb", whereas replacing the single "\r" first would
    // give two line breaks.
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void TF_Ys_Set::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; loading a second time would overwrite what
    // was typed.
    if (!m_loaded) {
        m_loaded = true;
        FormShow();
    }
}

void TF_Ys_Set::FormShow()
{
    const QString column = columnOfTag(m_tag);
    if (column.isEmpty())
        return;
    DataSet ds;
    // The column name is one of the five fixed names, so no typed text enters this statement.
    if (!Select_SQL(QStringLiteral("select %1 from Xtcs").arg(column), ds) || ds.isEmpty())
        return;
    m_state.list = ds.asString(column);
    m_state.list.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    render();
}

void TF_Ys_Set::SpeedButton5Click()
{
    const QString column = columnOfTag(m_tag);
    if (column.isEmpty())
        return;
    // Stored as the lists have always been: lines separated by CR LF.
    QString text = Memo1->toPlainText().trimmed();
    // Reduced to bare LF first, so that a CR LF already present does not end up as CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const Saving saving(QStringLiteral("选项列表保存"), QStringLiteral("valuelist:") + column);
    // constData() points into this array, so it has to outlive the Exec_SQL call.
    const QByteArray columnName = column.toLatin1();
    if (!Exec_SQL(QStringLiteral("update Xtcs set %1 = %2").arg(column, QuotedStr(text)), saving, {{"Xtcs", columnName.constData(), text}}))
        return; // the call path has told the operator; the dialog stays open
    msg::info(QStringLiteral("保存成功！"), QStringLiteral("系统信息"));
    accept();
}

void TF_Ys_Set::SpeedButton6Click()
{
    reject();
}
