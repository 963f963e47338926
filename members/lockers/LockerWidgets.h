#pragma once
// What the locker dialogs share: the locker list with its number box and
// "显示所有衣柜" (loaded once, filtered locally), the long-term rental terms
// (dates, rent, total, remark, payment method), the per-dialog print
// option, and the save's server call.

#include "contract/ServerProxy.h"
#include "core/lists/UiBuilder.h"
#include "members/logic/LockerLogic.h"
#include "core/lists/PickerKit.h"
#include "platform/base/data/DataSet.h"

#include <QDate>
#include <QWidget>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace lockerscreens {

// The lockers of the operator's branch; free ones first shown.
class LockerListPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LockerListPanel(QWidget *parent = nullptr);

    DataSet CDS_Ygxx;
    bool load(); // false (list empty) when the query failed
    // The current row; state -1 when there is none.
    int currentState() const;
    QString currentId() const;
    QString currentName() const;
    double currentDeposit() const;
    bool locate(const QString &id);
    // Up and Down in the number box move the grid's cursor.
    void setArrowKeysMoveGrid(bool on) { m_arrows = on; }

    void filterTyped();   // typing in the number box
    void showAllClick();  // "显示所有衣柜": the typed filter is dropped

Q_SIGNALS:
    void currentChanged();
    void activated(); // a double-click on a row

private:
    void applyFilter(const QString &typed);

    bool m_arrows = false;
    QLineEdit *AdvEdit_Ygid;
    QCheckBox *CheckBox1;
    DataGrid *DBGridEh1;
};

// The long-term terms: start today, end one month later, rent, total =
// rent + deposit, remark, payment method.
class RentTermsPanel : public QWidget
{
    Q_OBJECT
public:
    // The chosen locker's deposit and the total it makes with the typed rent.
    struct State {
        double deposit = 0, total = 0;
    };
    explicit RentTermsPanel(const QDate &today, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    void setDeposit(double deposit);
    QDate start() const;
    QDate end() const;
    double rent() const;
    QString remark() const;
    QString method() const;
    bool methodChosen() const;
    // Refuses rent plus deposit beyond the largest amount, naming the total
    // and the limit, with the focus in the rent; true when it fits.
    bool totalFits() const;
    void setTerms(const QDate &start, const QDate &end, double rent, const QString &remark);
    QLineEdit *remarkBox() const { return AdvEdit_Bz; }

private:
    void rentChange();
    void render();

    State m_state;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit *AdvEdit_Zj, *AdvEdit_Bz;
    QLabel *Label_Hjje;
    QComboBox *AdvComboBox_Fkfs;
};

// A rented locker as the renewal, return and change dialogs get it.
struct HeldLocker {
    QString lockerId, lockerName, card;
    double deposit = 0;
    QString end; // Ygxx_Dqrq as shown
};
// The section "衣柜信息": number, name, tenant, deposit and end
// (Label_Ygid, Label_Ygmc, Label_Hykh, Label_Yj, Label_Dqrq).
QWidget *heldLockerSection(QWidget *parent, const HeldLocker &h);

// The member's name and card type read again for a receipt.
ReceiptMember receiptMemberOf(const QString &card);
QString nowText();

// The payment methods of the settings into the box (nothing on failure).
void loadPaymentMethods(QComboBox *box);
// "保存后打印…小票" of the dialog's section in "SysSetup.ini".
bool readPrintOption(const QString &section);
void writePrintOption(const QString &section, bool on);
// A check box bound to that option: read now, written on every click.
QCheckBox *printOption(QWidget *parent, const QString &section, const QString &text);

// The save's call of Update_Ygcz / Update_Hytg / Update_Hyhg with the
// packet, under the busy cursor; the call path shows any failure.
bool sendLockerPacket(int (TServerMethods1Client::*method)(QString &, const Packet &), const DataSet &cds);

} // namespace lockerscreens
