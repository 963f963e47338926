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
    // summary is always information: "下载完成！" when a file was
    // written ("没有写入任何文件！" when none was), then how many templates
    // and photos were written, who had nothing to write, which files could
    // not be written and which keys cannot be file names.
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
        QString emptyLead;      // heads the people the server holds nothing usable for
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

    int written() const { return m_written; }                // people with at least one file written
    const QStringList &refused() const { return m_refused; } // keys that cannot be file names

private:
    enum class Stored { Written, Nothing, Refused };
    void prompt(const QString &text) const;
    // Writes one person's files as the boxes ask; Refused when the key
    // cannot be a file name, Nothing when no file was written.
    Stored store(const QString &key, const QVariant &fp1, const QVariant &fp2, const QVariant &image);
    QString summary() const;

    Texts m_texts;
    Source m_source;
    FingerprintEngine *m_engine;
    int m_written = 0;
    int m_templates = 0;
    int m_photos = 0;
    QStringList m_refused;
    QStringList m_empty;  // on the server, but nothing there to write
    QStringList m_failed; // files the system would not write
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLineEdit *AdvEdit1;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QProgressBar *ProgressBar1;
    QLabel *Label2;
    QPushButton *BitBtn1;
};
