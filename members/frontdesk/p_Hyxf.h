#pragma once
// The front desk TF_Hyxf: the search box, the member panel, the six list
// pages and the check-in. The look-up, panel values, notice, visit list,
// fingerprint look-up and check chain live in FrontDeskLogic (no widgets),
// shared with the door terminal.
//
// Other screens plug their work into the frame without it knowing them:
//   frontdesk::registerButtonAction("Button1", [](TF_Hyxf &f) { ... });   // 添加会员
//   frontdesk::registerButtonAction("Button2", ...);  // 修改会员
//   frontdesk::registerButtonAction("Button3", ...);  // 照片操作
//   frontdesk::registerPageLoader(1, [](TF_Hyxf &f) { ... });  // a page's lists
//   frontdesk::setMemberPicker(...)   // the picker for several look-up rows
// A button action that changed the member on the server calls
// f.memberChanged() after OK (clear or look up again, by the settings); the
// add button shows the new member with f.SelectHyxx(card, true). The shown
// member is f.shownCard() and f.state().panel (never the labels).

#include "core/shell/ShellRegistry.h"
#include "members/logic/FrontDeskLogic.h"
#include "platform/base/data/DataSet.h"

#include <QWidget>
#include <functional>

class DataGrid;
class FingerprintEngine;
class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TF_Hyxf;
class TImageLabel;

class ReadsAhead;

namespace frontdesk {
using FrameAction = std::function<void(TF_Hyxf &)>;
// Buttons by object name: "Button1" 添加会员, "Button2" 修改会员,
// "Button3" 照片操作, "Button12" 会籍续费 (also a click on the expiry value),
// and any other button or menu item of the frame without its own action
// (the purchases menu's "补打小票" is "N37", the lesson-use menu's "N39").
void registerButtonAction(const QString &buttonName, FrameAction action);
// The names that have an action, sorted.
QStringList registeredButtonActions();
// The lists of page 1 to 5, loaded when the page is first looked at for
// the shown member.
void registerPageLoader(int page, FrameAction loader);
// The member picker for a look-up with several rows: true when the
// operator chose a row (left current in ds). anchor is "添加会员"; the
// picker is placed below it. Empty: the shared member picker.
using MemberPicker = std::function<bool(QWidget *anchor, DataSet &ds)>;
void setMemberPicker(MemberPicker picker);
// The interactive steps of a check-in; tests replace them (empty: the
// real dialogs, run through lists::execDialog).
struct CheckinDialogs {
    std::function<bool(const CheckinMember &)> askPassword;
    std::function<bool(const CheckinMember &, CheckinChoice &)> confirm;
};
void setCheckinDialogs(CheckinDialogs dialogs);
} // namespace frontdesk

class TF_Hyxf : public QWidget, public shell::ShellFrame
{
    Q_OBJECT
public:
    // What the frame shows besides the lists: the member panel and the
    // search bar's settings. Every handler changes it and renders.
    struct State {
        frontdesk::PanelState panel;
        QString searchCaption = QStringLiteral("请输入会员编码或名称：");
        bool swipeOnly = false;          // no copy, paste or context menu in the box
        bool swipeStateColumn = false;   // DBGridEh1's 刷卡状态 column
        bool fingerPanel = false;        // Panel_Zw "正在采集指纹...."
        bool settleButton = false;       // Button11, the sale's
        QString photoCard;               // Panel_Zp open on this member's photo
    };

    explicit TF_Hyxf(QWidget *parent = nullptr);
    ~TF_Hyxf() override;
    // The live frame (there is one, on the navigation page); nullptr before.
    static TF_Hyxf *instance();

    const State &state() const { return m_state; }
    // The shown member's card number, trimmed; empty when none is shown.
    QString shownCard() const { return m_state.panel.member.hykh.trimmed(); }
    // The shown member for the other front-desk actions.
    int Hyxx_Ts() const { return m_state.panel.member.ts; }
    int Hyxx_Cs() const { return m_state.panel.member.csValue; } // -1 unlimited
    QString Hyxx_Lxid() const { return m_state.panel.member.lxid; }
    QString Hyxx_Mm() const { return m_state.panel.member.mm; }
    double Hylx_Dzl() const { return m_state.panel.member.dzl; }
    double M_Xfje() const { return m_state.panel.member.xfje; }

    // The eight list datasets of the pages (page loaders fill them).
    DataSet CDS_Hysk, CDS_Xfxx, CDS_Hyjftj, CDS_Sjjl, CDS_Sjxf, CDS_Hytx, CDS_Dhjf, CDS_Hyqj;

    // The look-up dataset (the data module's CDS_SelectHy).
    DataSet &selectHy();
    // The engine for the fingerprint look-up; default: the main window's.
    void setFingerprintEngine(FingerprintEngine *engine) { m_engine = engine; }

    // ShellFrame
    void frontDeskStart() override;
    void readCardAndSearch() override;
    void Select_FingerPrint(const QByteArray &tpl) override;
    void showFingerPanel() override;

