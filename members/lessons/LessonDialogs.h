#pragma once
// The private-lesson page's dialogs: the change of coach "变更私教", the
// new expiry "延长到期日期", the item list "私教项目" and its editor
// "添加私教项目". Each takes its input and saves itself; OK means saved.

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TF_Hygl_Bgsj : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc, coach;
        bool fixedToMember = false; // from a detail row: only this member, no choice
    };
    struct State {
        QString hykh, hymc, coach;
        bool choiceEnabled = true; // "只变更当前会员的私教" / "...全部变更"
    };
    struct Result {
        QString newCoach;
        bool all = false; // every purchase of the old coach
    };
    explicit TF_Hygl_Bgsj(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    void Button1Click();

private:
    void render();
    State m_state;
    Result m_result;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Ysj;
    QComboBox *AdvComboBox_Jsjl;
    QRadioButton *RadioButton1, *RadioButton2;
    QPushButton *Button1, *Button2;
};

class TF_Hygl_Ycdqrq : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc, expiry; // empty expiry: none
        int id = 0;                 // the purchase's Sjgl.ID
    };
    struct State {
        QString hykh, hymc;
        QString expiry; // as shown: "无" for none
        int id = 0;
    };
    struct Result {
        QString expiry; // the new one, "yyyy-MM-dd"
    };
    explicit TF_Hygl_Ycdqrq(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    void Button1Click();

private:
    void render();
    State m_state;
    Result m_result;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Dqrq;
    QDateEdit *DateTimePicker1;
    QPushButton *Button1, *Button2;
};

class TF_Hygl_SjxmAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        int id = 0; // the edited item's Sjxm.ID
        QString name;
        double price = 0;
    };
    struct State {
        Mode mode = Mode::Add;
        int id = 0;
        QString name, price; // what the boxes show first
    };
    struct Result {
        QString name;      // trimmed
        QString priceText;
    };
    explicit TF_Hygl_SjxmAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    void Button1Click();

private:
    void render();
    State m_state;
    Result m_result;
    QLineEdit *AdvEdit_Xmmc, *AdvEdit_Xmdj;
    QPushButton *Button1, *Button2;
};

class TF_Hygl_Sjxm : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Hygl_Sjxm(QWidget *parent = nullptr);
    DataSet CDS_Sjxm;
    void AddClick();
    void EditClick();
    void DeleteClick();

private:
    void reload(int goToId);
    DataGrid *DBGridEh1;
};
