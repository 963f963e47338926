#pragma once
// The search bar of the member-record list pages (leave, prospects): a
// period "DateTimePicker1" 至 "DateTimePicker2" with its quick ranges
// "BitBtn_Date", a text box "AdvEdit1" under its caption, and "查询"
// "BitBtn1". Enter in the box and "查询" run the page's query.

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

} // namespace records
