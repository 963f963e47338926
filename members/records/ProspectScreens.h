#pragma once
// Prospects ("意向会员"): people who showed interest but hold no card yet,
// kept in Temp_Hyxx. The list page F_Hygl_Yxhy and its add/edit dialog;
// "转正" turns a prospect into a member through the member dialog.

#include "core/lists/ListKit.h"
#include "members/records/RecordSearchBar.h"
#include "members/logic/RecordsLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TF_Hygl_YxhyAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        int id = 0; // the edited Temp_Hyxx row
        records::ProspectForm form;
    };
    struct State {
        Mode mode = Mode::Add;
        int id = 0; // the edited Temp_Hyxx row
        records::ProspectForm form;
    };
    explicit TF_Hygl_YxhyAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    records::ProspectForm form() const; // what the boxes say now
    void BitBtn1Click(); // 保存

private:
    void read();
    void render();
    State m_state;
    QLineEdit *AdvEdit_Mc, *AdvEdit_Lxdh, *AdvEdit_Lxdz, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Yg;
};

class TF_Hygl_Yxhy : public TListPage
{
    Q_OBJECT
public:
    struct State {
        records::SearchFilter filter; // as the last query read it
    };
    explicit TF_Hygl_Yxhy(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    DataSet CDS_Yxhy;
    void BitBtn1Click(); // 查询
    void addClick();
    void editClick();
    void deleteClick();
    void convertClick(); // 转正

private:
    void render();
    State m_state;
    records::SearchBar m_search; // DateTimePicker1, DateTimePicker2, AdvEdit1, BitBtn1
    DataGrid *DBGridEh1;
};

void registerProspectScreens();