    // Settings applied by the settings loader.
    void applySwipeOnly(bool swipeOnly);
    void showSwipeStateColumn(bool show);
    void applyIcReader();
    void restoreGrids();
    void saveGrids();

public Q_SLOTS:
    void SpeedButton1Click();
    // T_Str as given (the LIKE forms search for it with its blanks, the
    // equality forms with it trimmed); Mhcx: exact card number.
    // Plans the look-up of `card` and the panel's reads after it.
    void planLookup(ReadsAhead &ahead, const QString &card, bool Mhcx);
    void SelectHyxx(const QString &T_Str, bool Mhcx);
    void OpenHyxx();
    void Button4Click();
    // After an action changed the shown member on the server: the panel is
    // cleared when Xtcs_Hyxfzdqc is on, else the member is looked up again
    // by card number (exact), which reloads the panel and the active page.
    // card: the member the action worked on; empty = the shown member.
    void memberChanged(const QString &card = QString());
    // Plans the reads memberChanged(card) will make.
    void planMemberChanged(ReadsAhead &ahead, const QString &card = QString());
    // The member memberChanged(card) looks up again: `card`, or the one shown.
    QString changedCard(const QString &card) const;
    // The coach chosen (or cleared) at the desk: shown on the panel, and
    // the next check-in records it; nothing is looked up again.
    void showCoach(const QString &coach);
    // The balance read again after a top-up from the balance value: only
    // the balance changes on the panel.
    void showBalance(double knje);
    // The focus into the search box (after a refusal).
    void focusSearch();
    // The photo panel on the shown member's photo (the local file, else the
    // server's); it closes when another member is shown.
    void showPhotoPanel();
    // "保存": needs item 20 of Qx_Hygl; stores the picture as the member's
    // photo (an empty one removes it) and closes the panel. On a failure the
    // panel stays as it was.
    bool PhotoSaveClick();
    void PhotoExitClick();
    void Button8Click();
    void Timer2Timer();
    void AdvEdit_CxKeyPress(QChar key);
    void PageControl1Change(int page);
    void Select_Hysk();
    void Get_Tsxx();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class CheckinSteps;
    QHBoxLayout *buildSearchBar();   // the search box, 查找 and the member buttons
    void buildMemberPanel();         // Panel2: the member's values
    void buildPhotoPanels();         // the floating photo and fingerprint panels
    void buildPages();               // PageControl1 with the grids' menus
    QWidget *buildVisitsPage();      // 会员消费记录: visits, purchases, the sale's buttons
    void buildRecordPages();         // the record pages and their buttons
    void wireUi();
    void render();
    void clearSearch();
    void closeLists();
    void loadPage(int page, bool onlyEmpty);
    QList<DataGrid *> grids() const; // the eight lists' grids, as Grid.ini keeps them
    void runAction(const QString &button);
    // The pages' grid menus: "设置显示列", then the actions of the page.
    void addGridMenus();

    State m_state;

    // --- search --------------------------------------------------------------
    QLabel *Label_Cx = nullptr;
    QLineEdit *AdvEdit_Cx = nullptr;
    QToolButton *SpeedButton1 = nullptr; // 查找会员
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
    QPushButton *Button12 = nullptr; // 会籍续费
    frontdesk::SwipeTimer *Timer2 = nullptr;

    // --- member panel --------------------------------------------------------
    QWidget *Panel2 = nullptr;
    QLabel *Label_Hykh = nullptr, *Label_Hymc = nullptr, *Label_Hylx = nullptr, *Label_Hyzt = nullptr,
           *Label_Skcs = nullptr, *Label_Money = nullptr, *Label_Jf = nullptr, *Label_Cs = nullptr,
           *Label_Kkrq = nullptr, *Label_Dqrq = nullptr, *Label_Syts = nullptr, *Label_Sd = nullptr,
           *Label_Sclf = nullptr, *Label_Jsjl = nullptr, *Label_Hjgw = nullptr, *Label_Ygbh = nullptr,
           *Label_Ygdq = nullptr, *Label_Lxdh = nullptr, *Label_Jsxq = nullptr, *Label_Tsxx = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    QLabel *Panel_Zw = nullptr;
    QFrame *Panel_Zp = nullptr;
    TImageLabel *Image_zp = nullptr;

    // --- pages ---------------------------------------------------------------
    QTabWidget *PageControl1 = nullptr;
    QPushButton *Button8 = nullptr; // 健身登记
    // The sale's: 添加消费, 会员退货, 取单结账 (shown while a bill of this
    // branch is on account), and the settlement's item in the purchases menu.
    QPushButton *Button9 = nullptr, *Button10 = nullptr, *Button11 = nullptr;
    QAction *N_Qdjz = nullptr;
    DataGrid *DBGridEh1 = nullptr, *DBGridEh2 = nullptr, *DBGridEh3 = nullptr, *DBGridEh4 = nullptr,
             *DBGridEh5 = nullptr, *DBGridEh6 = nullptr, *DBGridEh7 = nullptr, *DBGridEh8 = nullptr;

    DataSet m_ownSelect;
    FingerprintEngine *m_engine = nullptr;
    QTimer *m_swipePoll = nullptr;
};
