#pragma once
// The reports frame TF_Tjbb (F_Tjbb1 in the Tjbb slot) and the plain
// statistics pages it opens: member consumption (F_Tjbb_Hyxftj), points
// exchanges (F_Tjbb_Dhsptj), member payments (F_Tjbb_Hyjftj) and private
// lessons (F_Tjbb_Sjtj). Each page reads its filter boxes when a query runs
// and shows the rows in its datasets; no query runs until asked.

#include "backoffice/reports/ReportsLogic.h"
#include "core/lists/ListKit.h"
#include "core/deskshell/FrameKit.h"
#include "platform/base/data/DataSet.h"

#include <QStringList>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

class TF_Tjbb : public shell::TableFrame
{
    Q_OBJECT
public:
    explicit TF_Tjbb(QWidget *parent = nullptr);
};

// What the four pages share: the period bar, the search box, the buttons
// 导出 / 打印 / 退出 acting on the active grid, the grid menus.
class TReportPage : public TListPage
{
    Q_OBJECT
public:
    virtual void Query() = 0;
    void setPeriod(const QDate &from, const QDate &to);
    void setSearch(const QString &text);

protected:
    TReportPage(const QString &name, const QString &caption, const QString &dateCaption, QWidget *parent);
    // After the page's own controls: the buttons, the grid menus, the look.
    void finish(const QList<DataGrid *> &grids);
    DataGrid *activeGrid() const;
    QString printTitle() const;
    QTabWidget *addTabs();
    // The period bar and the search box, as a query reads them and as a
    // page's render() shows them again.
    reports::Period period() const;
    void showBar(const reports::Period &p, const QString &search);

    QVBoxLayout *m_v;
    QHBoxLayout *m_bar;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit *AdvEdit1;
    QTabWidget *PageControl1 = nullptr;
    QList<DataGrid *> m_grids;
};

class TF_Tjbb_Hyxftj : public TReportPage
{
    Q_OBJECT
public:
    struct State { // the filter, as the last query read it
        reports::Period period;
        QString search, chainId;
    };
    explicit TF_Tjbb_Hyxftj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void Query() override; // both tabs
    DataSet CDS_Xf, CDS_Gz;

private:
    void render();
    State m_state;
    QStringList m_chainIds;
    QComboBox *AdvComboBox1;
};

class TF_Tjbb_Dhsptj : public TReportPage
{
    Q_OBJECT
public:
    struct State { // the filter, as the last query read it
        reports::Period period;
        QString search;
    };
    explicit TF_Tjbb_Dhsptj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void Query() override;
    DataSet CDS_Dh;

private:
    void render();
    State m_state;
};

class TF_Tjbb_Hyjftj : public TReportPage
{
    Q_OBJECT
public:
    struct State { // the filter, as the last query read it
        reports::Period period;
        QString search;
        int kind = 0; // 所有交费, then the journal kinds by number
        QString chainId, typeId;
    };
    explicit TF_Tjbb_Hyjftj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void Query() override;
    DataSet CDS_Jf;

private:
    void render();
    State m_state;
    QStringList m_chainIds, m_typeIds;
    QComboBox *AdvComboBox1, *AdvComboBox2, *AdvComboBox3;
};

class TF_Tjbb_Sjtj : public TReportPage
{
    Q_OBJECT
public:
    struct State {
        reports::LessonFilter filter; // as the last query read it
    };
    explicit TF_Tjbb_Sjtj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void Query() override; // both tabs
    DataSet CDS_Gm, CDS_Xf;

private:
    void render();
    State m_state;
    QStringList m_chainIds, m_prices;
    QComboBox *AdvComboBox1, *AdvComboBox2, *AdvComboBox3;
};
