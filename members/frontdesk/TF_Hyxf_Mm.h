#pragma once
// The consumption-password prompt "输入消费密码". The caller hands it the
// member's stored password value; it is used for the comparison only and
// never shown.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_Hyxf_Mm : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Hyxf_Mm(QWidget *parent = nullptr);
    void setMember(const QString &hykh, const QString &hymc);
    void setStoredPassword(const QString &stored) { m_stored = stored; }

    QLabel *Label_Hykh = nullptr;
    QLabel *Label_Hymc = nullptr;
    QLineEdit *AdvEdit_Mm1 = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 退出(Esc)

public Q_SLOTS:
    void Button1Click();

private:
    QString m_stored;
};
