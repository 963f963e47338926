#pragma once
// The operator-log viewer "查看日志": the rows of UseLog between two dates,
// for all operators or one, and the deletion of the whole log.

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TF_Log : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Log(QWidget *parent = nullptr);

    // The first entry of ComboBox1: no operator filter.
    static QString allOperators() { return QStringLiteral("所有操作员"); }

    DataSet CDS_Log; // the list; the grid shows it

public Q_SLOTS:
    void FormCreate();
    void SpeedButton6Click(); // the query for the dates and operator chosen
    void SpeedButton8Click(); // delete the whole log

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *SpeedButton8;  // 删除日志
    QPushButton *SpeedButton13; // 退出
    QDateEdit *DateTimePicker1;
    QDateEdit *DateTimePicker2;
    QComboBox *ComboBox1;
    QPushButton *BitBtn1;       // 查询
    DataGrid *DBGridEh1;
    QLabel *StatusBar1;
};
