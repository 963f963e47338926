#pragma once
// The list editor for the short value lists of the parameter row Xtcs
// (staff positions, goods units, payment methods, fitness needs, sources of
// information): one entry per line. The opener sets the Tag, the caption
// and the heading, then shows it modally.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TF_Ys_Set : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ys_Set(QWidget *parent = nullptr);

    int Tag = 0;
    // The Xtcs column of a Tag (1 Personnel_Zw, 2 Goods_Dw, 3 Fkfs, 4 Jsxq,
    // 5 Xxly); empty for any other.
    static QString columnOfTag(int tag);

    // Sets a label text; "\r\n" and "\r" in the texts are line breaks.
    static void setLabelText(QLabel *label, const QString &text);

    QLabel *Label5; // heading
    QLabel *Label6; // hint
    QPlainTextEdit *Memo1;
    QPushButton *SpeedButton5; // 保存
    QPushButton *SpeedButton6; // 退出

public Q_SLOTS:
    void FormShow();           // loads the list of the Tag
    void SpeedButton5Click();  // saves it; closes only when the save succeeded
    void SpeedButton6Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_loaded = false;
};
