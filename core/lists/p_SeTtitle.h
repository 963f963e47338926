#pragma once
// The column chooser "设置显示列": one tick per column of a grid.
//
//   TF_SeTtitle dlg({{"会员卡号", true}, {"会员姓名", false}}, this);   // the columns in their order
//   if (lists::execDialog(&dlg) == QDialog::Accepted) apply(dlg.outcome().visible);

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

class TF_SeTtitle : public QDialog
{
    Q_OBJECT
public:
    struct Column {
        QString title;
        bool visible = true;
    };
    using Input = QList<Column>;
    struct Result {
        QList<bool> visible; // ticked, in the order of the input's columns
    };
    struct State {
        Input columns; // each column's title and tick, as the list shows them
    };
    explicit TF_SeTtitle(const Input &columns, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Result outcome() const;

private:
    void read();   // the ticks -> m_state.columns
    void render(); // m_state -> the ticks

    State m_state;
    QListWidget *CheckListBox1;
    QPushButton *SpeedButton1; // 保存
    QPushButton *SpeedButton2; // 退出
};
