#pragma once
// The start's reading of the system parameters (core/public/Setup.h holds
// them) and the program's date and time formats in every date and time
// editor: what of the parameters needs the widgets.

class QDateTimeEdit;

// Loads parameters and switches, builds Member_SQL, starts the clock worker
// when the attendance rules ask for network time; then tells the frames
// (appState().params().announce()). Makes the date and time editors use
// the program's formats first (SetDateFormat).
void Set_Setup();

// SetDateFormat makes every date and time editor of the program use the
// program's formats (ShortDateFormat, LongTimeFormat; whatever the
// machine's locale, whose regional settings are left alone).
void SetDateFormat();
void ApplyDateFormat(QDateTimeEdit *edit);
