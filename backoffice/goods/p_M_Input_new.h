#pragma once
// The goods import "导入产品信息": choose a spreadsheet file, map its
// columns to the goods fields (fields whose name equals a header are mapped
// at once), then save every row as a new stocked item through Update_Goods
// and show the log of each row. A failed row is logged and the next one
// imported.

#include "core/logic/goods/GoodsLogic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class TF_M_Input_new : public QDialog
{
    Q_OBJECT
public:
    explicit TF_M_Input_new(QWidget *parent = nullptr);

    // What the dialog shows; it renders from this.
    struct State {
        QString path;
        QStringList headers{QStringLiteral("无")}; // "无" + the sheet's header row
        QVector<int> mapping = QVector<int>(9, 0);  // per field: the sheet column, 0 none
        bool importEnabled = true;
        int page = 0;                               // 0 choosing, 1 the log
        QStringList log;
    };
    const State &state() const { return m_state; }

    // Reads the chosen file (the browse button asks for it, then calls this).
    void OpenFile(const QString &path);
    // Maps field `field` (0-based) to the header at `headerIndex` (0 = "无").
    void SetMapping(int field, int headerIndex);
    void ImportClick(); // 导入

private:
    void render();
    // One Update_Goods call, without message boxes: the reason of a failure worded for the log.
    goods::CallResult saveRow(const Packet &p);

    State m_state;
    xls::Sheet m_sheet;
    QStackedWidget *PageControl1;
    QLineEdit *Edit_File;
    QPushButton *Button_File, *Button_Import, *Button_Exit, *Button_Finish;
    QTableWidget *AdvStringGrid2;
    QVector<QComboBox *> m_boxes;
    QPlainTextEdit *Memo1;
};
