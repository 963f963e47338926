#include "core/lists/ScreenKit.h"

#include "contract/packets/PacketLayouts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace screen {

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void setText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void setText(QPlainTextEdit *edit, const QString &text)
{
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
}

void setComboText(QComboBox *box, const QString &text)
{
    const QSignalBlocker block(box);
    if (box->isEditable()) {
        if (box->currentText() != text)
            box->setEditText(text);
        return;
    }
    if (box->currentIndex() >= 0 ? box->currentText() == text : text.isEmpty())
        return;
    box->setCurrentIndex(box->findText(text));
}

void setDateText(QDateTimeEdit *picker, const QString &text)
{
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid() && picker->date() != d)
        picker->setDate(d);
}

void setChecked(QAbstractButton *button, bool checked)
{
    if (button->isChecked() != checked)
        button->setChecked(checked);
}

void setValue(QSpinBox *box, int value)
{
    if (box->value() != value)
        box->setValue(value);
}

void setValue(QDoubleSpinBox *box, double value)
{
    if (box->value() != value)
        box->setValue(value);
}

void limitTo(QLineEdit *box, const QVector<FieldDef> &layout, const char *field)
{
    const int size = packets::declaredSize(layout, QString::fromLatin1(field));
    if (box && size > 0)
        box->setMaxLength(size);
}

} // namespace screen
