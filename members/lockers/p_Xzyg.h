#pragma once
// The locker pickers "选择衣柜". TF_Xzyg picks a free locker with the terms
// of its rental: page "长期租用衣柜登记" (dates, rent, total, remark, payment)
// or "临时租用衣柜登记" (the visit only); the caller books the choice (the
// member dialog with the new member, the front desk at once). TF_Yggl_Xzyg
// picks a free locker alone (the change dialog).
//
//   TF_Xzyg dlg({/*hideTemporary*/ true}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) use(dlg.choice());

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
    struct Choice {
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

    const Choice &choice() const { return m_choice; }
    lockerscreens::LockerListPanel *list() const { return m_list; }
    void Button1Click(); // 保存

private:
    void showCurrent();

    Choice m_choice;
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
    explicit TF_Yggl_Xzyg(QWidget *parent = nullptr);
    QString chosenId() const { return m_id; }
    lockerscreens::LockerListPanel *list() const { return m_list; }
    void Button1Click(); // 选中 (also a double-click)

private:
    QString m_id;
    lockerscreens::LockerListPanel *m_list;
    QPushButton *Button1, *Button2;
};
