#pragma once
// The front-desk sale "会员消费": one dialog for a sale, the settlement of
// the member's bills on account ("取单结账", the cart preloaded) and a
// return ("会员退货"). The operator builds a cart from the goods search,
// each line at the member's discount; the total earns points; the bill is
// paid from the balance, in cash, on account or by another method (scanned
// codes kept across a failed save) and booked by Update_Hyxf. The small
// line-edit and cash dialogs are here too. The desk buttons "添加消费",
// "会员退货" and "取单结账" open it (registerSaleActions).

#include "members/logic/HyxfSaleLogic.h"
#include "members/lockers/KeptScanPayment.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

#include <optional>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// The cash dialog "付款": change = tendered - due; tendered below due refused.
class TF_Hyxf_Fk : public QDialog
{
    Q_OBJECT
public:
    struct State {
        Money due;    // 应付金额
        std::optional<Money> change; // 找零金额, as of the tender typed; none while it is no amount
    };
    struct Result {
        Money change;
    };
    explicit TF_Hyxf_Fk(Money due, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return {change()}; }
    void setTendered(const QString &text);
    Money change() const; // the tender typed less the amount due
    void OkClick(); // 确定(F5)

private:
    void render();

    State m_state;
    QLineEdit *AdvEdit_Yfje, *AdvEdit_Fkje, *AdvEdit_Zlje;
};

// The line-edit dialog "修改消费信息".
class TF_Hyxf_Xgxf : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        sale::CartLine line;
        bool priceEditable = false; // permission item 22
    };
    struct State {
        sale::CartLine line; // the line as handed over; the edit on OK
        std::optional<Money> total; // 合计金额 of the boxes' values; none while one holds no value
    };
    struct Result {
        sale::CartLine line;
    };
    explicit TF_Hyxf_Xgxf(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return {m_state.line}; }
    void OkClick(); // 确定

private:
    void render();
    Money boxTotal() const; // 合计金额 of what the boxes hold

    State m_state;
    QLineEdit *AdvEdit_dj, *AdvEdit_sl, *AdvEdit_dzl, *AdvEdit_zje;
    QComboBox *AdvComboBox_Yg;
};

class TF_Hyxf_Add : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        int mode = packets::SaleNormal; // the Tag
        QString card, name, typeName, phone;
        QString balanceText;            // the panel's "卡内余额"
        double dzl = 1;                 // the card type's discount rate
        double knje = 0;                // the balance, read fresh
        double xfje = 0;                // total spending
        QVector<sale::CartLine> preload; // a settlement's cart
    };
    struct State {
        QVector<sale::CartLine> lines;
        QString search;
        Money total;
        double pointsRate = 0;
        sale::Pay pay = sale::Pay::Cash;
        QString otherMethod;
        QString remark;
        QString billId; // after a successful save
    };
    explicit TF_Hyxf_Add(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    void SearchClick(const QString &text); // 查询: one hit is added, several open the picker
    void PickCurrent();                    // 选中 in the picker
    void EditClick();                      // 修改
    void DeleteClick();                    // 删除
    void SetTotal(const QString &text);    // an overwritten total (permission item 23)
    void SetPay(sale::Pay pay, const QString &otherMethod = QString());
    void PayClick();                       // 收费确定(F5)
    DataSet CDS_Spxx, CDS_Hyxf;

private:
    QWidget *buildMemberBox();          // 会员信息
    QWidget *buildGoodsBox();           // the search and the cart
    QWidget *buildPickPanel();          // Panel1: the goods a search found
    QWidget *buildPayBox(bool isReturn); // total, points, payment, remark, 收费确定 / 退出
    void wireUi();
    void addLine(int row, double quantity);
    void closePicker();
    void linesChanged();
    void render();
    bool save(const QString &method, Money change);
    void sendMessage();

    Input m_in;
    State m_state;
    KeptOrder m_order; // kept with the member when the dialog closes unbooked
    QLineEdit *AdvEdit1, *AdvEdit_Sl, *AdvEdit_Hjje, *AdvEdit_Hyjf, *AdvEdit_Bz;
    QLabel *Label14;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QComboBox *AdvComboBox_Fkfs;
    QWidget *Panel1;
    DataGrid *DBGridEh1, *DBGridEh2;
};

