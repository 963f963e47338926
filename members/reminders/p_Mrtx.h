#pragma once
// "今日提醒": what the front desk should follow up today, in six lists
// (memberships, lockers, birthdays, long absence, own reminders, private
// lessons about to expire), each reloaded when its day box changes. The
// conditions are the member reminders' (ReminderUnion).

#include "platform/base/data/DataSet.h"

#include <QDialog>

#include <array>

class DataGrid;
class QCheckBox;
class QSpinBox;
class QTabWidget;

class TF_Mrtx : public QDialog
{
    Q_OBJECT
public:
    // What the program puts on the window: the day boxes' leads (the
    // parameters' reminder leads when it opens) and the remembered
    // "下次开机不再提示".
    struct State {
        std::array<int, 6> days = {}; // by tab; the own reminders' (4) has no box
        bool quiet = false;
    };
    explicit TF_Mrtx(QWidget *parent = nullptr);
    ~TF_Mrtx() override;

    const State &state() const { return m_state; }

    DataSet CDS_Hydq, CDS_Ygdqtx, CDS_Srtx, CDS_Hylf, CDS_Sjtx, Cds_Sjxx;

    // The lists in their order (also when the window is made); a failed one
    // keeps what it showed.
    void loadAll();
    void loadList(int tab); // 0-5
    void Button1Click();    // 导出 (the active tab's grid)

protected:
    void done(int r) override;

private:
    void read();   // day boxes and CheckBox1 -> m_state
    void render(); // m_state -> day boxes and CheckBox1

    State m_state;
    QTabWidget *PageControl1;
    DataSet *const lists[6] = {&CDS_Hydq, &CDS_Ygdqtx, &CDS_Srtx, &CDS_Hylf, &CDS_Sjtx, &Cds_Sjxx};
    DataGrid *grids[6];
    QSpinBox *days[6] = {}; // none on the own reminders' tab
    QCheckBox *CheckBox1;
    bool m_saved = false;
};

void Open_Mrtx();
