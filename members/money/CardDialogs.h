#pragma once
// Three small dialogs of the member list: the card change "会员换卡"
// (TF_Hygl_Hyhk, server method Update_Hyhk), the member password change
// "修改会员密码" (TF_Hygl_Xgmm) and the manual points adjustments
// "会员积分增加" / "会员积分减少" (TF_Integral_Add / TF_Integral_Dec, one
// batch of the points update and its journal row). Each takes the member
// as its input and hands back what changed:
//
//   TF_Hygl_Hyhk dlg({card, name, typeName, expiry}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) row.setCard(dlg.outcome().newCard);

#include "platform/base/data/DataSet.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TF_Hygl_Hyhk : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc, hylx, dqrq;
    };
    struct State {
        Input member; // shown as given; hykh is also the old card
    };
    struct Result {
        QString newCard;
        QStringList filesNotMoved; // photo or templates that kept the old number
    };
    explicit TF_Hygl_Hyhk(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    DataSet CDS;
    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();
    Input m_in;
    State m_state;
    Result m_result;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Dqrq, *Label_Ykh;
    QLineEdit *AdvEdit_Hykh, *AdvEdit_Bz;
    QPushButton *Button1, *Button2;
};

class TF_Hygl_Xgmm : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc;
        QString Ymm; // the stored value, used only for the comparison
    };
    struct State {
        QString hykh, hymc;
    };
    struct Result {
        QString stored; // the new stored value ("" = no password)
    };
    explicit TF_Hygl_Xgmm(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();
    Input m_in;
    State m_state;
    Result m_result;
    QLabel *Label2, *Label4;
    QLineEdit *AdvEdit_yMm, *AdvEdit_Mm1, *AdvEdit_Mm2;
    QPushButton *Button1, *Button2;
};

// The add and deduct dialogs differ only in their sign, texts and remark column.
class TF_Integral : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc;
        double xfje = 0; // 累计消费
        int hyjf = 0;    // current points
    };
    struct State {
        QString typed;     // AdvEdit1
        qint64 remaining = 0; // AdvEdit2
        QStringList remarks;
        bool editingRemarks = false; // the memo panel
    };
    const State &state() const { return m_state; }
    void AdvEdit1Change();
    void Button1Click();      // 保存(F5)
    void EditRemarksClick();  // 编辑备注信息
    void SaveRemarksClick();  // the panel's 保存

protected:
    TF_Integral(bool add, const Input &in, QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *buildMemberBox(); // "会员信息"
    QGroupBox *buildPointsBox(); // "积分信息"
    QWidget *buildRemarksPanel();
    void render();
    const bool m_add;
    Input m_in;
    State m_state;
    QLabel *Label2, *Label4, *Label6, *Label8;
    QLineEdit *AdvEdit1, *AdvEdit2;
    QComboBox *AdvComboBox1;
    QWidget *Panel1;
    QPlainTextEdit *Memo1;
    QPushButton *Button1, *Button2, *Button3;
};

class TF_Integral_Add : public TF_Integral
{
    Q_OBJECT
public:
    explicit TF_Integral_Add(const Input &in, QWidget *parent = nullptr) : TF_Integral(true, in, parent) {}
};

class TF_Integral_Dec : public TF_Integral
{
    Q_OBJECT
public:
    explicit TF_Integral_Dec(const Input &in, QWidget *parent = nullptr) : TF_Integral(false, in, parent) {}
};
