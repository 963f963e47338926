#pragma once
// The goods dialog "添加商品信息" / "修改商品信息": one item, stocked or
// not, saved with one Update_Goods call. It takes an input (new or change,
// the row to change, the category tree to pick from) and keeps what it
// shows in a GoodsForm; it closes with Accepted after a successful save.

#include "core/logic/goods/GoodsLogic.h"

#include <QDialog>

class DataSet;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QWidget;

class TF_Spgl_SpxxAdd : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        bool isNew = true;
        const DataSet *row = nullptr;       // a change: the goods list's current row
        const QTreeWidget *tree = nullptr;  // copied into the type picker
    };
    struct State {
        goods::GoodsForm form;    // the boxes, read back before each change and the save
        bool pickerShown = false; // the type picker under "商品类型："
    };
    explicit TF_Spgl_SpxxAdd(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    const goods::GoodsForm &form() const { return m_state.form; }
    // The type picker: ">" opens it, "确定" takes the selected node.
    void OpenTypePicker();
    void PickType(); // 确定 (nothing for the node captioned "所有类型")
    void SaveClick(); // 保存
    void EditUnits(); // the unit button: the goods units' list editor

private:
    void buildTypeRows(QFormLayout *f, const QTreeWidget *tree);
    void buildGoodsRows(QFormLayout *f);
    void buildKindPages(QFormLayout *f);
    void buildPointsRows(QFormLayout *f);
    void connectKeys();
    void showForm();
    void readControls();
    void render();

    State m_state;
    QLineEdit *AdvEditBtn_Lx, *AdvEdit_Spid, *AdvEdit_Spmc, *AdvEdit_Jhje, *AdvEdit_Xsje1, *AdvEdit_Kcsl, *AdvEdit_Tm,
        *AdvEdit_Xsje2, *AdvEdit_Dhjf, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Dw;
    QRadioButton *RadioButton_Kcsp1, *RadioButton_Kcsp2;
    QStackedWidget *Notebook1;
    QCheckBox *CheckBox_Rgfw, *CheckBox_Dhjfzt;
    QWidget *Panel_Lx;
    QTreeWidget *RzTreeView1;
    QPushButton *Button_Save, *Button_Exit, *Button_Lx, *SpeedButton_Dw;
};
