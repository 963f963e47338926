#pragma once
// The door terminal's main window: the swipe box, the member panel, the
// notice banner, the visit list and the photo. A swipe or a matched finger
// runs the front desk's look-up and check chain under the door's profile;
// refusals go to the banner and the voice prompts instead of boxes.

#include "gate/GateLogic.h"
#include "members/logic/FrontDeskLogic.h"
#include "platform/base/data/DataSet.h"

#include <QWidget>
#include <deque>
#include <functional>

class DataGrid;
class FingerprintEngine;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace gate {

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    struct State {
        frontdesk::PanelState panel;
        QString searchCaption = QStringLiteral("会员刷卡：");
        bool swipeOnly = false;
        bool swipeStateColumn = false; // "会员健身登记|刷卡状态"
        bool downloadButton = false;   // Button3, while Xtsc_Zw is on
        bool lockerBox = false;        // AdvEdit_Ygid and SpeedButton3 instead of Label_Ygbh
        Banner banner;
        bool fingerPanel = false;
    };
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    const State &state() const { return m_state; }
    DataSet CDS_Hysk;     // the visit list
    DataSet CDS_SelectHy; // the look-up result
    // The fingerprint engine the window listens to (not owned).
    void setEngine(FingerprintEngine *engine);
    // True while a recognition's chain runs (a swipe or finger arriving
    // meanwhile waits for its end).
    bool busy() const { return m_busy; }

    // Applies the parameters and switches: when made, and on each
    // SystemParams::changed() (the door's Set_Setup, the settings dialog).
    void applySetup();
    // FormShow: starts the fingerprint engine when Xtsc_Zw is on.
    void FormShow();

public Q_SLOTS:
    void SpeedButton1Click();
    void Button1Click(); // 系统参数
    void Button2Click(); // 清除会员
    void Button3Click(); // 下载指纹
    void Button4Click(); // 采集照片
    void Button5Click(); // 从文件获取
    void SpeedButton3Click();
    void Panel6Click();
    void Timer_TsxxTimer();
    void Timer_TsxxEndTimer();
    void Select_FingerPrint(const QByteArray &tpl);
    void ZKFPEngX1ImageReceived();

public:
    void SelectHyxx(const QString &T_Str, bool Mhcx);
    void OpenHyxx();
    bool Hysk();
    void Get_Tsxx();
    void Select_Hysk();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    class Steps;
    void render();
    void placeBanner();
    QFrame *buildTopBar();
    QHBoxLayout *buildMemberPanels();
    QFrame *buildNotesPanel();
    QFrame *buildVisitsPanel();
    void buildOverlays();
    void startTimers();
    void refuse(const QString &text, const QString &wav);
    void clearSearch();
    // The look-up of a swiped or typed text, one recognition at a time.
    void lookUp(const QString &text);
    // Runs one recognition now, or after the running one (one at a time).
    void recognise(std::function<void()> run);

    State m_state;
    FingerprintEngine *m_engine = nullptr;
    bool m_busy = false;
    std::deque<std::function<void()>> m_pending;
    QString m_typedWhileBusy;
    ReaderBurst m_lockerKeys;  // what the locker box is typed, to tell a card from a number
    QString m_lockerBefore;    // the locker box's text before the keys of m_lockerKeys
    frontdesk::SwipeTimer *Timer2;
    QTimer *m_swipePoll;

    QFrame *Panel1, *Panel6, *Panel_Zw;
    QLabel *Label_Cx, *Label_Tsxx2;
    QLineEdit *AdvEdit_Cx, *AdvEdit_Ygid;
    QToolButton *SpeedButton1, *SpeedButton3;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Hyzt, *Label_Skcs, *Label_Money, *Label_Jf, *Label_Cs,
        *Label_Kkrq, *Label_Dqrq, *Label_Sd, *Label_Sclf, *Label_Jsjl, *Label_Hjgw, *Label_Ygbh, *Label_Ygdq,
        *Label_Lxdh, *Label_Jsxq, *Label_Tsxx;
    QPlainTextEdit *Memo1;
    DataGrid *DBGridEh1;
    QLabel *Image_Zp;
    QTimer *Timer_Tsxx, *Timer_TsxxEnd;
};

} // namespace gate
