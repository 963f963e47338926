#pragma once
// The client's main window: toolbar, the navigation page with its six
// frames, screens opened as tab pages, main menu, status bar, the start-up
// timers, the fingerprint engine and the routing of its events.

#include "core/shell/ShellRegistry.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/base/devices/fingerprint/FingerprintEngine.h"
class QButtonGroup;
class QLabel;
class QMenu;
class QShortcut;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // engine: the fingerprint engine to own; null: the one the settings name.
    explicit TForm1(std::unique_ptr<FingerprintEngine> engine = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    // The start-up half of the creation: caption and title, the splash with
    // the start sequence, then the login at start-up. False when the program
    // is to end (only reached when the end was intercepted).
    bool FormCreate();
    // Once, when the window first shows after the login.
    void FormShow();
    // F12 and Esc as the window sees them before its controls.
    void FormKeyDown(int key);

    // --- layout ---------------------------------------------------------------------
    QWidget *AdvPanel1;
    QToolButton *AdvShapeButton2, *AdvShapeButton6, *AdvShapeButton4, *AdvShapeButton7, *AdvShapeButton9, *Advpos,
        *AdvShapeButton8, *AdvShapeButton16, *AdvShapeButton17;
    QTreeWidget *RzTreeView1;
    QTabWidget *AdvPageControl1;
    QWidget *AdvTabSheet1;
    QWidget *Panel1;
    QToolButton *AdvShapeButton10, *AdvShapeButton5, *AdvShapeButton12, *AdvShapeButton1, *AdvShapeButton13,
        *AdvShapeButton15;
    QStackedWidget *frameStack;
    QLabel *RzClockStatus1, *RzStatusPane1, *RzStatusPane2, *RzStatusPane3, *RzStatusPane4;
    QTimer *Timer_Mrtx, *Timer_Hysr, *clockTimer;
    QMenu *PopupMenu1;
    FingerprintEngine *ZKFPEngX1() const { return m_engine.get(); }

    bool Hyxf_zt = false; // the front desk is in front
    QWidget *frame(shell::FrameSlot slot) const { return m_frames[int(slot)]; }
    QWidget *F_Hyxf1() const { return frame(shell::FrameSlot::Hyxf); }
    // Brings a frame to the front as its navigation button does.
    void showFrame(shell::FrameSlot slot);
    bool navigationPageActive() const;

    // --- tab pages ----------------------------------------------------------------------
    QWidget *Load_TabSheet(const shell::ScreenFactory &create, const QString &Form_Str);
    // Opens a registered screen by name; nothing when none is registered.
    QWidget *openScreen(const QString &Form_Str);
    void TabClose();
    void CloseDockForm(QWidget *form);
    // After a shift change: closes every tab page that the operator now
    // signed in may not open (shell::screenRights); the pages that stay
    // check their guarded controls when used, against the new rights.
    void closePagesNotAllowed();
    QWidget *pageOf(QWidget *form) const;
    QWidget *screenOf(QWidget *page) const;

    // Runs a registered modal dialog; nothing when none is registered.
    void runDialog(const QString &name);

    // What a menu item or toolbar button says when this build has no screen
    // behind it.
    static QString notBuiltText(const QString &caption);

    // --- fingerprint routing -------------------------------------------------------------------
    void onCapture(bool ok, const QByteArray &tpl);
    void onEnroll(bool ok, const QByteArray &tpl);
    void onFeatureInfo(int quality);
    void onImageReceived(bool imageValid);

    // Menu actions by their texts ("会员管理/会员信息" style paths), for the
    // screens that wire themselves in and for tests.
    QAction *menuAction(const QString &menu, const QString &item) const;

    // The web page of the two link buttons (SysSetup.ini [Web] Url).
    static QString webPageUrl();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildToolbar();
    void buildWorkspace();
    void buildStatusBar();
    void buildMenus();
    void connectEngine();
    void frameButton(shell::FrameSlot slot, int n, const QString &caption);
    // True when the screen (dialog) is registered; otherwise the operator is
    // told that the item is not built yet.
    bool screenBuilt(const QString &formName, const QString &caption);
    bool dialogBuilt(const QString &name, const QString &caption);
    void sayNotBuilt(const QString &caption);
    // Esc while a tab page is active: the page first, then closing it.
    void escapeOnPage();
    void FormResize();
    void Timer_MrtxTimer();
    void Timer_HysrTimer();
    void startPos();

    std::unique_ptr<FingerprintEngine> m_engine;
    QWidget *m_frames[shell::kFrameSlots] = {};
    QButtonGroup *m_navGroup = nullptr;
    QShortcut *m_escape = nullptr; // the window's Esc
    bool m_shown = false;
    bool m_closeAsked = false;
};

extern TForm1 *Form1;

// The routines of the tab pages for the screens (they use Form1).
QWidget *Load_TabSheet(const shell::ScreenFactory &create, const QString &Form_Str);
bool FindForm(const QString &T_Name);
void CloseDockForm(QWidget *form);
// Turns on the birthday-message timer (the text-message log-in does).
void EnableBirthdayTimer();
