#pragma once
// The column chooser "设置显示列": one tick per column of a grid.

#include <QDialog>

class QListWidget;
class QPushButton;

class TF_SeTtitle : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SeTtitle(QWidget *parent = nullptr);

    QListWidget *CheckListBox1;
    QPushButton *SpeedButton1; // 保存
    QPushButton *SpeedButton2; // 退出
};
