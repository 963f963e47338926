#pragma once
// Staff leave: the list "员工请假" (tab and Grid.ini section
// "F_Ygqk_Ygqj"), the entry dialog "员工请假登记" with its staff picker
// "选择员工", and the end of leave "员工销假". A leave that overlaps
// another of the same person at the branch is refused (touching leaves
// pass); a dialog whose statement failed stays open with its message.

#include "backoffice/logic/StaffLeaveLogic.h"
#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Minutes in a working day (Kq_Setup.Gzr); 0 without a rules row.
int Get_Gzr();
// The leave types into the list, the first selected.
void Load_Qjlx(QComboBox *combo);

class TF_SelectPersonnel : public QDialog
{
    Q_OBJECT
public:
    struct Result {
        QString name, position, phone;
    };
    struct State {
        QString search; // the box's text: the caller's, then what the operator typed
    };
    explicit TF_SelectPersonnel(const QString &search, QWidget *parent = nullptr);
    DataSet CDS_Personnel;
    const State &state() const { return m_state; }
    Result outcome() const;

    void AdvEdit1Change(); // filters the loaded rows
    void Button1Click();   // 选中

private:
    void read();   // AdvEdit1 -> m_state.search
    void render(); // m_state -> AdvEdit1

    State m_state;
    QLineEdit *AdvEdit1;
    DataGrid *DBGridEh1;
};

class TF_Ygkq_YgqjAdd : public QDialog
{
    Q_OBJECT
public:
    struct State {
        staffleave::LeaveEntry entry;
        QString nameBox;  // AdvEdit1: typed, or the chosen staff member's name
        QString position; // Label_Ygzw
        int gzr = 0;      // minutes in a working day, read once
        double days = 1;  // qjts
    };
    explicit TF_Ygkq_YgqjAdd(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    void chooseStaff();               // the search button / Enter in the name box
    void choose(const TF_SelectPersonnel::Result &r);
    void datesChanged();
    void Button1Click();              // 保存

private:
    void read();
    void render();

    State m_state;
    QLineEdit *AdvEdit1, *AdvEdit_Yy;
    QLabel *Label_Lxdh, *Label_Ygzw, *Label_Ygmc, *Label_Ts;
    QDateTimeEdit *AdvDateTimePicker1, *AdvDateTimePicker2;
    QComboBox *AdvComboBox_Qjlx;
    QToolButton *SpeedButton1, *SpeedButton2;
    QPushButton *Button1, *Button2;
};

class TF_Ygkq_Ygxj : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        int id = -1;
        QString name, phone, start, end, chainId; // the leave row's texts
    };
    struct State {
        Input leave;   // the row's texts, shown as they are
        QDateTime end; // 销假时间: the leave's end until changed
    };
    explicit TF_Ygkq_Ygxj(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void Button1Click(); // 保存

private:
    void render();

    State m_state;
    QLabel *Label_Ygmc, *Label_Lxdh, *Label_Begin, *Label_End;
    QDateTimeEdit *AdvDateTimePicker1;
};

class TF_Ygqk_Ygqj : public TListPage
{
    Q_OBJECT
public:
    struct State {
        QDate from, to; // the filter, as the last query read it
        QString text;
        int current = 0; // the leave an end left current
    };
    explicit TF_Ygqk_Ygqj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    DataSet CDS_Ygqj;

    void Query();     // 查询
    void AddClick();  // 添加
    void EndClick();  // 销假

private:
    void render();
    State m_state;
    DataGrid *DBGridEh1;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit *AdvEdit3;
    QPushButton *BitBtn3;
};

