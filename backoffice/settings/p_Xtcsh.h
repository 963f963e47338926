#pragma once
// The data initialisation "系统初始化": four groups of boxes naming what to
// empty. "确定" asks once, then sends the ticked boxes' names to
// Update_Xtcsh, which runs them all in one transaction and re-checks the
// operator's right; "初始化完成！" only when everything was done. The
// dialog stays open with its ticks.

#include <QDialog>
#include <QHash>
#include <QStringList>

class QCheckBox;
class QPushButton;

class TF_Xtcsh : public QDialog
{
    Q_OBJECT
public:
    struct State {
        QStringList ticked; // object names of the ticked boxes, in the server's order
        int runs = 0;       // runs the server carried out
    };
    explicit TF_Xtcsh(QWidget *parent = nullptr);

    const State &state() const { return m_state; }

    void Button1Click(); // 确定
    // "全部选中" of group 1, 2 or 3: every box of the group takes its state.
    void selectGroup(int group);

    // The group (1 to 3) of a box, 0 for the four boxes of "清除所有信息".
    static int groupOf(const QString &boxName);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void read();
    void render();

    State m_state;
    QHash<QString, QCheckBox *> m_boxes; // the 23 boxes by name
    QCheckBox *m_all[3];                 // CheckBox_Hyxx_All, CheckBox_Spxx_All, CheckBox_Qtxx_All
    QPushButton *Button1, *Button2;
};

void Open_Xtcsh();
