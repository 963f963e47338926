#pragma once
// One receipt described once, for both of its variants: its fields in the
// order the ticket prints them, each with the name the report template
// knows it by, and the pieces of layout only the ticket has (rules, fixed
// lines, a table). The receipt printer prints the ticket rows, a field as
// its label, "：" and its value; the template variant sets every template
// field as a variable. A field's label is its name unless told otherwise.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class XpWriter;

class ReceiptForm
{
public:
    enum class Header { Stars, Dashes }; // the rules around the ticket's title

    struct Row
    {
        enum class Kind { Field, Rule, Line, Raw };
        Kind kind = Kind::Field;
        QString name;  // the template variable; empty: not in the template
        QString label; // the ticket label; empty: not on the ticket
        QString value; // a field's value, a line's text
        QByteArray bytes;
        bool yuan = false;     // the ticket adds "元" to the value
        bool ifSet = false;    // the ticket leaves the field out while it is empty
        bool phone = false;    // the ticket prints it only when the settings ask for the phone number
        bool sameLine = false; // the ticket goes on with the line before, after a space

        Row &ticketLabel(const QString &text)
        {
            label = text;
            return *this;
        }
        Row &withYuan()
        {
            yuan = true;
            return *this;
        }
        Row &onlyWhenSet()
        {
            ifSet = true;
            return *this;
        }
        Row &asPhone()
        {
            phone = true;
            return *this;
        }
        Row &onLineBefore()
        {
            sameLine = true;
            return *this;
        }
    };

    // `templateFile` in "report"; `title` heads the ticket.
    ReceiptForm(const QString &templateFile, const QString &title, Header header = Header::Stars);

    // The row returned takes its modifiers at once; the next row added may move it.
    Row &field(const QString &name, const QString &value);         // ticket and template
    Row &ticketField(const QString &label, const QString &value);  // ticket only
    Row &templateField(const QString &name, const QString &value); // template only
    Row &phone(const QString &lxdh);                               // "联系电话", ticket only
    void rule();                                                   // a dash rule
    void line(const QString &text);                                // a fixed ticket line
    void raw(const QByteArray &bytes);                             // ticket bytes as they stand

    const QString &templateFile() const { return m_templateFile; }

    void printTicket(XpWriter &w) const;
    QList<QPair<QString, QString>> templateVariables() const;

private:
    Row &add(Row row);

    QString m_templateFile;
    QString m_title;
    Header m_header;
    QVector<Row> m_rows;
};
