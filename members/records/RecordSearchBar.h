#pragma once
// The search bar of the member-record list pages (leave, prospects): a
// period "DateTimePicker1" 至 "DateTimePicker2" with its quick ranges
// "BitBtn_Date", a text box "AdvEdit1" under its caption, and "查询"
// "BitBtn1". Enter in the box and "查询" run the page's query.

#include <QDate>
#include <QString>

#include <functional>

class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace records {

struct SearchBar {
    QDateEdit *from = nullptr, *to = nullptr;
    QLineEdit *text = nullptr;
    QPushButton *query = nullptr;
    QHBoxLayout *row = nullptr;
};
SearchBar searchBar(QWidget *page, const QString &dateCaption, const QString &textCaption,
                    const std::function<void()> &onQuery);

// What the bar asks for: the page's filter, read when its query runs and
// shown again by its render().
struct SearchFilter {
    QDate from, to;
    QString text;
};
SearchFilter filterOf(const SearchBar &bar);
void showFilter(const SearchBar &bar, const SearchFilter &f);

} // namespace records
