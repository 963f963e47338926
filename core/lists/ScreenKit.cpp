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
#include <QTextCursor>
#include <QTextDocument>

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
    // A field the layout does not declare as a text is a misspelt name: the
    // box would silently take any length.
    Q_ASSERT_X(size > 0, "screen::limitTo", field);
    if (box && size > 0)
        box->setMaxLength(size);
}

void limitTo(QPlainTextEdit *box, int size)
{
    Q_ASSERT(box && size > 0);
    box->setProperty("maxLength", size);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, size] {
        QTextDocument *doc = box->document();
        // characterCount() counts the closing paragraph separator.
        const int excess = doc->characterCount() - 1 - size;
        if (excess <= 0)
            return;
        // Cut what just came in, just before the cursor, so that a paste
        // into the middle keeps the text after it; at the start, cut the end.
        QTextCursor cut = box->textCursor();
        const int at = cut.position();
        if (at >= excess) {
            cut.setPosition(at - excess);
            cut.setPosition(at, QTextCursor::KeepAnchor);
        } else {
            cut.setPosition(doc->characterCount() - 1 - excess);
            cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        cut.removeSelectedText();
    });
}

} // namespace screen
