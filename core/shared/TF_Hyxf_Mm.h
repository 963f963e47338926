#pragma once
// The consumption-password prompt "输入消费密码". The caller hands it the
// member's card number, name and stored password value; the stored value
// is used for the comparison only and never shown. It closes with OK when
// the typed password matches; a wrong one keeps it open for another try.
// The front desk and the door terminal both ask with it.
//
//   TF_Hyxf_Mm dlg({hykh, hymc, storedPassword}, this);
//   const bool ok = lists::execDialog(&dlg) == QDialog::Accepted;

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_Hyxf_Mm : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc;
        QString storedPassword; // M_Mm in its stored form
    };
    // What the prompt shows: whose password it asks for.
    struct State {
        QString hykh, hymc;
    };
    explicit TF_Hyxf_Mm(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

public Q_SLOTS:
    void Button1Click();

private:
    void render();

    State m_state;
    QString m_storedPassword; // compared with, never shown
    QLabel *Label_Hykh = nullptr;
    QLabel *Label_Hymc = nullptr;
    QLineEdit *AdvEdit_Mm1 = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 退出(Esc)
};
