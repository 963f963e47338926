#pragma once
// The points redemption "兑换商品": the redeemable goods of the branch with
// the pseudo item "积分换会籍" first, the list of redemptions built through
// the goods dialog (TF_Hyxf_DhspAdd) and the days dialog (TF_Hyxf_Dhhj),
// saved together through Update_Dhsp. Opened by the front desk with the
// shown member; OK means the redemptions were booked.
//
//   TF_Hyxf_Dhsp dlg({card, name, type, pointsText, expiry}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) f.memberChanged();

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "兑换商品" (goods): the quantity and the points it needs.
class TF_Hyxf_DhspAdd : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString spid, spmc, hykh;
        int sxjf = 0; // points per unit
    };
    struct State {
        qint64 needed = 0; // the typed quantity's points (AdvEdit_Jjzj)
    };
    struct Result {
        int quantity = 0, points = 0;
        QString remark;
    };
    explicit TF_Hyxf_DhspAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    void AdvEdit_JfChange();
    void Button1Click(); // 保存

private:
    void render();
    const Input m_in;
    State m_state;
    Result m_result;
    QLabel *Label2, *Label4;
    QLineEdit *AdvEdit_Jf, *AdvEdit_Jjzj, *AdvEdit_Bz;
    QPushButton *Button1, *Button2;
};

// "积分兑换会籍": points into membership days at the studio's rate.
class TF_Hyxf_Dhhj : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString jfText; // the member's points as the desk shows them
        QString dqrq;   // current expiry, may be empty
        QString hykh;
    };
    struct State {
        int perBlock = 0, daysPerBlock = 0; // Xtcs_Dhjf, Xtcs_Dhhj
        int days = 0;
        QString daysText; // Label5
    };
    struct Result {
        int days = 0, points = 0;
        QString remark;
    };
    explicit TF_Hyxf_Dhhj(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    void AdvEdit_JfChange();
    void Label7Click();  // 打开系统设置
    void Button1Click(); // 保存

private:
    void render();
    const Input m_in;
    State m_state;
    Result m_result;
    QLabel *Label_jf, *Label_Bl, *Label5, *Label7;
    QLineEdit *AdvEdit_Jf;
    QPushButton *Button1, *Button2;
};

class TF_Hyxf_Dhsp : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc, hylx, jf; // jf: the points text of the panel
        QString dqrq;                 // Dqrq, the member's expiry
    };
    // The member section as the desk showed it.
    struct State {
        QString hykh, hymc, hylx, jf;
    };
    explicit TF_Hyxf_Dhsp(const Input &in, QWidget *parent = nullptr);
    ~TF_Hyxf_Dhsp() override;
    const State &state() const { return m_state; }

    DataSet CDS_Spxx; // redeemable goods, the pseudo row first
    DataSet CDS_Dhjl; // the redemption lines (the second packet)

    void AdvEdit1Change();
    void Button1Click(); // 添加兑换 (also a double click or Enter in the goods grid, Enter on the one match of the filter)
    void Button2Click(); // 删除
    void Button3Click(); // 保存
    // Leaving with lines asks first.
    void reject() override;

private:
    QGroupBox *buildMemberBox(); // "会员信息"
    QGroupBox *buildGoodsBox();  // "商品信息": the filter and the goods
    QGroupBox *buildLinesBox();  // "兑换的商品" with 删除, 保存, 退出
    void render();
    const Input m_in;
    State m_state;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Jf;
    QLineEdit *AdvEdit1;
    DataGrid *DBGridEh1, *DBGridEh2;
    QPushButton *Button1, *Button2, *Button3, *Button4;
};
