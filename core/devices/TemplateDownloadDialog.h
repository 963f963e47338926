#pragma once
// The dialog that fills local fingerprint-template and photo folders from
// the server, for everyone a query lists or for one person named in a box.
// The member and the staff download dialogs are this dialog with their own
// texts, queries and file names; each keeps its own class, input and
// result. Controls keep the names the dialogs always had ("RadioButton1"
// all, "RadioButton2" one, "AdvEdit1" the name or card, "CheckBox1"
// templates, "CheckBox2" photos, "ProgressBar1", "Label2", "BitBtn1" start,
// "BitBtn2" exit).

#include <QDialog>
#include <QStringList>

#include <functional>

class FingerprintEngine;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TemplateDownloadDialog : public QDialog {
    Q_OBJECT
public:
    // What the operator reads. The prompts before a download ("choose
    // something", "enter a name", "nothing to download", "not found") are
    // warnings when `warnPrompts`, information otherwise; the closing
    // "下载完成！" is always information.
    struct Texts {
        QString objectName;
        QString title;
        QString intro;          // the line above the choices
        QString all;            // the "everyone" choice
        QString one;            // the "this one" choice
        QString oneLabel;       // the label before the box
        QString enterOne;       // "this one" with an empty box
        QString noneToDownload; // the "everyone" query found nobody
        QString notFound;       // the one asked for is not on the server
        QString refusedLead;    // heads the keys that cannot be file names
        bool modal = false;
        bool warnPrompts = false;
    };
    // Where the rows come from and where their files go. A file function
    // returns an empty path for a key that cannot be a file name; it is
    // called only for a template or a picture there is to write.
    struct Source {
        std::function<QString()> allSql; // one row a person, with `keyField`
        QString keyField;
        std::function<QString(const QString &key)> oneSql; // FingerPrint1, FingerPrint2 and `imageField`
        QString imageField;
        std::function<QString(const QString &key, int finger)> templateFile;
        std::function<QString(const QString &key)> photoFile;
    };

    void BitBtn1Click(); // 开始下载

protected:
    // `preset` fills the box and starts on "this one" when not blank.
    TemplateDownloadDialog(const Texts &texts, const Source &source, FingerprintEngine *engine, const QString &preset,
                           QWidget *parent);

    int written() const { return m_written; }                // people whose files were written
    const QStringList &refused() const { return m_refused; } // keys that cannot be file names

private:
    void prompt(const QString &text) const;
    // Writes one person's files as the boxes ask; false when the key cannot
    // be a file name (nothing written).
    bool store(const QString &key, const QVariant &fp1, const QVariant &fp2, const QVariant &image);

    Texts m_texts;
    Source m_source;
    FingerprintEngine *m_engine;
    int m_written = 0;
    QStringList m_refused;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLineEdit *AdvEdit1;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QProgressBar *ProgressBar1;
    QLabel *Label2;
    QPushButton *BitBtn1;
};
