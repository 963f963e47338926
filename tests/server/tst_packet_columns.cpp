// The packets of the writing methods against the schema: every text field
// of every layout names the column it is stored in (or, shown only, read
// from), and that column is at least as long as the field. The server holds
// a packet to its fields' sizes, so no text it takes is longer than its
// column. The columns the screens write with statements of their own have
// the sizes declared for their boxes.

#include "contract/ColumnSizes.h"
#include "contract/packets/PacketLayouts.h"
#include "server/db/Database.h"
#include "server/db/Schema.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Where the text fields of one packet parameter go: the table whose column
// of the same name each field names, unless `columns` names another
// ("Table.Column").
struct Target {
    // The pair method and param identifies an entry. One method can take several packets, as
    // Update_Member does with v0, v1 and v2, and they may go to different tables.
    const char *method;
    const char *param;
    const char *table;
    // Keys are field names matched exactly, case included. A key that matches no field is not
    // reported as such: the field then falls back to the column of its own name in `table`, and
    // shows up as a fault only if that column is missing or too short.
    QMap<QString, QString> columns;
};

// The list is kept by hand. A new packet parameter needs an entry here or everyLayoutHasItsColumns
// fails, and an entry whose method or parameter has no layout is reported by
// everyTextFitsItsColumn. Fields that are not text need no mention, since the size check skips
// them.
const QVector<Target> &targets()
{
    // Shared by the entries whose fkbz field is stored outside the entry's own table, so the
    // target column is spelled in one place.
    static const QString fkdh = QStringLiteral("Hyjfjl.Hyjfjl_Fkdh");
    // Built once on the first call and kept for the life of the program, so the reference handed
    // out stays valid and both tests walk the same list.
    static const QVector<Target> t = {
        {"Update_Hylx", "v0", "Hylx", {}},
        {"Update_Ygxx", "v0", "Ygxx", {{"mcqz", "Ygxx.Ygxx_Mc"}, {"Old_ID", "Ygxx.Ygxx_ID"}, {"Old_Hykh", "Ygxx.Ygxx_Hykh"}}},
        {"Update_Personnel", "v0", "Personnel", {{"Personnel_Mc_Old", "Personnel.Personnel_Mc"}}},
        {"Update_Chain", "v0", "Chain", {{"Old_Chain_Name", "Chain.Chain_Name"}}},
        {"Update_Goods", "v0", "Goods",
         {{"Chain_ID", "Stock.Chain_ID"}, {"Chain_Name", "Stock.Chain_Name"}, {"U_Name", "StockChange.U_Name"},
          {"splx", "Goods.Goods_Lx"}}},
        {"Update_Spxx_lb", "v0", "Goods", {}},
        {"Update_Goods_Jh", "v0", "StockChange",
         {{"Goods_Mc", "Goods.Goods_Mc"}, {"NoteName", "Goods_Class.NoteName"}, {"Goods_dw", "Goods.Goods_dw"}}},
        {"Update_Goods_Th", "v0", "StockChange",
         {{"Goods_Mc", "Goods.Goods_Mc"}, {"NoteName", "Goods_Class.NoteName"}, {"Goods_dw", "Goods.Goods_dw"}}},
        {"Update_Member", "v0", "Member",
         {{"U_Name", "Hyjfjl.U_Name"}, {"M_Hylxmc", "Hylxjfjl.Hylxjfjl_Hylx"}, {"Dr_Kkrq", "Member.M_Kkrq"},
          {"Dr_Dqrq", "Member.M_Dqrq"}, {"fkbz", fkdh}, {"Old_Mm", "Member.M_Mm"}}},
        {"Update_Member", "v1", "Yhjfjl",
         {{"Ygbh", "Yhjfjl.Yhjfjl_Ygbh"}, {"M_Hykh", "Yhjfjl.Yhjfjl_Hykh"}, {"ksrq", "Yhjfjl.Yhjfjl_ksrq"},
          {"jsrq", "Yhjfjl.Yhjfjl_jsrq"}, {"bz", "Yhjfjl.Yhjfjl_bz"}, {"Fkfs", "Yhjfjl.Yhjfjl_Fkfs"}, {"fkbz", fkdh}}},
        {"Update_Member", "v2", "Personnel_Tc", {}},
        {"Update_Hyhk", "v0", "Member_Hk", {}},
        {"Update_Hyxf_Hj", "v0", "Member",
         {{"M_Hylxmc", "Hylxjfjl.Hylxjfjl_Hylx"}, {"U_Name", "Hylxjfjl.U_Name"}, {"Chain_ID", "Hylxjfjl.Chain_ID"},
          {"M_Fkfs", "Hylxjfjl.Hylxjfjl_Fkfs"}, {"bz", "Hylxjfjl.Hylxjfjl_Bz"}, {"fkbz", fkdh},
          {"Old_Hylx", "Member.M_Hylx"}, {"Old_Kkrq", "Member.M_Kkrq"}, {"Old_Dqrq", "Member.M_Dqrq"}}},
        {"Update_Hyxf_Hj", "v1", "Personnel_Tc", {}},
        {"Update_Hyxf_HjTf", "v0", "Member",
         {{"M_Hylxmc", "Hylxjfjl.Hylxjfjl_Hylx"}, {"U_Name", "Hyjfjl.U_Name"}, {"Chain_ID", "Hyjfjl.Chain_ID"},
          {"M_Fkfs", "Hyjfjl.Hyjfjl_Fkfs"}, {"bz", "Hyjfjl.Hyjfjl_Bz"}}},
        {"Update_Hyxf_Hycz", "v0", "Hyczjl",
         {{"M_Hykh", "Hyczjl.Hyczjl_Hykh"}, {"Fkfs", "Hyczjl.Hyczjl_Fkfs"}, {"bz", "Hyczjl.Hyczjl_Bz"}, {"fkbz", fkdh}}},
        {"Update_Hyxf_HyczTf", "v0", "Hyczjl",
         {{"M_Hykh", "Hyczjl.Hyczjl_Hykh"}, {"Fkfs", "Hyczjl.Hyczjl_Fkfs"}, {"bz", "Hyczjl.Hyczjl_Bz"}, {"fkbz", fkdh}}},
        {"Update_Hyxf_Hyhk", "v0", "Hyjfjl",
         {{"Hykh", "Hyjfjl.Hyjfjl_M_Hykh"}, {"Fkfs", "Hyjfjl.Hyjfjl_Fkfs"}, {"bz", "Hyjfjl.Hyjfjl_Bz"}, {"fkbz", fkdh}}},
        {"Update_Sjgl", "v0", "Sjgl",
         {{"Gmrq", "Sjgl.Sjgl_Gmrq"}, {"Dqrq", "Sjgl.Sjgl_Dqrq"}, {"Hykh", "Sjgl.Sjgl_Hykh"}, {"Ygmc", "Sjgl.Sjgl_Ygmc"},
          {"Xmmc", "Sjgl.Sjgl_Xmmc"}, {"Fkfs", "Sjgl.Sjgl_Fkfs"}, {"Bz", "Sjgl.Sjgl_Bz"}, {"fkbz", fkdh}}},
        {"Update_Ygcz", "v0", "Yhjfjl",
         {{"Ygbh", "Yhjfjl.Yhjfjl_Ygbh"}, {"M_Hykh", "Yhjfjl.Yhjfjl_Hykh"}, {"ksrq", "Yhjfjl.Yhjfjl_ksrq"},
          {"jsrq", "Yhjfjl.Yhjfjl_jsrq"}, {"bz", "Yhjfjl.Yhjfjl_bz"}, {"Fkfs", "Yhjfjl.Yhjfjl_Fkfs"}, {"fkbz", fkdh}}},
        {"Update_Hytg", "v0", "Yhjfjl",
         {{"Ygbh", "Yhjfjl.Yhjfjl_Ygbh"}, {"M_Hykh", "Yhjfjl.Yhjfjl_Hykh"}, {"ksrq", "Yhjfjl.Yhjfjl_ksrq"},
          {"jsrq", "Yhjfjl.Yhjfjl_jsrq"}, {"bz", "Yhjfjl.Yhjfjl_bz"}, {"Fkfs", "Yhjfjl.Yhjfjl_Fkfs"}, {"fkbz", fkdh}}},
        {"Update_Hyhg", "v0", "Ygxx",
         {{"yYgbh", "Ygxx.Ygxx_ID"}, {"M_Hykh", "Ygxx.Ygxx_Hykh"}, {"Ygbh", "Ygxx.Ygxx_ID"}, {"U_Name", "Yhjfjl.U_Name"},
          {"jsrq", "Ygxx.Ygxx_Dqrq"}}},
        {"Update_HySk", "v0", "Member_Sk", {}},
        {"Update_Hyxf", "v0", "Hyjfjl",
         {{"M_Hykh", "Hyjfjl.Hyjfjl_M_Hykh"}, {"bz", "Hyjfjl.Hyjfjl_Bz"}, {"Chain_Name", "Stock.Chain_Name"},
          {"M_Fkfs", "Hyjfjl.Hyjfjl_Fkfs"}, {"U_ID", "Users.ID"}, {"fkbz", fkdh}}},
        {"Update_Hyxf", "v1", "Consumption",
         {{"spid", "Consumption.Consumption_Spid"}, {"spmc", "Goods.Goods_Mc"}, {"dw", "Goods.Goods_dw"},
          {"yg", "Consumption.Consumption_yg"}, {"Splx", "Goods_Class.NoteName"}}},
        {"Update_Sjxf", "v0", "Sjxf",
         {{"rq", "Sjxf.Sjxf_rq"}, {"xmmc", "Sjxf.Sjxf_Xmmc"}, {"hykh", "Sjxf.Sjxf_Hykh"}, {"jsjl", "Sjxf.Sjxf_Jsjl"},
          {"bz", "Sjxf.Sjxf_Bz"}, {"Dqrq", "Sjgl.Sjgl_Dqrq"}}},
        {"Update_Dhsp", "v0", "Exchange", {{"Chain_Name", "Stock.Chain_Name"}, {"hykh", "Exchange.Exchange_Hykh"}}},
        {"Update_Dhsp", "v1", "Exchange",
         {{"spid", "Exchange.Exchange_Spid"}, {"Spmc", "Exchange.Exchange_Spmc"}, {"bz", "Exchange.Exchange_Bz"}}},
        {"Update_Kq_Xm", "v0", "Kq_Xm", {}},
        {"Update_Kq_Qjlx", "v0", "Kq_Qjlx", {}},
    };
    return t;
}

} // namespace

