#pragma once
// Operator login: the login dialog (start-up and shift change), the server
// sign-in, the login state taken from the operator list, and the dialog
// that changes the current operator's password.

#include "core/state/RunState.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DataSet;

// How this program signs an operator in (LoginProfile, core/state/RunState.h):
// appState().run().login.
LoginProfile &loginProfile();

// The operator list (TCM.CDS_Czy): with each operator's permission strings
// when the profile takes rights.
DataSet &OperatorList();
QString OperatorListSql();

// Signs the operator in on the server for this connection: status 0, or 5
// with the server's text shown, is success.
bool Czy_dl(const QString &name);
bool Czy_dl(); // for U_Name
// Copies the operator list's current row into the login state (the rights
// only when the profile takes them). False when the operator (not "admin")
// names a group that has no row: every item is then denied.
bool Set_Czy_Qx();
// What the log-in tells such an operator, once.
QString noGroupText(const QString &group);
// Fills a combo box with the operators' names, first to last.
void Load_Users(QComboBox *box);
// The login dialog with Tag zt (0 start-up, 1 shift change). True when an
// operator logged in; the status panes then show the operator and branch.
bool U_Login(int zt);

class TF_Login : public QDialog
{
    Q_OBJECT
public:
    // What the dialog shows besides the operator list and the password.
    struct State {
        QString branch = QStringLiteral("总店"); // Label4 "所属分店：": the chosen operator's branch
    };
    // zt, the Tag: 0 at start-up (cancelling ends the program), 1 at a
    // shift change (cancelling keeps the previous operator).
    explicit TF_Login(int zt, QWidget *parent = nullptr);
    int tag() const { return m_zt; }
    const State &state() const { return m_state; }

public slots:
    void Button1Click();
    void Button2Click();
    void AdvComboBox1Change();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void render();

    const int m_zt;
    State m_state;
    QComboBox *AdvComboBox1;
    QLineEdit *AdvEdit1;
    QLabel *Label4;
    QPushButton *AdvShapeButton1; // log in
    QPushButton *AdvShapeButton2; // cancel
};

// Changes the signed-in operator's password; it shows that operator.
class TF_ChangePassword : public QDialog
{
    Q_OBJECT
public:
    // The operator whose password changes: the one signed in when opened.
    struct State {
        QString operatorName;
    };
    explicit TF_ChangePassword(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

public slots:
    void Button1Click();

private:
    void render();

    State m_state;
    QLineEdit *AdvEdit1; // 当前操作员 (read only)
    QLineEdit *AdvEdit2; // 旧密码
    QLineEdit *AdvEdit3; // 新密码
    QLineEdit *AdvEdit4; // 确认密码
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)
};
