#pragma once
// The four money dialogs between a member and the studio outside a sale:
// the membership refund "会籍退费" (TF_Hygl_Hjxf_Tf), the stored-value top-up
// "储值交费" (TF_Hygl_Hycz), the stored-value refund "会员储值退费"
// (TF_Hygl_Hycz_Tf) and the debt repayment "会员还款" (TF_Hygl_Hyqk). Each
// takes the member section and its public value as an input, shows it in
// a read-only group, sends its one-row packet and closes with OK when the
// server booked it:
//
//   TF_Hygl_Hycz dlg({section, phone}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) refresh();
//
// The checks and packets are the widget-free ones of
// members/logic/MoneyLogic.h; a scanned-code payment goes through
// KeptScanPayment.

#include "members/lockers/KeptScanPayment.h"
#include "members/logic/HjxfLogic.h"
#include "members/logic/MoneyLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>
#include <QHash>

#include <functional>

class ReadsAhead;
class TServerMethods1Client;
class QComboBox;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The read-only group "会员信息" every money dialog shows.
struct MoneyMemberSection {
    QString hykh, hymc, hylx;
    double knje = 0;  // balance, shown with "元"
    QString cs;       // "剩余次数：" text (the repayment: the debt)
    QString dqrq;     // "到期日期：" text
};
// The section from a member row of Member_SQL (Cssm the visits text, the
// expiry text as the renewal shows it).
MoneyMemberSection moneyMemberSection(const DataSet &row);

class MoneyDialog : public QDialog
{
    Q_OBJECT
public:
    const MoneyMemberSection &member() const { return m_member; }
    DataSet CDS; // the packet last sent
    // What the opener reads once the save is booked (its refresh), planned
    // to go out behind the save and see it. The opener holds a ReadsAhead
    // across the dialog and its refresh, so that the replies wait for it;
    // a refused save leaves them unused.
    std::function<void(ReadsAhead &)> planAfterSave;

protected:
    MoneyDialog(const QString &name, const QString &caption, const MoneyMemberSection &member, bool debtLabel,
                QWidget *parent);
    // The member section onto its labels (the section is the dialog's input
    // and does not change).
    void renderMember();
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // "保存" and "退出(Esc)" at the foot.
    void addButtons();
    // Enter in `from` moves to `to` (nullptr: saves).
    void chainEnter(QWidget *from, QWidget *to);
    virtual void Button1Click() = 0;
    // Shows a refusal and focuses its box.
    void refuse(const money::Refusal &r, QWidget *focus);
    // Sends the packet of CDS through `call`; true when the server booked it.
    bool send(const std::function<int(TServerMethods1Client &, QString &, const Packet &)> &call);
    // The key its saves are kept under: the dialog and the member.
    QString savedKey() const;

    QVBoxLayout *m_body = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Knje, *Label_Cs, *Label_Dqrq;

private:
    MoneyMemberSection m_member;
    QHash<QObject *, QWidget *> m_enter;
};

class TF_Hygl_Hjxf_Tf : public MoneyDialog
{
    Q_OBJECT
public:
    struct Input {
        MoneyMemberSection member;
        THyxx_Hylx Hyxx_Hylx;           // Lxid, Dqrq, Kkrq, Ts, Cs
        QString expiryText, visitsText; // Label_Xf_Dqrq, Label_Xf_Cs
    };
    struct State {
        bool custom = false; // page "2"
        // Unlimited terms have nothing to deduct: their box stays closed.
        bool daysOpen = true, visitsOpen = true;
        QString expiryText, visitsText; // Label_Xf_Dqrq, Label_Xf_Cs
    };
    explicit TF_Hygl_Hjxf_Tf(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click() override;

private:
    void render();
    Input m_in;
    State m_state;
    QRadioButton *RadioButton1, *RadioButton2;
    QStackedWidget *Notebook1;
    QLabel *Label_Xf_Dqrq, *Label_Xf_Cs;
    QLineEdit *AdvEdit_Ssje, *AdvEdit_Bz, *AdvEdit_ts, *AdvEdit_Cs, *AdvEdit_Ssje1, *AdvEdit_Bz1;
    QComboBox *AdvComboBox_Fkfs, *AdvComboBox_Fkfs1;
};

// The top-up and the stored-value refund share their layout.
class StoredValueDialog : public MoneyDialog
{
    Q_OBJECT
public:
    // The two amounts as typed: the second follows the first until the
    // operator types into it.
    struct State {
        QString moved = QStringLiteral("0.00"), paid = QStringLiteral("0.00"); // AdvEdit_Crje, AdvEdit_Jfje
    };
    const State &state() const { return m_state; }

protected:
    StoredValueDialog(const QString &name, const QString &caption, bool refund, const MoneyMemberSection &member,
                      QWidget *parent);
    void read();
    void render();
    void AdvEdit_CrjeChange();

    State m_state;
    QLineEdit *AdvEdit_Crje, *AdvEdit_Jfje, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Fkfs;
};

class TF_Hygl_Hycz : public StoredValueDialog
{
    Q_OBJECT
public:
    struct Input {
        MoneyMemberSection member;
        QString lxdh; // the phone the receipt prints
    };
    explicit TF_Hygl_Hycz(const Input &in, QWidget *parent = nullptr);
    void Button1Click() override;
    QString pendingOrderNo() const { return m_order.scan().orderNo(); }

private:
    void afterSave(const money::TopUp &t);
    Input m_in;
    KeptOrder m_order; // kept with the member when the dialog closes unbooked
};

class TF_Hygl_Hycz_Tf : public StoredValueDialog
{
    Q_OBJECT
public:
    struct Input {
        MoneyMemberSection member;
        double knje = 0; // the balance the refund may not exceed
    };
    explicit TF_Hygl_Hycz_Tf(const Input &in, QWidget *parent = nullptr);
    void Button1Click() override;

private:
    Input m_in;
};

class TF_Hygl_Hyqk : public MoneyDialog
{
    Q_OBJECT
public:
    struct Input {
        MoneyMemberSection member; // cs: the debt + "元"
        double Qkje = 0;
    };
    struct State {
        QString repaid; // AdvEdit_Hkje: the whole debt is proposed
    };
    explicit TF_Hygl_Hyqk(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void Button1Click() override;
    QString pendingOrderNo() const { return m_order.scan().orderNo(); }

private:
    void render();
    Input m_in;
    State m_state;
    KeptOrder m_order; // kept with the member when the dialog closes unbooked
    QLineEdit *AdvEdit_Hkje, *AdvEdit_Yhje, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Fkfs;
};
