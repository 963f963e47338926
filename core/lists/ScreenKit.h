#pragma once
// What every screen's render() uses to put its state on the controls. Each
// setter leaves a control alone when it already shows the value, so that a
// screen can render its whole state after any change without moving the
// cursor of a box being typed in or firing change signals for nothing.
//
//   void TF_Xxx::render()
//   {
//       screen::setText(Label_Hykh, m_state.hykh);
//       screen::setText(AdvEdit_Ssje, m_state.paid);
//       screen::setComboText(AdvComboBox_Fkfs, m_state.payment);
//       AdvEdit_Cs->setEnabled(m_state.visitsEnabled);
//   }

#include "platform/base/data/Packet.h"

#include <QString>

class QAbstractButton;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace screen {

void setText(QLabel *label, const QString &text);
void setText(QLineEdit *edit, const QString &text);
void setText(QPlainTextEdit *edit, const QString &text);
// An editable combo shows the text; a drop-down list selects the item with
// that text (none when no item has it). Change signals are not sent.
void setComboText(QComboBox *box, const QString &text);
// A "yyyy-MM-dd" date (longer texts: their first ten characters); an
// unreadable one leaves the picker as it is.
void setDateText(QDateTimeEdit *picker, const QString &text);
void setChecked(QAbstractButton *button, bool checked);
// A spin box takes a value only when it shows another: setting the same one
// would rewrite the text being typed.
void setValue(QSpinBox *box, int value);
void setValue(QDoubleSpinBox *box, double value);

// The box takes no more characters than the text field `field` of the
// packet layout it fills (the size the server holds a save to).
void limitTo(QLineEdit *box, const QVector<FieldDef> &layout, const char *field);
// A plain text box has no maxLength of its own: whatever is typed or
// pasted beyond `size` characters is cut where it came in, so the text
// saved never outgrows its column.
void limitTo(QPlainTextEdit *box, int size);

// w with its object name (the name INI keys, layouts and tests find it by).
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace screen
