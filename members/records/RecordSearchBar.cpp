/*
 * Builds the period-and-text search bar of a list page and links it to a plain filter: searchBar()
 * wires the controls to the query, filterOf() reads them, showFilter() writes a filter back.
 */
#include "members/records/RecordSearchBar.h"

#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace records {

SearchBar searchBar(QWidget *page, const QString &dateCaption, const QString &textCaption,
                    const std::function<void()> &onQuery)
{
    SearchBar b;
    b.from = ui::datePicker(page, "DateTimePicker1");
    b.to = ui::datePicker(page, "DateTimePicker2");
    b.text = ui::lineEdit(page, "AdvEdit1", ui::kNotSaved);
    b.query = ui::button(page, "BitBtn1", QStringLiteral("查询"), onQuery);
    QPushButton *range = ui::button(page, "BitBtn_Date", QStringLiteral("▼"));
    range->setMenu(CreateDateMenu(page, b.from, b.to, b.query));
    // The lambda holds its own copy of onQuery, since the reference may not outlive this call;
    // with page as context, the connection ends when the page is destroyed.
    QObject::connect(b.text, &QLineEdit::returnPressed, page, [onQuery] { onQuery(); });
    b.row = ui::row({ui::label(page, dateCaption), b.from, ui::label(page, QStringLiteral("至")), b.to, range,
                     ui::label(page, textCaption), b.text, b.query, ui::stretch()});
    return b;
}

// The bar must come from searchBar(), as a default one holds null pointers.
SearchFilter filterOf(const SearchBar &bar)
{
    return {bar.from->date(), bar.to->date(), bar.text->text()};
}

void showFilter(const SearchBar &bar, const SearchFilter &f)
{
    // An invalid date turns into an empty string here.
    screen::setDateText(bar.from, f.from.toString(QStringLiteral("yyyy-MM-dd")));
    screen::setDateText(bar.to, f.to.toString(QStringLiteral("yyyy-MM-dd")));
    screen::setText(bar.text, f.text);
}

} // namespace records
