#pragma once
// The staff dialog "添加员工信息" / "修改员工信息": fills the one-row staff
// packet CDS (packets::staffFields()) and saves it through
// Update_Personnel. It closes with OK only when the server saved the row;
// otherwise the server's message is shown and it stays open. After a save
// the photo is stored under the new name and the fingers captured here are
// written as "FingerPrint_Yg/<name>_1.tpl" / "_2.tpl" and into Personnel;
// a rename first moves the old name's template files to the new name.
// While it exists the main window routes enrolment events to it.
//
//   TF_Xtsc_PersonnelAdd dlg({TF_Xtsc_PersonnelAdd::Mode::Edit, &CDS_Personnel}, this); // or {} for a new one
//   if (lists::execDialog(&dlg) == QDialog::Accepted) requery();

#include "backoffice/logic/StaffLogic.h"
#include "core/shell/TwoFingerEnrol.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class FingerprintEngine;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class TF_Xtsc_PersonnelAdd : public QDialog, public shell::TwoFingerEnrol
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        // Edit: the current row of a staff list, read while the dialog is made.
        const DataSet *row = nullptr;
    };
    struct State {
        Mode mode = Mode::Add;
        QString oldName; // Personnel_Mc_Old: the edited row's name
        staff::StaffForm form;
        bool fingerTab = false; // 采集指纹 shown (the reader is in use)
    };
    struct Result {
        QString name; // the saved, trimmed name
    };
    explicit TF_Xtsc_PersonnelAdd(QWidget *parent = nullptr) : TF_Xtsc_PersonnelAdd(Input(), parent) {}
    explicit TF_Xtsc_PersonnelAdd(const Input &in, QWidget *parent = nullptr);
    ~TF_Xtsc_PersonnelAdd() override;

    const State &state() const { return m_state; }
    Result outcome() const { return {m_state.form.name.trimmed()}; }
    DataSet CDS; // the staff packet of the last save

    void setFingerprintEngine(FingerprintEngine *engine) { ZKFPEngX1 = engine; }

    // 保存: the check, the probe, Update_Personnel, then photo and fingers.
    void Button1Click();
    // 指纹登记 / 清除指纹 and the enrolment hooks: shell::TwoFingerEnrol.
    void takePhoto();             // 采集照片
    void photoFromFile();         // 从文件获取
    void viewPhoto();             // 查看照片
    void clearPhoto();            // 清除照片
    void editPositions();         // 编辑职务
    void addBranch();             // the branch button

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGridLayout *buildFields();
    QWidget *buildPhotoTab();
    QWidget *buildFingerTab();
    void read();
    void render();
    void saveFiles(const QString &name);

    State m_state;
    bool m_photoLoaded = false;
    QLineEdit *AdvEdit_Mc, *AdvEdit_Lxdh, *AdvEdit_Lxdz, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Zw, *AdvComboBox_Zt, *AdvComboBox_FD;
    QToolButton *SpeedButton_Zw, *SpeedButton_FD;
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QLabel *Image_zp;
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)
};

// Set while a staff dialog exists.
