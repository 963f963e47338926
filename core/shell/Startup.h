#pragma once
// Start-up of the client programs: the local application server and the
// connection to the application server (asking for its address until one
// opens). The desk's splash and start sequence: core/shell/Splash.h.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// True when a running process has that executable name (letter case
// ignored; the file-name part or the whole path may match).
bool FindProcess(const QString &AFileName);
// Starts the application server beside the client when section user's
// SoftVer is 1 or 2 and no process of that name runs, then waits 1500 ms.
// Returns whether it started one. Errors are swallowed.
bool Open_Server(const QString &program = QStringLiteral("Pranaserver"));
// Host and port of section user of SysSetup.ini (empty when missing).
bool GetServer(QString &server_name, QString &server_port);
// Makes the connection identity and connects, asking for the address until
// a connection opens (leaving the address dialog ends the program).
// Returns true once connected; false only when the end of the program was
// intercepted (tests).
bool LinkData();

// The server-address dialog ("数据库设置").
class TF_Set_Data : public QDialog
{
    Q_OBJECT
public:
    // The address shown when the dialog opens.
    struct Input {
        QString host, port;
    };
    // The texts of the last test that succeeded; "保存" is enabled only
    // while the boxes still hold them.
    struct State {
        bool tested = false;
        QString testedHost, testedPort;
        bool saveEnabled = false;
    };
    // The address saved (as typed, without surrounding blanks).
    struct Result {
        QString host, port;
    };
    explicit TF_Set_Data(QWidget *parent = nullptr) : TF_Set_Data(Input{}, parent) {}
    explicit TF_Set_Data(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void textsChanged();
    void render();

    State m_state;
    QLineEdit *Edit1; // 服务器地址
    QLineEdit *Edit2; // 端口号
    QPushButton *Button1; // 测试
    QPushButton *Button2; // 保存
    QPushButton *Button3; // 退出
};
