#pragma once
// The locker pickers "选择衣柜". TF_Xzyg picks a free locker with the terms
// of its rental: page "长期租用衣柜登记" (dates, rent, total, remark, payment)
// or "临时租用衣柜登记" (the visit only); the caller books the choice (the
// member dialog with the new member, the front desk at once). TF_Yggl_Xzyg
// picks a free locker alone (the change dialog).
//
//   TF_Xzyg dlg({/*hideTemporary*/ true}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) use(dlg.outcome());

#include "members/lockers/LockerWidgets.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

class TF_Xzyg : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        bool hideTemporary = false;
        // A previous choice to show again: the locker, both dates, rent,
        // remark and the print box (empty locker: none).
        QString lockerId;
        QDate start, end;
        double rent = 0;
        QString remark;
        bool print = false;
    };
    // The list's current locker as both pages show it, and whether the
    // temporary page is offered.
    struct State {
        QString lockerId, lockerName;
        double deposit = 0;
        bool temporaryShown = true;
    };
    struct Result {
        QString Ygxx_ID, Ygxx_Mc;
        double Ygxx_Yj = 0;
        bool longTerm = true; // the active page
        QDate start, end;
        double rent = 0;
        QString remark;  // AdvEdit_Bz (long-term) or AdvEdit_Bz1 (temporary)
        QString payment; // AdvComboBox_Fkfs
        bool print = false;
    };
    explicit TF_Xzyg(QWidget *parent = nullptr);
    explicit TF_Xzyg(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    const Result &outcome() const { return m_result; }
    lockerscreens::LockerListPanel *list() const { return m_list; }
    void Button1Click(); // 保存

private:
    void showCurrent(); // the list's current row into the state
    void render();

    State m_state;
    Result m_result;
    lockerscreens::LockerListPanel *m_list;
    lockerscreens::RentTermsPanel *m_terms;
    QTabWidget *PageControl1;
    QLabel *Label_Ygid, *Label_Ygmc, *Label_Yj, *Label_Ygid1, *Label_Ygmc1, *Label_Yj1;
    QLineEdit *AdvEdit_Bz1;
    QCheckBox *CheckBox2;
    QPushButton *Button1, *Button2;
};

class TF_Yggl_Xzyg : public QDialog
{
    Q_OBJECT
public:
    struct Result {
        QString lockerId;
    };
    explicit TF_Yggl_Xzyg(QWidget *parent = nullptr);
    Result outcome() const { return m_result; }
    lockerscreens::LockerListPanel *list() const { return m_list; }
    void Button1Click(); // 选中 (also a double-click)

private:
    Result m_result;
    lockerscreens::LockerListPanel *m_list;
    QPushButton *Button1, *Button2;
};
