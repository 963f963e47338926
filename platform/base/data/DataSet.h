#pragma once
// The in-memory dataset every screen works with: field definitions, rows,
// a current row, the edit states, locate, one active sort index, a filter,
// and loading and saving a data packet.
//
// Rows are kept in storage order (the order they were loaded or appended
// in); the visible order is the storage order reduced by the filter and
// sorted by the active index. Every position in this interface (row,
// currentRow, moveTo, the signals) is a position in the visible order,
// 0-based; recNo() is the 1-based form of the same.
//
// Reading values of a closed or empty dataset gives NULL (an empty text, 0,
// false) rather than an error, so that screens can show an empty current
// row; naming a field that does not exist always raises DataSetError.

#include "platform/base/data/Packet.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>

class DataSet;

// Errors of dataset use. The text of a write outside Edit/Insert contains
// "Dataset not in edit or insert mode", which the programs' error filter
// recognises and drops.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Read access to one row, handed to filter predicates.
class DataSetRecord
{
public:
    DataSetRecord(const DataSet &ds, const PacketRow &row) : m_ds(ds), m_row(row) {}
    QVariant value(const QString &field) const; // throws DataSetError for an unknown field
    QString asString(const QString &field) const;
    double asFloat(const QString &field) const;
    bool isNull(const QString &field) const { return !value(field).isValid(); }

private:
    const DataSet &m_ds;
    const PacketRow &m_row;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // text fields: the row value starts with the key
};

namespace datasetfilter { struct Node; }

class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    using FilterPredicate = std::function<bool(const DataSetRecord &)>;

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // --- structure and content ------------------------------------------------
    // Fixes the fields and opens the dataset empty (Browse). Without an
    // argument the fields kept from before (by close()) are used again.
    void createDataSet(const QVector<FieldDef> &fields);
    void createDataSet();
    // Discards the rows and any pending edit; the field definitions stay.
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Replaces fields and rows entirely and opens the dataset on its first
    // visible row. Values are brought into canonical form. Sort indexes
    // that name fields the packet lacks are dropped; the filter stays.
    void loadPacket(const Packet &packet);
    void loadPacket(Packet &&packet); // takes the rows over without copying them
    // Every posted row in storage order, whatever the filter and index; an
    // unposted edit or insert is not part of it.
    Packet toPacket() const;
    // Copies fields and posted rows of another dataset; this dataset's own
    // filter and indexes stay and apply to the copy.
    void cloneFrom(const DataSet &other);
    // Removes every row; the fields stay and the dataset stays open.
    void emptyDataSet();

    const QVector<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return m_fields.size(); }
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent
    const FieldDef *findField(const QString &name) const;

    // --- navigation -------------------------------------------------------------
    int recordCount() const { return m_view.size(); } // visible rows
    bool isEmpty() const { return m_view.isEmpty(); }
    int currentRow() const { return m_cur; }          // -1 when there is no row
    int recNo() const { return m_cur + 1; }           // 1-based, 0 when empty
    void setRecNo(int recNo) { moveTo(recNo - 1); }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row); // false (and no move) when row is out of range
    bool eof() const { return m_eof || m_view.isEmpty(); }
    bool bof() const { return m_bof || m_view.isEmpty(); }

    // Moves to the first visible row whose fields (';'-separated) match the
    // values, one value per field. Text fields may match case-insensitively
    // or by prefix; other types compare by value after conversion to the
    // field's type. NULL matches NULL only. No match: no move, false.
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});

    // --- values of the current row ------------------------------------------------
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QString asString(const QString &field) const;
    int asInteger(const QString &field) const;
    double asFloat(const QString &field) const;
    double asCurrency(const QString &field) const; // rounded to four decimals
    bool asBoolean(const QString &field) const;
    bool isNull(const QString &field) const { return !value(field).isValid(); }
    // Any visible row, for models and reports.
    QVariant valueAt(int row, int field) const;

    // Only in Edit or Insert. Text given to a numeric field is parsed (an
    // empty text means NULL); text that is no number raises DataSetError.
    // Text longer than a String field's size is kept whole: the server
    // column may be wider, and cutting would lose data silently.
    void setValue(const QString &field, const QVariant &v);
    void setValue(int field, const QVariant &v);

    // --- editing ------------------------------------------------------------------
    // Moving, sorting, filtering or starting another edit posts a pending
    // edit first, as the grids expect.
    void append();   // new empty row at the end, Insert state
    void insert();   // new empty row before the current one, Insert state
    void edit();     // Edit state on the current row (nothing when empty)
    void post();     // keeps the pending row; AutoInc fields left NULL get max + 1
    void cancel();   // drops the pending row or restores the edited values
    void deleteRecord(); // removes the current row (cancels a pending insert)
    // Append + one value per field in order + post; fewer values leave the
    // remaining fields NULL.
    void appendRecord(const QVariantList &values);

    // --- sort index -------------------------------------------------------------------
    // An index sorts by the given fields (';'-separated), ascending except the
    // fields listed in descFields. The sort is stable; NULL comes first when
    // ascending; text compares case-insensitively in Chinese collation
    // order (pinyin), numbers and booleans by value.
    void addIndex(const QString &name, const QString &fields, const QString &descFields = QString());
    void deleteIndex(const QString &name);
    bool hasIndex(const QString &name) const;
    void setIndexName(const QString &name); // empty: storage order
    QString indexName() const { return m_indexName; }
    // Ascending sort over the fields without a named index; empty clears it.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // --- filter ---------------------------------------------------------------------------
    // A filter text in the dataset filter language: comparisons = <> != < >
    // <= >= between fields (plain or [bracketed] names), 'quoted texts' ('' for
    // a quote) and numbers; LIKE / NOT LIKE with % and _ (a backslash makes
    // the next character literal, see filterLikeText); IS [NOT] NULL; AND,
    // OR, NOT and parentheses. A comparison with NULL is false. Text
    // comparisons ignore letter case unless setFilterCaseSensitive(true).
    // A text that does not parse raises DataSetError and leaves the previous
    // filter in place.
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    // A predicate instead of (or together with) the text; both must pass.
    void setFilterPredicate(FilterPredicate predicate);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterCaseSensitive(bool on);
    // 'text' with quotes doubled, for building filter texts from input.
    static QString filterQuote(const QString &text);
    // The quoted pattern '%text%' matching rows that contain text literally
    // (quotes doubled, % _ and backslash escaped).
    static QString filterLikeContains(const QString &text);

    // --- aggregates --------------------------------------------------------------------------
    // Sum over the visible rows, NULLs skipped. Currency sums are exact to
    // four decimals.
    double sum(const QString &field) const;

    // --- notification control -------------------------------------------------------------
    // Nested; while disabled no signals go out, and the last enableControls
    // sends one reset and the current row.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

