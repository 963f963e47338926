#pragma once
// The list editor for the short value lists of the parameter row Xtcs
// (staff positions, goods units, payment methods, fitness needs, sources of
// information): one entry per line. The opener gives the Tag, the caption,
// the heading and the hint, then shows it modally; after OK the saved list
// is the outcome.
//
//   TF_Ys_Set dlg({3, QStringLiteral("编辑付款方式"), QStringLiteral("编辑付款方式"), hint}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) refill(dlg.outcome().text);

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TF_Ys_Set : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        int Tag = 0; // the list (see columnOfTag)
        QString caption = QStringLiteral("设置员工职务");
        QString heading = QStringLiteral("编辑基本配置");                        // Label5
        QString hint = QStringLiteral("请在左边框中\r\n编辑，每个职\r\n务写成一行。"); // Label6
    };
    struct Result {
        QString text; // the list as saved, one entry per line
    };
    // What the editor shows: its texts and the list as loaded (Memo1 holds
    // it while it is edited).
    struct State {
        QString caption, heading, hint;
        QString list;
    };
    explicit TF_Ys_Set(QWidget *parent = nullptr) : TF_Ys_Set(Input(), parent) {}
    explicit TF_Ys_Set(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // The Xtcs column of a Tag (1 Personnel_Zw, 2 Goods_Dw, 3 Fkfs, 4 Jsxq,
    // 5 Xxly); empty for any other.
    static QString columnOfTag(int tag);

    // A label text with "\r\n" and "\r" as line breaks.
    static QString labelText(const QString &text);

    Result outcome() const;

public Q_SLOTS:
    void FormShow();           // loads the list of the Tag
    void SpeedButton5Click();  // saves it; closes only when the save succeeded
    void SpeedButton6Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    const int m_tag;
    State m_state;
    bool m_loaded = false;
    QLabel *Label5; // heading
    QLabel *Label6; // hint
    QPlainTextEdit *Memo1;
    QPushButton *SpeedButton5; // 保存
    QPushButton *SpeedButton6; // 退出
};
