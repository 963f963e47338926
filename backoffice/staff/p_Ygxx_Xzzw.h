#pragma once
// "下载员工指纹和照片": fills the staff template folder "FingerPrint_Yg" and
// the staff photo folder "Personnel" from the server, for all staff of the
// operator's branch or one. Registered as the dialog "TF_Ygxx_Xzzw" (the
// sign-in page runs it when no template matches). A name that cannot be a
// file name is skipped and named at the end.

#include <QDialog>
#include <QStringList>

class FingerprintEngine;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TF_Ygxx_Xzzw : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        FingerprintEngine *engine = nullptr; // decodes and saves templates; null: photos only
    };
    struct Result {
        int staff = 0;       // staff members written
        QStringList refused; // names that cannot be file names
    };
    explicit TF_Ygxx_Xzzw(const Input &in, QWidget *parent = nullptr);
    Result outcome() const { return m_result; }

    void BitBtn1Click(); // 开始下载

private:
    bool store(const QString &name, const QVariant &fp1, const QVariant &fp2, const QVariant &image);

    FingerprintEngine *m_engine;
    Result m_result;
    QRadioButton *RadioButton1, *RadioButton2;
    QLineEdit *AdvEdit1;
    QCheckBox *CheckBox1, *CheckBox2;
    QProgressBar *ProgressBar1;
    QLabel *Label2;
    QPushButton *BitBtn1;
};
