#pragma once
// "下载指纹或照片": fills the local template folder "FingerPrint" and the
// photo folder "Picture" from the server, for all members or one. The
// member list, the front desk and the door run it by its name
// "TF_Hyxx_Xzzw"; it uses only the call path, the shared file names and a
// fingerprint engine, so any client can link it.

#include <QDialog>
#include <QStringList>

class FingerprintEngine;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TF_Hyxx_Xzzw : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        FingerprintEngine *engine = nullptr; // decodes and saves templates; null: photos only
        QString card;                        // preset "下载指定会员" with this card
    };
    struct Result {
        int members = 0;         // members written
        QStringList refused;     // card numbers that cannot be file names
    };
    explicit TF_Hyxx_Xzzw(const Input &in, QWidget *parent = nullptr);
    Result outcome() const { return m_result; }

    void BitBtn1Click(); // 开始下载

private:
    // Writes one member's files as the boxes ask; false when the card
    // number cannot be a file name (nothing written).
    bool Save_ZwImage(const QString &card, const QVariant &fp1, const QVariant &fp2, const QVariant &image);

    FingerprintEngine *m_engine;
    Result m_result;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLineEdit *AdvEdit1;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QProgressBar *ProgressBar1;
    QLabel *Label2;
    QPushButton *BitBtn1;
};

// The dialog by name, with the main window's engine.
void registerDownloadDialog();
