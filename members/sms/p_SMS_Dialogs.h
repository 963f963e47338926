#pragma once
// The three small dialogs of the text-message centre: the number imports
// from a text file (TF_SMS_Txt) and from a spreadsheet (TF_SMS_Excel, read
// through the shared spreadsheet reader, so no spreadsheet program is
// needed), and the gateway password change (TF_SMS_Pass). Each is made by
// the centre, run modally and read after OK.

#include "platform/base/xls/SpreadsheetReader.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// What both imports share: the numbers in Memo1 with their counter, "确定"
// (OK) and "退出"; Esc closes. The numbers are the outcome.
class TSmsNumberImport : public QDialog
{
    Q_OBJECT
public:
    // What the program puts under the dialog's own controls: the numbers
    // (an import's, or as the operator edited them), which the counter
    // Label_Count counts.
    struct State {
        QString numbers; // Memo1
    };
    struct Result {
        QString text; // the numbers, one a line, trimmed
    };
    const State &numbersState() const { return m_numbers; }
    Result outcome() const;

protected:
    explicit TSmsNumberImport(QWidget *parent);
    // Puts the memo, the counter and the two buttons under the dialog's own
    // controls in v.
    void addNumbers(QVBoxLayout *v);
    void keyPressEvent(QKeyEvent *e) override;
    void read();   // Memo1 -> m_numbers
    void render(); // m_numbers -> Memo1 and Label_Count

    State m_numbers;
    QPlainTextEdit *Memo1;
    QLabel *Label_Count;
    QPushButton *Button1; // 确定
    QPushButton *Button2; // 退出
};

// "导入手机号" from a text file.
class TF_SMS_Txt : public TSmsNumberImport
{
    Q_OBJECT
public:
    enum Separator { Return = 0, Comma, Semicolon, Space, Other };
    struct State {
        QString remembered;          // the file's trimmed text
        Separator separator = Return;
        QString other;               // the separator typed for "其它"
    };
    explicit TF_SMS_Txt(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // "选择文件" with the file chosen; false when it cannot be read.
    bool openFile(const QString &path);
    void chooseSeparator(Separator s);
    void otherSeparatorLeft(); // the separator box lost the focus

private:
    void render();

    State m_state;
    QPushButton *Button_File;
    QButtonGroup *RadioGroup1;
    QLineEdit *Edit1; // the other separator
};

// "导入手机号" from a spreadsheet column.
class TF_SMS_Excel : public TSmsNumberImport
{
    Q_OBJECT
public:
    // The sheet read and the column whose values fill the numbers.
    struct State {
        xls::Sheet sheet; // the first sheet of the file read (empty before)
        int column = 1;   // from 1: the last column the box asked for
    };
    explicit TF_SMS_Excel(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // "选择文件" with the file chosen: read it, then import. A file that
    // cannot be read says "打开EXCEL失败,错误信息:" with the reason.
    bool openFile(const QString &path);
    // The import of the column the box names (also when the box changes).
    void Import();

private:
    bool read();   // the column box -> m_state; false when it asks for no import
    void render(); // m_state -> the numbers

    State m_state;
    QLineEdit *Edit1;   // the column number
    QPushButton *Button_File;
};

// "修改密码" of the gateway account.
class TF_SMS_Pass : public QDialog
{
    Q_OBJECT
public:
    struct Result {
        QString password; // the new password, after OK
    };
    explicit TF_SMS_Pass(QWidget *parent = nullptr);
    Result outcome() const { return m_result; }
    void Button1Click(); // 确认修改

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Result m_result;
    QLineEdit *AdvEdit1; // 原始密码
    QLineEdit *AdvEdit2; // 新密码
    QLineEdit *AdvEdit3; // 确认密码
    QPushButton *Button1;
    QPushButton *Button2;
};
