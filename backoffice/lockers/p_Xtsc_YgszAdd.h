#pragma once
// The range dialog "添加衣柜": lockers first..last at the operator's branch,
// numbered with a prefix and named by a rule, created by Update_Ygxx. It
// closes with OK only when the server created the whole range; otherwise
// the server's message is shown and it stays open.

#include "backoffice/logic/LockerSettingsLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TF_Xtsc_YgszAdd : public QDialog
{
    Q_OBJECT
public:
    // The two numbers as typed: the last follows the first while the
    // first is typed.
    struct State {
        QString first = QStringLiteral("0"), last = QStringLiteral("0");
    };
    explicit TF_Xtsc_YgszAdd(QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    DataSet CDS; // the range packet of the last save
    const lockersettings::RangeForm &form() const { return m_form; }

    void AdvEdit_ID1Change(); // the last number follows the first
    void Button1Click();      // 保存

private:
    void read();
    void render();

    State m_state;
    lockersettings::RangeForm m_form;
    QLineEdit *AdvEdit_ID1, *AdvEdit_ID2, *AdvEdit_Idqz, *AdvEdit_Yj, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Mcgz;
    QPushButton *Button1, *Button2;
};
