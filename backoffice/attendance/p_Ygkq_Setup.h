#pragma once
// The rules dialog "考勤规则": the limits, what a missing punch counts as,
// network time, the working day, the items' symbols (CDS_Xm, saved through
// Update_Kq_Xm) and the weekly rest days. The dialog closes with OK only
// when both the items and the rules statement were stored.
// The leave-type dialog "请假类型": the list CDS_Qjlx edited in place and
// saved as a whole through Update_Kq_Qjlx.

#include "backoffice/logic/AttendanceLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TF_Ygkq_Setup : public QDialog
{
    Q_OBJECT
public:
    struct State {
        attendance::RulesForm form;
        // The missing-punch groups: list and minutes box enabled while
        // their box is ticked, the minutes shown only for the first item.
        bool inEnabled = true, inMinutesShown = true;
        bool outEnabled = true, outMinutesShown = true;
    };
    explicit TF_Ygkq_Setup(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Xm; // the items, sent back whole
    DataSet CDS;    // the rules row as loaded

    void Button1Click(); // 保存
    void groupsChanged(); // a click of a check box or a change of a list

private:
    QGroupBox *buildBasicGroup();
    QGroupBox *buildItemsGroup();
    QGroupBox *buildWeekGroup();
    void read();
    void applyGroups();
    void render();

    State m_state;
    QSpinBox *AdvEdit_Sb1, *AdvEdit_Xb1, *AdvEdit_Sb2, *AdvEdit_Xb2, *AdvEdit_Sb3, *AdvEdit_Xb3, *AdvEdit_Gzr;
    QCheckBox *CheckBox_Sb, *CheckBox_Xb, *CheckBox_Net;
    QComboBox *AdvComboBox_Sb, *AdvComboBox_Xb;
    QCheckBox *CheckBox_Day[7];
    QLineEdit *AdvEdit_Bz;
    DataGrid *DBGridEh1;
    QPushButton *Button1, *Button2;
};

class TF_Ygqk_Qjlx : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ygqk_Qjlx(QWidget *parent = nullptr);
    DataSet CDS_Qjlx;

    void AddClick();    // 添加
    void DeleteClick(); // 删除
    void SaveClick();   // 保存

private:
    DataGrid *DBGridEh1;
};
