#pragma once
// The work periods "上班时间段设置" (tab and Grid.ini section
// "F_Ygkq_Sbsj") and their dialog "添加上班时间段" / "修改上班时间段". The
// dialog closes with OK only when its statement succeeded; otherwise it
// stays open with the call path's message. A failed delete keeps its row.

#include "backoffice/logic/AttendanceLogic.h"
#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTimeEdit;
class QToolButton;

class TF_Ygkq_SbsjAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        QString id;                    // Edit: the row's ID (the old Hint)
        attendance::PeriodForm form;   // Edit: the row's values
    };
    struct State {
        Mode mode = Mode::Add;
        QString id;
        attendance::PeriodForm form;
    };
    explicit TF_Ygkq_SbsjAdd(QWidget *parent = nullptr) : TF_Ygkq_SbsjAdd(Input(), parent) {}
    explicit TF_Ygkq_SbsjAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    void Button1Click(); // 保存

private:
    void read();
    void render();

    State m_state;
    QComboBox *AdvComboBox_Mc;
    QTimeEdit *DateTimePicker_Sbsj, *DateTimePicker_Xbsj, *DateTimePicker_Ksqd, *DateTimePicker_Jsqd,
        *DateTimePicker_Ksqt, *DateTimePicker_Jsqt;
    QDoubleSpinBox *AdvEdit_Gzr;
    QPushButton *Button1, *Button2;
};

class TF_Ygkq_Sbsj : public TListPage
{
    Q_OBJECT
public:
    struct State {
        int current = 0; // the period a change left current
    };
    explicit TF_Ygkq_Sbsj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Sbsd;

    void Query();
    void AddClick();
    void EditClick();
    void DeleteClick();

private:
    void render();
    State m_state;
    DataGrid *DBGridEh1;
};

