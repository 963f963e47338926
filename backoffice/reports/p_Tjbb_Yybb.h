#pragma once
// The business report "营业报表" (F_Tjbb_Yybb) and the shift statistics
// "交班统计" (F_Jbtj): the takings of a period from one Select_Yybb call,
// shown as the same summary — four sections and the overall income, the
// per-method line, and a floating panel with one section's methods. The
// business report adds four detail tabs; the shift statistics hand the
// shift over.

#include "backoffice/reports/ReportsLogic.h"
#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;
class QTabWidget;

// What the summary shows.
struct BusinessSummaryState {
    QString periodText, operatorText;
    QHash<QString, QString> totals; // field -> "130元" / "12次"; empty before the first query
    QString methodLine;
    int section = 0; // the floating panel's section (1 to 4), 0 when hidden
};

// Runs Select_Yybb and, on success only, puts the figures into `s` and the
// detail rows into `detail` (unfiltered, the panel closed). A failure has
// shown the call path's message and leaves both as they were.
bool QueryBusiness(const QString &from, const QString &to, const QString &operatorName, const QString &chainId,
                   BusinessSummaryState &s, DataSet &detail);
// The detail rows of one section (0: all).
void FilterSection(DataSet &detail, int section);

// The summary panel "营业情况" / "交班统计". Its section totals "合计金额："
// are clickable; a click reports the section.
class BusinessSummary : public QWidget
{
    Q_OBJECT
public:
    BusinessSummary(DataSet *detail, QWidget *parent = nullptr);
    void render(const BusinessSummaryState &s);
    // The summary's figures as shown, laid out for the page at the
    // device's resolution, without the floating panel (printing and its
    // preview).
    void paintOn(QPainter &painter, const QRect &page);
    // The print preview of the summary; the preview's own buttons print.
    void printPreview(const QString &title);
    void clickSection(int section); // as a click on that section's "合计金额："

signals:
    void sectionClicked(int section);
    void panelClosed();

private:
    BusinessSummaryState m_shown;
    QHash<QString, QLabel *> m_values;
    QLabel *Label_Rq, *Label_Czy, *Label_Fkfs;
    QFrame *Panel_Mx;
    QLabel *Label_MxTitle;
    QWidget *m_sections[5] = {};
};

class TF_Tjbb_Yybb : public TListPage
{
    Q_OBJECT
public:
    struct State {
        reports::BusinessPeriod period = reports::BusinessPeriod::Today;
        BusinessSummaryState summary;
    };
    explicit TF_Tjbb_Yybb(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // Handlers (their controls' actions).
    void Query();              // 查询, a list change
    void PeriodClick(int choice); // the radios 当天营业 / 当月营业 / 自定义查询
    void SectionClick(int section);
    void PrintClick();

    DataSet CDS_Hyjfqk;                      // the detail rows of Select_Yybb
    DataSet CDS_Jfqk, CDS_Xfqk, CDS_Sjqk, CDS_Xxly; // the detail tabs

private:
    reports::BusinessFilter filter() const;
    void queryTab();
    void render();
    DataGrid *activeGrid() const;

    State m_state;
    QStringList m_chainIds;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLabel *Label_Z;
    QComboBox *AdvComboBox1, *AdvComboBox2;
    QTabWidget *PageControl1;
    BusinessSummary *m_summary;
    DataGrid *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4;
};

class TF_Jbtj : public QWidget
{
    Q_OBJECT
public:
    // The hand-over: the login dialog in shift-change mode (U_Login(1)).
    using HandOver = std::function<bool(int zt)>;
    struct Input {
        HandOver handOver; // empty: U_Login
    };
    struct State {
        QString from, to; // "yyyy-mm-dd hh:mm" as last queried
        BusinessSummaryState summary;
    };
    explicit TF_Jbtj(const Input &in = {}, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    void Query();        // 查询
    void PrintClick();   // 打印
    void HandOverClick(); // 开始交班
    void SectionClick(int section);

    DataSet CDS_Hyjfqk;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();

    Input m_in;
    State m_state;
    QDateTimeEdit *DateTimePicker1, *DateTimePicker2;
    BusinessSummary *m_summary;
};
