#pragma once
// Member reminders on screen: the page "事件提醒" (query and settings), the
// add/edit dialog (also used by the front desk), the advanced query, and
// the front desk's reminder actions. The SQL is ReminderUnion's.

#include "core/lists/ListKit.h"
#include "members/reminders/ReminderUnion.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;
class TF_Hyxf;

// "添加事件提醒".
class TF_Hygl_SjtxAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        QString card, name;
        // Edit: the reminder's row (ID, Sjtx_Zt, Sjtx_rq, Sjtx_Bz).
        int id = 0;
        int kind = reminders::OneOff;
        QString rq, text;
        // From a row of the front desk's list or the page's reminder list.
        static Input fromRow(const QString &card, const QString &name, const DataSet &row);
    };
    struct State {
        Mode mode = Mode::Add;
        int id = 0;
        QString card, name;
        reminders::When when; // the pickers of every kind; when.kind is the chosen one
        QString text;
    };
    explicit TF_Hygl_SjtxAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void kindChanged(int index); // AdvComboBox_Txlx
    void BitBtn1Click();         // 保存

private:
    void read();
    void render();
    State m_state;
    QLabel *Label_Hykh, *Label_Hymc;
    QComboBox *AdvComboBox_Txlx;
    QStackedWidget *PageControl1;
    QDateTimeEdit *DateTimePicker1;                   // one-off
    QTimeEdit *DateTimePicker2;                       // daily
    QComboBox *ComboBox1;                             // monthly day
    QTimeEdit *DateTimePicker3;                       // monthly time
    QComboBox *ComboBox2, *ComboBox3;                 // yearly month, day
    QTimeEdit *DateTimePicker4;                       // yearly time
    QPlainTextEdit *Memo1;
};

// "高级查询" of the reminders page.
class TF_Hygl_SjtxGjcx : public QDialog
{
    Q_OBJECT
public:
    struct State {
        int kind = 0; // the kind chosen: its page of fields is shown
    };
    explicit TF_Hygl_SjtxGjcx(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    // The kind and its page's fields, read when asked.
    reminders::Advanced outcome() const;
    void kindChanged(int index);

private:
    void render();

    State m_state;
    QComboBox *AdvComboBox_Txlx;
    QStackedWidget *PageControl1;
    QLineEdit *AdvEdit_Hydq, *AdvEdit_Ygdq, *AdvEdit_Hysr;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QTimeEdit *DateTimePicker3, *DateTimePicker4;
    QComboBox *ComboBox1, *ComboBox2;                         // days
    QComboBox *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6; // month, day, month, day
};

// "事件提醒".
class TF_Hygl_Sjtx : public TListPage
{
    Q_OBJECT
public:
    struct State {
        int parts = reminders::AllParts; // 提醒查询: the radio buttons' choice
        QString typeFilter;              // 提醒设置: the tree's card type; empty: all
        QString memberText;              // and the search box, as the last query read it
    };
    explicit TF_Hygl_Sjtx(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Txcx; // the query page's reminders
    DataSet CDS_Hyxx; // the settings page's members
    DataSet CDS_Sjtx; // the current member's reminders

    void Button_CxClick();  // 查询 (the radio buttons' choice)
    void Button_GjcxClick(); // 高级查询
    void treeClick(const QString &typeId);
    void memberQuery();     // 查询 / Enter on the settings page
    void memberClick();     // the member grid's current row: its reminders
    void addClick();        // 添加提醒
    void editClick();       // 修改提醒 / double click
    void deleteClick();     // 删除提醒

private:
    QWidget *buildQueryPage();    // 提醒查询
    QWidget *buildSettingsPage(); // 提醒设置: the card types, the members, their reminders
    reminders::Scope scope() const;
    QString currentCard() const;
    void read();
    void render();
    State m_state;
    QTabWidget *PageControl1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    DataGrid *DBGridEh1, *DBGridEh2, *DBGridEh3;
    QTreeWidget *RzTreeView1;
    QLineEdit *AdvEdit1;
};

// The front desk's reminder actions on its page 3 (card from the panel):
// the list loaded, a reminder added, edited or deleted. Permission checks
// are the caller's; a built-in row is refused ("...为系统默认的提醒，不能修改！").
namespace reminders {
void loadDeskList(TF_Hyxf &f);
void addAtDesk(TF_Hyxf &f);
void editAtDesk(TF_Hyxf &f);
void deleteAtDesk(TF_Hyxf &f);
} // namespace reminders
