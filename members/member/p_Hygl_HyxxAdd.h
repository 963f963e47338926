#pragma once
// The add/edit member dialog "添加会员". Its mode is part of its input: a
// new form is in add mode; Xghy() fills it from a member row and turns it
// into edit mode (the card number and the terms locked).
//
//   TF_Hygl_HyxxAdd dlg({TF_Hygl_HyxxAdd::Mode::Edit, &row}, parent);  // or {} to add
//   if (lists::execDialog(&dlg) == QDialog::Accepted) refresh(dlg.outcome().card);
//
// While the form exists it is the member enrolment dialog of the main
// window's fingerprint engine (shell::enrolDialog(EnrolKind::Member)).
//
// Saving: the checks, then (add mode) the payment-difference prompt, the
// charge confirmation and the scan payment, then Update_Member. A failed
// save keeps everything as typed, including the order number of a scan
// payment that went through: the retry books that payment without
// scanning again. After a successful save a failing later step (photo,
// fingerprints, face terminals) is named in one message; the member
// stays saved and the dialog closes with OK.

#include "core/shell/TwoFingerEnrol.h"
#include "members/lockers/KeptScanPayment.h"
#include "members/logic/HjxfLogic.h"
#include "members/logic/HyxxAddLogic.h"
#include "platform/base/data/DataSet.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include <optional>

class FingerprintEngine;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class DataGrid;