// The two everyText and everyLayout checks work as a pair: one proves the target list covers the
// layouts, the other that the listed fields fit. The database is only a carrier for the schema; no
// rows are written by the tests.
class TstPacketColumns : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Declared after `dir` so that it is destroyed first: the database goes away before the
    // temporary directory that holds its file is removed.
    Database db;

    // The declared size of a text column: 0 without one (text), -1 for no
    // text column of that name.
    int columnSize(const QString &table, const QString &column)
    {
        Packet p;
        db.query(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"), {table, column}, &p);
        if (p.rows.isEmpty())
            return -1;
        // SQLite reports the type as it was written in the create statement, so the size can be
        // read from this text even though SQLite itself does not enforce it.
        const QString type = p.rows.first().value(0).toString();
        if (type.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
            return 0;
        // Anchored at both ends, so only a plain sized varchar counts: "varchar(20)" gives 20,
        // while "integer" or "nvarchar(20)" gives -1 and is treated as no text column.
        const auto m = QRegularExpression(QStringLiteral("^varchar\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption).match(type);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

private Q_SLOTS:
    // Qt Test runs this before the tests and skips them if it fails, so no size is ever looked up
    // in a half-built schema.
    void initTestCase()
    {
        // Filled by open and exec and shown as the failure message, so a broken statement reports
        // the database's own words.
        QString error;
        QVERIFY2(db.open(dir.filePath(QStringLiteral("schema.db")), [] { return QDateTime::currentDateTime(); }, &error),
                 qPrintable(error));
        // The statements run in the order the schema lists them, and the first one refused ends
        // the set-up.
        for (const QString &s : schema::ddl())
            QVERIFY2(db.exec(s, {}, &error), qPrintable(error));
    }

    // Every layout the server holds packets to has its targets here.
    void everyLayoutHasItsColumns()
    {
        // This checks one direction only, from layouts to targets. The other direction, a target
        // without a layout, is caught in everyTextFitsItsColumn.
        for (const packets::ParamLayout &p : packets::paramLayouts()) {
            // Both names must match: finding Update_Member with v0 says nothing about its v1.
            // qstrcmp compares the characters, as equal literals in two source files need not
            // share an address.
            const bool known = std::any_of(targets().begin(), targets().end(), [&](const Target &t) {
                return qstrcmp(t.method, p.method) == 0 && qstrcmp(t.param, p.param) == 0;
            });
            // Stops at the first uncovered layout, and the message carries the method name without
            // the parameter.
            QVERIFY2(known, p.method);
        }
    }

    // For each listed packet, looks up the column of every text field and compares the declared
    // sizes. Findings are gathered and reported together, so one run shows everything that has to
    // be changed.
    void everyTextFitsItsColumn()
    {
        QStringList faults;
        for (const Target &t : targets()) {
            const QVector<FieldDef> fields = packets::declaredFields(QLatin1String(t.method), QLatin1String(t.param));
            // Without this check a misspelled method or parameter would pass unnoticed, because
            // the loop below would have no fields to look at.
            if (fields.isEmpty())
                faults << QStringLiteral("%1 %2: no layout").arg(QLatin1String(t.method), QLatin1String(t.param));
            for (const FieldDef &f : fields) {
                // Numbers and other types have no length to compare, and columnSize would answer
                // -1 for their columns.
                if (f.type != FieldType::String)
                    continue;
                // The override wins, otherwise the name is put together from table and field. In
                // Update_Ygxx, Old_ID becomes Ygxx.Ygxx_ID; a field without an override keeps its
                // own name behind "Ygxx.".
                const QString target = t.columns.value(f.name, QLatin1String(t.table) + QLatin1Char('.') + f.name);
                // Splits at the dot: "Ygxx.Ygxx_ID" gives the table "Ygxx" and the column
                // "Ygxx_ID".
                const int size = columnSize(target.section(QLatin1Char('.'), 0, 0), target.section(QLatin1Char('.'), 1));
                // The first arg call fills %1 to %3 together; the later ones each take the lowest
                // marker left, so the field size lands in %4 and the target in %5.
                const QString where = QStringLiteral("%1 %2 %3 (%4) -> %5").arg(QLatin1String(t.method), QLatin1String(t.param), f.name).arg(f.size).arg(target);
                // Three outcomes: -1 is a fault, 0 is text without a limit and fits anything, and
                // a positive size must be at least the field's. A field of 30 on a varchar(20) is
                // a fault, a field of 20 is not.
                if (size < 0)
                    faults << where + QStringLiteral(": no text column");
                else if (size > 0 && size < f.size)
                    faults << where + QStringLiteral(": column holds %1").arg(size);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The columns the screens write with their own statements are made at
    // the size the screens' boxes stop at (a memo column, text without a
    // size, is held to it by the triggers alone).
    void screenColumnsAreTheTables()
    {
        // Gathered as in the test above, so all differing columns appear in one failure.
        QStringList faults;
        for (const columns::ColumnSize &c : columns::kColumnSizes) {
            const int size = columnSize(QLatin1String(c.table), QLatin1String(c.column));
            // Equality is required here, not merely enough room, so a column wider than its box
            // fails too. A missing column comes back as -1 and is listed as "table has -1"; a 0 is
            // let through as unlimited text.
            if (size != c.size && size != 0)
                faults << QStringLiteral("%1.%2: declared %3, table has %4").arg(QLatin1String(c.table), QLatin1String(c.column)).arg(c.size).arg(size);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstPacketColumns)
#include "tst_packet_columns.moc"