signals:
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void aboutToReset();
    void dataReset(); // fields, rows, order or visibility changed wholesale
    void currentChanged(int row);
    void stateChanged(DataSet::State state);

private:
    friend class DataSetRecord;
    struct Index {
        QStringList fields;
        QStringList desc;
    };

    void requireActive() const;
    void requireEditing() const;
    void checkBrowse(); // posts a pending edit
    int requireField(const QString &name) const;
    const PacketRow *currentRowData() const;
    QVariant convertForField(int field, const QVariant &v) const;
    bool rowVisible(const PacketRow &row) const;
    QVector<int> computeView() const;
    void sortView(QVector<int> &view) const;
    void rebuild(int keepStorage); // recompute the view and reset; current row follows keepStorage
    void setCurrent(int row);
    void setState(State s);
    bool activeIndex(Index *out) const;
    void pruneIndexes();

    // Notifications that honour disableControls.
    // True when the views may be told now; otherwise false, and the views
    // are reset when the controls are enabled again.
    bool notifying();
    void beginInsert(int row);
    void endInsert(int row);
    void beginRemove(int row);
    void endRemove(int row);
    void changed(int row);
    void beginReset();
    void endReset();

    // Storage row s, decoded from the wire form on its first use.
    const PacketRow &stored(int s) const;
    // Decodes every row still in wire form and lets the wire form go:
    // before rows are inserted or removed, which would shift the rows'
    // places in it.
    void decodeAll();
    // Empties m_rows and m_wire.
    void letRowsGo();

    QVector<FieldDef> m_fields;
    // Storage order. A row loaded in wire form stays empty until stored()
    // decodes it from m_wire.
    mutable QVector<PacketRow> m_rows;
    std::shared_ptr<const PacketFrame> m_wire;
    QVector<int> m_view;         // visible rows as storage indexes
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    PacketRow m_saved;           // values before edit()
    int m_pending = -1;          // storage index of the row being edited or inserted

    QHash<QString, Index> m_indexes; // key: lower-case name
    QHash<QString, QString> m_indexSpelling;
    QString m_indexName;
    QString m_indexFieldNames;

    QString m_filterText;
    std::shared_ptr<datasetfilter::Node> m_filterExpr;
    FilterPredicate m_filterPredicate;
    bool m_filtered = false;
    bool m_filterCaseSensitive = false;

    int m_disabled = 0;
    bool m_dirty = false;
};
