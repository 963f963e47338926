/*
 * Collects the rows of a receipt in order and delivers them in two ways. The adding methods all
 * append to one list; printTicket walks it and writes to an XpWriter, while templateVariables
 * picks out the named fields. Neither changes the list, so the same form can be printed for
 * several copies and also fill a template.
 */
#include "core/receipts/ReceiptForm.h"

#include "core/receipts/U_Print.h"

ReceiptForm::ReceiptForm(const QString &templateFile, const QString &title, Header header)
    : m_templateFile(templateFile), m_title(title), m_header(header)
{
}

ReceiptForm::Row &ReceiptForm::add(Row row)
{
    m_rows.append(std::move(row));
    return m_rows.last();
}

ReceiptForm::Row &ReceiptForm::field(const QString &name, const QString &value)
{
    Row r;
    r.name = name;
    r.label = name;
    r.value = value;
    return add(std::move(r));
}

ReceiptForm::Row &ReceiptForm::ticketField(const QString &label, const QString &value)
{
    Row r;
    r.label = label;
    r.value = value;
    return add(std::move(r));
}

ReceiptForm::Row &ReceiptForm::templateField(const QString &name, const QString &value)
{
    Row r;
    r.name = name;
    r.value = value;
    return add(std::move(r));
}

ReceiptForm::Row &ReceiptForm::phone(const QString &lxdh)
{
    return ticketField(QStringLiteral("联系电话"), lxdh).asPhone();
}

void ReceiptForm::rule()
{
    Row r;
    r.kind = Row::Kind::Rule;
    add(std::move(r));
}

void ReceiptForm::line(const QString &text)
{
    Row r;
    r.kind = Row::Kind::Line;
    r.value = text;
    add(std::move(r));
}

void ReceiptForm::raw(const QByteArray &bytes)
{
    Row r;
    r.kind = Row::Kind::Raw;
    r.bytes = bytes;
    add(std::move(r));
}

void ReceiptForm::printTicket(XpWriter &w) const
{
    w.header(m_header == Header::Stars, m_title);
    // A field that goes on with the line before waits for the end of it.
    QString pending;
    bool open = false;
    const auto flush = [&] {
        if (open)
            w.line(pending);
        open = false;
    };
    for (const Row &r : m_rows) {
        switch (r.kind) {
        case Row::Kind::Rule:
            // The held field line has to go out before the rule, or the two would change places.
            flush();
            w.dashRule();
            break;
        case Row::Kind::Line:
            flush();
            w.line(r.value);
            break;
        case Row::Kind::Raw:
            flush();
            w.raw(r.bytes);
            break;
        case Row::Kind::Field: {
            // A field left out here does not close the held line. With A = 1, an empty B marked
            // onlyWhenSet and C = 3 marked onLineBefore, the ticket shows "A：1 C：3".
            if (r.label.isEmpty() || (r.ifSet && r.value.isEmpty()) || (r.phone && !w.settings().P_lxdh))
                break;
            const QString text = r.label + QStringLiteral("：") + r.value + (r.yuan ? QStringLiteral("元") : QString());
            // With no line open, as at the start or after a rule, the field begins a line of its
            // own.
            if (r.sameLine && open) {
                pending += QLatin1Char(' ') + text;
            } else {
                flush();
                pending = text;
                open = true;
            }
            break;
        }
        }
    }
    // When the last row is a field, its line is still held here and would otherwise be lost.
    flush();
}

QList<QPair<QString, QString>> ReceiptForm::templateVariables() const
{
    QList<QPair<QString, QString>> vars;
    // The ticket's conditions do not apply here: empty values and phone fields with a name are
    // passed on too, and values go without "元".
    for (const Row &r : m_rows)
        if (r.kind == Row::Kind::Field && !r.name.isEmpty())
            vars.append({r.name, r.value});
    return vars;
}
