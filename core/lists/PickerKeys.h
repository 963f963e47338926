#pragma once
// The keys of a picker's list, the same in every picker of both programs.
//
// A scanner or a card reader may type into a picker at any time. So:
//  - text typed while the list has the focus goes to the picker's search
//    box (over what the box held) and the box takes the focus: a scanned
//    code searches, it never jumps the list to a row by its first letters;
//  - Enter in the list picks the current row, unless it ends text typed
//    there: that Enter goes to the search box too (a scanner's code and
//    its Enter search together; without a search box both are dropped).
//    A held Enter picks once.
//
// A double click is the caller's, as before.

#include <functional>

class DataGrid;
class QLineEdit;

namespace ui {

// `search` may be null (a picker without a search box): typed text is then
// dropped. `pick` runs for an Enter that picks (and says so when no row is
// current, as its button does).
void pickerKeys(DataGrid *list, QLineEdit *search, std::function<void()> pick);

} // namespace ui
