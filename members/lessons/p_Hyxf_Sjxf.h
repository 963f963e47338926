#pragma once
// The private-lesson use "私教消费": the member's packages that still hold
// lessons, the one chosen, how many lessons are used. Opened by the front
// desk with the shown member; OK means the use was booked (and, with
// "保存后打印消费小票" ticked, its receipt printed).
//
//   TF_Hyxf_Sjxf dlg(input, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) reloadLists();

#include "members/logic/LessonLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Hyxf_Sjxf : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString hykh, hymc, hylx, knje, dqrq;
        int lessons = 0; // 私教次数
    };
    // The chosen package as shown; empty when there is no row.
    struct State {
        Input member;
        QString coach, item, left;
        bool printReceipt = false; // CheckBox2, kept in SysSetup.ini
    };
    struct Result {
        int left = -1; // the package's lessons after the use, as the server counted them
    };
    explicit TF_Hyxf_Sjxf(const Input &in, QWidget *parent = nullptr);
    ~TF_Hyxf_Sjxf() override;

    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    DataSet CDS_Sjmx; // the packages
    DataSet CDS;      // the use packet

    void PackageChange();   // another package row became current
    void CheckBox2Click();
    void Button1Click();    // 保存

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    bool quantityKey(QKeyEvent *event);

    const Input m_in;
    State m_state;
    Result m_result;

    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Knje, *Label_Cs, *Label_Dqrq;
    DataGrid *DBGridEh2;
    QLabel *Label_Jsjl, *Label_Xmmc, *Label_Sycs;
    QDateEdit *DateTimePicker_Xfrq;
    QLineEdit *AdvEdit_Sl, *AdvEdit_Bz;
    QCheckBox *CheckBox2;
    QPushButton *Button1, *Button2;
};
