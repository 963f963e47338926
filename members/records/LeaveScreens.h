#pragma once
// Member leave on screen: the leave dialog (also preset by the front desk),
// the end-of-leave dialog, the leave list page "会员请假" and the batch
// leave. The statements and checks are LeaveLogic's.

#include "core/lists/ListKit.h"
#include "members/logic/LeaveLogic.h"
#include "members/records/RecordSearchBar.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "会员请假".
class TF_Hygl_HyqjAdd : public QDialog
{
    Q_OBJECT
public:
    // A member chosen by the caller (the front desk): the card box and the
    // picker are hidden. Without one the operator picks the member.
    struct Member {
        QString card, name, type, balance, visits, expiry; // shown texts; expiry "yyyy-mm-dd" or ""
    };
    struct Input {
        bool preset = false;
        Member member;
    };
    struct State {
        bool preset = false; // the card box and the picker hidden
        Member member;       // empty card: none chosen yet
        int days = 0;
    };
    explicit TF_Hygl_HyqjAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void pickMember();   // "查询会员" / Enter in the card box
    void dateChanged();  // either date
    void BitBtn1Click(); // 保存

private:
    void render();
    State m_state;
    QLineEdit *AdvEdit1;
    QPushButton *Button_Cx;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Knje, *Label_Cs, *Label_Dqrq, *Label_ts;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit *AdvEdit_Bz;
};

// "会员销假".
class TF_Hygl_Hyxj : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        int id = 0;
        QString card, name, phone, begin, end, expiry; // the row; expiry = Dqrq
    };
    struct State {
        Input leave; // the row shown
    };
    explicit TF_Hygl_Hyxj(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void BitBtn1Click(); // 保存

private:
    void render();
    State m_state;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Lxdh, *Label_Begin, *Label_End;
    QDateEdit *DateTimePicker1;
};

// "会员请假" list page (F_Hygl_Hyqj).
class TF_Hygl_Hyqj : public TListPage
{
    Q_OBJECT
public:
    struct State {
        records::SearchFilter filter; // as the last query read it
    };
    explicit TF_Hygl_Hyqj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    DataSet CDS_Hyqj;
    void BitBtn1Click(); // 查询
    void addClick();     // 添加
    void endClick();     // 销假
    void deleteClick();  // 删除
    void batchClick();   // 批量请假

private:
    void render();
    State m_state;
    records::SearchBar m_search; // DateTimePicker1, DateTimePicker2, AdvEdit1, BitBtn1
    DataGrid *DBGridEh1;
};

// "批量请假": members of a card type, ticked, then one leave for each.
class TF_Hygl_Plqj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Hygl_Plqj(QWidget *parent = nullptr);
    DataSet CDS_Hyxx; // xz + the member columns
    void treeClick(const QString &nodeId);
    void selectAll(bool on); // "全部选择"
    void leaveClick();       // 请假

private:
    QTreeWidget *RzTreeView1;
    QCheckBox *CheckBox1;
    DataGrid *DBGridEh1;
};

// "会员批量请假" over the ticked rows of the selection page.
class TF_Hygl_PlqjAdd : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        DataSet *rows = nullptr; // the selection page's members, "xz" ticked
    };
    struct State {
        int ticked = 0; // members chosen
        int days = 0;
    };
    explicit TF_Hygl_PlqjAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    int ticked() const;
    void dateChanged();  // either date
    void BitBtn1Click(); // 保存
    QString failures() const { return m_failures; }

private:
    void render();
    State m_state;
    DataSet *Cds_Hyxx;
    QString m_failures;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLabel *Label_ts, *Label_Rs;
    QLineEdit *AdvEdit_Bz;
};

void registerLeaveScreens();