class TF_Hygl_HyxxAdd : public QDialog, public shell::TwoFingerEnrol
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        // Edit: the member row (the columns of Member_SQL), read while the
        // dialog is created.
        const DataSet *member = nullptr;
        // Add: what the new member starts from (null: an empty form).
        const memberjoin::MemberSeed *seed = nullptr;
    };
    // What the dialog shows: the values on its controls (read() takes
    // back what the operator typed before a handler changes them) and
    // which of the mode-dependent controls are there.
    struct State {
        Mode mode = Mode::Add;
        memberjoin::MemberForm form;
        QString listPrice, paid; // AdvEdit_Yj, AdvEdit_Ssje as shown
        bool chatBound = false;  // CheckBox_Wx: the chat-account boxes enabled
        bool idPanel = false;    // Panel2, the inner card number
        bool chatPanel = false;  // Panel1, the chat-account search
        int wxSelect = 0;        // chat-account searches since the panel opened
        memberjoin::TSelect_Yg Select_Yg;
        bool idButton = false;      // SpeedButton_ID (Xtcs_UseID)
        bool fingerPage = false;    // page 采集指纹 (Xtsc_Zw)
        bool paidReadOnly = false;  // without item 18 of the member module
        bool termsReadOnly = false; // without item 19
    };
    struct Result {
        QString card; // the card number saved (trimmed)
    };
    explicit TF_Hygl_HyxxAdd(QWidget *parent = nullptr) : TF_Hygl_HyxxAdd(Input(), parent) {}
    explicit TF_Hygl_HyxxAdd(const Input &in, QWidget *parent = nullptr);
    ~TF_Hygl_HyxxAdd() override;

    // Fills the dialog from the current row of a member dataset (the
    // columns of Member_SQL) and switches it to edit mode.
    void Xghy(const DataSet &row);
    Mode mode() const { return m_state.mode; }
    const State &state() const { return m_state; }
    // The last successful save.
    Result outcome() const { return {m_savedCard}; }

    DataSet CDS_Ygtc;     // commissions
    DataSet Cds_WxSelect; // the chat-account search
    // The engine of the main window (null: no reader); tests set their own.
    void setFingerprintEngine(FingerprintEngine *engine) { ZKFPEngX1 = engine; }

    // --- handlers ---------------------------------------------------------------------
    void FormShow();
    void AdvComboBox_HylxChange();
    void AdvComboBox_KkmsChange();
    void CheckBox2Click();
    void Label2Click();              // the calendar menu
    void setBirthdayCalendar(int srzt);
    void SpeedButton_IDClick();
    void SpeedButton5Click();        // ID panel 保存
    void SpeedButton6Click();        // ID panel 取消
    void CheckBox_WxClick();
    void SpeedButton_WxClick();      // 选择微信好友
    void SpeedButton9Click();        // chat search
    void DBGridEh3DblClick();        // pick a chat account
    void SpeedButton10Click();       // close the chat panel
    void SpeedButton3Click();        // 选择介绍人
    void SpeedButton8Click();        // 删除介绍人
    void SpeedButton2Click();        // 选择衣柜 (TF_Xzyg, long-term only)
    void SpeedButton7Click();        // 清除衣柜
    void editList(int tag);          // 编辑付款方式 (3), 编辑健身需求 (4), 编辑信息来源 (5)
    void Button11Click();            // 员工提成
    void takePhoto();                // 采集照片
    void photoFromFile();            // 从文件获取
    void viewPhoto();                // 查看照片
    void clearPhoto();               // 清除照片
    void Button1Click();             // 保存

    // What the controls hold, as the save reads them.
    memberjoin::MemberForm form() const;
    // The order number of a scanned payment kept for the retry.
    QString pendingOrderNo() const { return m_order.scan().orderNo(); }

    // 指纹登记 / 清除指纹 and the enrolment hooks: shell::TwoFingerEnrol.

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct GridRows;
    void buildUi();
    QGridLayout *buildMemberFields();   // card, type, terms, payment, phone
    void addPersonalFields(GridRows &rows); // password ... chat account
    QTabWidget *buildPages();
    QWidget *buildOtherPage();          // 其它信息
    QWidget *buildPhotoPage();          // 会员照片
    QWidget *buildFingerPage();         // 采集指纹
    QWidget *buildIdPanel();            // Panel2
    QWidget *buildChatPanel();          // Panel1
    QHBoxLayout *buildFoot();           // opening mode, print option, Button1, Button2
    void wireUi();
    void FormCreate();
    void read();
    void render();
    void focusField(memberjoin::FocusField f);
    bool collectPayment(const memberjoin::MemberForm &f, double &discount, double &debt);
    // The steps after a saved Update_Member; names of the failed ones.
    QStringList afterSave(const memberjoin::MemberForm &f, double discount, const QString &kkrq, const QString &dqrq);
    bool SaveZw(const QString &card);
    bool photoAllowed();

    State m_state;
    QStringList Lx_ID; // the card types' ids, in the order of AdvComboBox_Hylx
    QString m_savedCard;
    KeptOrder m_order{QStringLiteral("添加会员"), QString()}; // a scan payment not yet booked, by the typed card
    bool m_shownOnce = false;

    // --- controls -------------------------------------------------------------------
    QLineEdit *AdvEdit_Hykh, *AdvEdit_Hyxm, *AdvEdit_Cs, *AdvEdit_Ts, *AdvEdit_Yj, *AdvEdit_Ssje, *AdvEdit_Lxdh,
        *AdvEdit_Mm1, *AdvEdit_Mm2, *AdvEdit_Jf, *AdvEdit_Zjhm, *AdvEdit_Lxdz, *AdvEdit_NickName, *AdvEdit_OpenID,
        *AdvEdit_Yg, *AdvEdit_Jsr, *AdvEdit_Bz, *Edit_ID, *AdvEdit_WxSelect;
    QPushButton *SpeedButton_ID, *SpeedButton11, *SpeedButton_Wx, *SpeedButton1, *SpeedButton2, *SpeedButton7,
        *SpeedButton3, *SpeedButton8, *SpeedButton4, *Button11, *Button7, *Button8, *Button9, *Button10, *Button1,
        *Button2, *SpeedButton5, *SpeedButton6, *SpeedButton9, *SpeedButton10;
    QPushButton *Button_Zp1, *Button_Zp2, *Button_Zp3, *Button_Zp4; // 采集照片, 从文件获取, 查看照片, 清除照片
    QComboBox *AdvComboBox_Hylx, *AdvComboBox_Fkfs, *AdvComboBox_Xb, *AdvComboBox_Jsjl, *AdvComboBox_Hjgw,
        *AdvComboBox_Jsxq, *AdvComboBox_Xxly, *AdvComboBox_Kkms;
    QDateEdit *DateTimePicker_Jrrq, *DateTimePicker_Kkrq, *DateTimePicker_Dqrq, *DateTimePicker_Csrq;
    QCheckBox *CheckBox_Csrq; // the birthday picker's tick box
    QLabel *Label2, *Label3, *Label4, *Label_Dqrq, *Label_Cs, *Label_Ts, *Label_Kkms;
    QLabel *Image_zp;
    QCheckBox *CheckBox_Wx, *CheckBox2;
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QWidget *Panel1, *Panel2;
    DataGrid *DBGridEh3;
    QMenu *PopupMenu_Srzt;
};


// The member actions the front desk and the member list start. Each runs
// the dialog modally and returns true when it closed with OK.
namespace memberactions {
// Add a member; savedCard receives the new card number. A seed presets
// the boxes it holds.
bool addMember(QWidget *parent, QString *savedCard = nullptr, const memberjoin::MemberSeed *seed = nullptr);
// Edit the member with this card number (read with Member_SQL).
bool editMember(QWidget *parent, const QString &card);
// Renew the member with this card number (read with Member_SQL, the
// balance read fresh).
bool renewMember(QWidget *parent, const QString &card);
// The member as the renewal starts from it; nothing when it could not be
// read or does not exist.
std::optional<renewal::RenewalMember> readRenewalMember(const QString &card);
} // namespace memberactions
