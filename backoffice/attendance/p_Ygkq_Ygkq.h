#pragma once
// The staff sign-in page "员工考勤" (tab "F_Ygkq_Ygkq"). A refresh (on
// creation and "刷新时间") reads the rules, takes the time and finds the
// current work period and window; a finger (routed here by the main window
// while this tab is active) or the staff picker names the staff member,
// whose punch is judged and stored. The prompt and the list row come only
// after the punch's insert succeeded.

#include "backoffice/logic/AttendanceLogic.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/data/DataSet.h"

#include <QWidget>

class DataGrid;
class FingerprintEngine;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

class TF_Ygkq_Ygkq : public QWidget, public shell::ShellFrame
{
    Q_OBJECT
public:
    struct State {
        attendance::Mode mode = attendance::Mode::None; // Qd_zt
        attendance::Period period;                      // the current period (labels keep the last one)
        QString periodName = QStringLiteral("无签到时段"); // Label_Sdmc
        QString windowFrom, windowTo;                   // Label_Ksqd, Label_Jsqd
        QString staffName, status, moment;              // Label_Ygmc, Label_Kqzt, Label_Kqsj
        QString prompt = QStringLiteral("提示信息：请按指纹登记");
        bool fingerPanel = false;                       // Panel_Zw
    };
    explicit TF_Ygkq_Ygkq(QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    DataSet CDS;      // the rules row
    DataSet CDS_Ygkq; // today's punches of the period and mode, newest first

    void setFingerprintEngine(FingerprintEngine *engine) { m_engine = engine; }

    void Button1Click();                // 刷新时间
    void Select_Ygxx(const QString &name); // the sign step
    void SpeedButton1Click();           // 选: the staff picker
    void Timer1Timer();                 // clears the last staff member's labels
    // shell::ShellFrame
    void Select_FingerPrint(const QByteArray &tpl) override;
    void showFingerPanel() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QGroupBox *buildStaffGroup();
    QGroupBox *buildShiftGroup();
    QGroupBox *buildPhotoGroup();
    QGroupBox *buildRecordsGroup();
    QString Get_Time() const;
    void render();

    State m_state;
    FingerprintEngine *m_engine = nullptr;
    QLabel *Label_Ygmc, *Label_Kqzt, *Label_Kqsj, *Label_Ts;
    QLabel *Label_Sdmc, *Label_Sbsj, *Label_Xbsj, *Label15, *Label_Ksqd, *Label17, *Label_Jsqd, *Label_Now;
    QLabel *Image_zp;
    QLabel *Panel_Zw;
    QToolButton *SpeedButton1;
    QPushButton *Button1;
    DataGrid *DBGridEh1;
    QTimer *Timer1;
    QTimer *m_clock;
};

