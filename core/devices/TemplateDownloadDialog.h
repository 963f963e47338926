#pragma once
// The dialog that fills local fingerprint-template and photo folders from
// the server, for everyone a query lists or for one person named in a box.
// The member and the staff download dialogs are this dialog with their own
// texts, queries and file names; each keeps its own class, input and
// result. Controls keep the names the dialogs always had ("RadioButton1"
// all, "RadioButton2" one, "AdvEdit1" the name or card, "CheckBox1"
// templates, "CheckBox2" photos, "ProgressBar1", "Label2", "BitBtn1" start,
// "BitBtn2" exit).

#include "core/logic/devices/TemplateDownload.h"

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

    // What the window shows: the choice and the box ("this one" with the
    // key), the two ticks, the progress of the download running or last
    // run (ProgressBar1 and the counter Label2) and that download's tally,
    // which the closing summary says.
    struct State {
        bool one = false;       // RadioButton2, else RadioButton1
        QString key;            // AdvEdit1
        bool templates = true;  // CheckBox1
        bool photos = true;     // CheckBox2
        int done = 0;           // rows handled
        int total = 0;          // rows to handle; 0 before the first download
        download::Tally tally;
    };
    const State &downloadState() const { return m_state; }

    void BitBtn1Click(); // 开始下载

protected:
    TemplateDownloadDialog(const Texts &texts, const Source &source, FingerprintEngine *engine, QWidget *parent);

    // A preset key fills the box and starts on "this one" when not blank.
    void presetOne(const QString &key);
    int written() const { return m_state.tally.written; }                // people with at least one file written
    const QStringList &refused() const { return m_state.tally.refused; } // keys that cannot be file names

private:
    enum class Stored { Written, Nothing, Refused };
    void prompt(const QString &text) const;
    // Writes one person's files as the ticks ask; Refused when the key
    // cannot be a file name, Nothing when no file was written.
    Stored store(const QString &key, const QVariant &fp1, const QVariant &fp2, const QVariant &image);
    void read();   // choice, box and ticks -> m_state
    void render(); // m_state -> choice, box, ticks, progress and counter
    void renderProgress(); // m_state -> progress bar and counter

    Texts m_texts;
    Source m_source;
    FingerprintEngine *m_engine;
    State m_state;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLineEdit *AdvEdit1;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QProgressBar *ProgressBar1;
    QLabel *Label2;
    QPushButton *BitBtn1;
};
