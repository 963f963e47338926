#pragma once
// The member list's dialogs: the advanced search, the batch cards, the
// member import and the capture of one finger. Each keeps its rules in
// RecordsLogic; the widgets only read what was typed and show results.

#include "core/shell/ShellRegistry.h"
#include "members/logic/RecordsLogic.h"
#include "core/devices/p_Hyxx_Xzzw.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/xls/SpreadsheetReader.h"

#include <QDialog>

class FingerprintEngine;

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "高级查询": the result goes into the caller's dataset.
class TF_Hygl_Gjcx : public QDialog
{
    Q_OBJECT
public:
    TF_Hygl_Gjcx(DataSet *target, QWidget *parent = nullptr);
    void Button1Click(); // 确定
    records::SearchForm form() const; // what the boxes say now

private:
    DataSet *CDS_Gjcx;
    QStringList Lx_ID, Fd_ID;
    QMap<QString, QCheckBox *> m_checks;  // by the criterion's control name
    QMap<QString, QWidget *> m_inputs;
};

// "批量制卡".
class TF_Hygl_Plzk : public QDialog
{
    Q_OBJECT
public:
    // The type's proposals for the boxes it fills, and the save's progress.
    struct State {
        bool idCards = false;    // the inner numbers are swiped (Xtcs_UseID)
        bool nameIsCard = false; // CheckBox3
        QString visits = QStringLiteral("0"), days = QStringLiteral("0"), points = QStringLiteral("0");
        bool visitsEnabled = true, daysEnabled = true;
        double listPrice = 0;
        bool saving = false;
        int toSave = 0, saved = 0;
    };
    explicit TF_Hygl_Plzk(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    DataSet CDS_Plzk; // hykh, M_ID
    void Button1Click();    // 生成编号
    void swipe(const QString &inner); // Enter in "请刷ID卡："
    void AdvComboBox_HylxChange();
    void BitBtn1Click();    // 保存

private:
    QGroupBox *buildNumberGroup();
    QGroupBox *buildMemberGroup();
    void read();
    void render();
    State m_state;
    QStringList m_typeIds;
    QLabel *m_idNote, *m_swipeLabel;
    int m_idColumn = -1;
    QLineEdit *AdvEdit_Qz, *AdvEdit_Begin, *AdvEdit_Sl, *AdvEdit_Ws, *AdvEdit4;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3; // skip 4, skip 7, name = card
    QLineEdit *AdvEdit_Hyxm, *AdvEdit_Cs, *AdvEdit_Ts, *AdvEdit_Bz, *AdvEdit_Jf;
    QComboBox *AdvComboBox_Hylx;
    DataGrid *DBGridEh1;
    QProgressBar *ProgressBar1;
};

// "导入会员信息".
class TF_M_InputMerber_New : public QDialog
{
    Q_OBJECT
public:
    struct State {
        QString file;             // the chosen sheet's path
        QStringList headers;      // its first row
        QVector<int> mapping;     // per field: its column 1.., or 0 (无)
        bool importEnabled = true; // off after a file that could not be read
    };
    explicit TF_M_InputMerber_New(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    // The file button after the open dialog: reads the sheet and maps.
    void openFile(const QString &path);
    void setMapping(int fieldRow, int column); // column 1.. or 0 (无)
    void BitBtn1Click(); // 导入
    const QVector<int> &mapping() const { return m_state.mapping; }
    QString log() const;
    bool importEnabled() const;

private:
    QWidget *buildMappingPage();
    QWidget *buildDonePage();
    void render();
    State m_state;
    xls::Sheet m_sheet;
    QStackedWidget *m_pages;
    QLineEdit *Edit1;
    QTableWidget *AdvStringGrid2;
    QPushButton *BitBtn1;
    QPlainTextEdit *Memo1;
};

// "第一指纹采集" / "第二指纹采集".
class TF_Hygl_Zwcj : public QDialog, public shell::FingerEnrolDialog
{
    Q_OBJECT
public:
    struct Input {
        QString card, name;
        int finger = 1;
        FingerprintEngine *engine = nullptr; // the reader; none: the main window's
    };
    // Whose finger this is; the prompt and the picture are the enrolment's.
    struct State {
        QString card, name;
        int finger = 1;
    };
    TF_Hygl_Zwcj(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    ~TF_Hygl_Zwcj() override;
    void Button1Click(); // 指纹登记
    void Button2Click(); // 清除指纹
    void Button3Click(); // 保存

    int fingerUnderEnrolment() const override { return 1; }
    void setTemplate(int, const QByteArray &tpl) override { Save_ATemplate = tpl; }
    QLabel *fingerLabel(int) override { return Label_Zw1; }
    QLabel *pictureInProgress() override { return Image_Zw1; }

private:
    FingerprintEngine *engine() const;
    void render();
    Input m_in;
    State m_state;
    QByteArray Save_ATemplate;
    QLabel *Label2, *Label4, *Image_Zw1, *Label_Zw1;
};
