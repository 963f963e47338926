#pragma once
// The text-message centre "短信群发" (TF_SMS), opened modally from the main
// window's toolbar: the gateway account, the five templates with their
// switches, the send to many numbers (from the member list, typed, or
// imported), and the send log. Every change is written at once, each as
// one plain statement on SMS_SYS; loading the page writes nothing.

#include "members/logic/SmsCentreLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

class TF_SMS : public QDialog
{
    Q_OBJECT
public:
    enum Page { SettingsPage = 0, MembersPage, CustomPage, LogPage };
    struct State {
        smscentre::Settings settings; // as loaded, then as saved
        QString balance = QStringLiteral("0条"); // Label18
        int page = SettingsPage;
        int view = 1;   // Notebook1: 1 the text, 2 the send's result
        QString result; // Memo_Resut
    };
    explicit TF_SMS(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Hyxx;   // the members found
    DataSet CDS_Record; // the send log

    // Account.
    void LoginClick();    // 登录
    void BalanceClick();  // 显示余额
    void PasswordClick(); // 修改密码
    void AutoLoginClick(bool on);
    // Switches and templates.
    void SwitchClick(smscentre::Kind k, bool on);
    void SaveTemplateClick(smscentre::Kind k);
    void ClearTemplateClick(smscentre::Kind k);
    // Members.
    void QueryClick();        // 查询
    void AdvancedQueryClick(); // 高级查询
    void GroupSendClick();    // 群发短信, 给当前查到的所有会员发短信
    void SendCurrentClick();  // 给当前选中的会员发短信
    // Custom send.
    void ImportTxtClick();
    void ImportExcelClick();
    void CheckPhonesClick(); // 检查手机号
    void ContentCheckClick(); // 内容检查
    void SendClick();        // 发送
    void BackClick();        // 返回
    // Log.
    void LogQueryClick();
    void LogExportClick();
    void LogClearClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildSettingsPage(QWidget *page);
    void buildMembersPage(QWidget *page);
    void buildCustomPage(QWidget *page);
    void buildLogPage(QWidget *page);
    void load();
    void render();
    // What the gateway's check of the text refused, shown to the operator.
    void showContentRefusal(int code, const QString &error);
    void setNumbers(const QStringList &numbers);

    State m_state;
    QTabWidget *PageControl1;
    // 短信设置
    QLineEdit *AdvEdit1; // name
    QLineEdit *AdvEdit2; // password
    QComboBox *ComboBox1; // network
    QLabel *Label18;
    QPushButton *Button_Login, *Button_Balance, *Button_Password;
    QCheckBox *CheckBox5; // 软件启动时自动登录
    QCheckBox *m_switches[smscentre::kKinds];
    QPlainTextEdit *m_memos[smscentre::kKinds];
    QLabel *m_counters[smscentre::kKinds];
    // 会员短信群发
    QLineEdit *Edit1;
    QPushButton *Button_Query, *Button_Gjcx, *Button_Qf;
    DataGrid *DBGridEh1;
    QMenu *PopupMenu1;
    // 自定义短信群发
    QLabel *Label12;
    QPushButton *Button_Txt, *Button_Excel;
    QLabel *Label_Check; // 检查手机号
    QPlainTextEdit *Memo_Tel;
    QStackedWidget *Notebook1;
    QLabel *Label14;
    QPlainTextEdit *Memo_SMS;
    QPushButton *Button_Send, *Button_Exit, *Button_Check;
    QPlainTextEdit *Memo_Resut;
    QPushButton *Button_Back;
    // 短信发送查询
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPushButton *Button_Date, *Button_LogQuery, *Button_LogExport, *Button_LogClear;
    QLineEdit *Edit2;
    DataGrid *dxDBGrid1;
};
