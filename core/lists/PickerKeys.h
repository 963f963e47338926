#pragma once
// The keys of a picker's list, the same in every picker of both programs.
//
// A picker opens over rows the operator has not looked at yet, and a
// scanner or a card reader may type into it at any time. So:
//  - text typed while the list has the focus goes to the picker's search
//    box (over what the box held) and the box takes the focus: a scanned
//    code searches, it never jumps the list to a row by its first letters;
//  - Enter in the list picks the current row only once the operator moved
//    to it (arrow or page keys in the list or in the search box, a click on
//    the list); an Enter that ends typed text goes to the search box; any
//    other Enter does nothing. A new filling of the list forgets the move.
//
// A double click is the caller's, as before.

#include <functional>

class DataGrid;
class QLineEdit;

namespace ui {

// `search` may be null (a picker without a search box): typed text is then
// dropped. `pick` runs for an Enter that picks.
void pickerKeys(DataGrid *list, QLineEdit *search, std::function<void()> pick);

} // namespace ui
