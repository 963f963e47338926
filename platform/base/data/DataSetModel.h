#pragma once
// A table model over a DataSet for the grids: one column per field (or per
// chosen field), the dataset's visible rows in its filter and index order.
// It follows the dataset's signals and, when bound to a view's selection
// model, keeps the view's current row and the dataset's current row equal.

#include "platform/base/data/DataSet.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

#include <functional>

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Returns the value for a role of one cell, or an invalid QVariant to
    // fall back to the default presentation.
    using DisplayFunction = std::function<QVariant(const FieldDef &field, const QVariant &value, int role)>;

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_ds; }

    // The fields shown, in column order; an empty list shows every field.
    // Titles default to the field names.
    void setColumns(const QStringList &fieldNames, const QStringList &titles = QStringList());
    QStringList columns() const;
    int fieldOfColumn(int column) const;         // field index in the dataset, -1
    int columnOfField(const QString &name) const; // case-insensitive, -1
    void setTitle(int column, const QString &title);

    // Cells edit the dataset (edit, set value, post) only when enabled.
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }
    // Booleans show as check boxes by default; with this on as "是" / "否".
    void setBooleanAsText(bool on);
    void setDisplayFunction(DisplayFunction fn);
    // The decimals a Float field shows with (a negative answer: the
    // general format); asked at every paint, so it should be cheap.
    using DecimalsFunction = std::function<int(const FieldDef &field)>;
    void setDecimalsFunction(DecimalsFunction fn) { m_decimals = std::move(fn); }

    // Default text of a value: Currency with two decimals, Float in the
    // general number format, Boolean "是" / "否", NULL and Blob empty.
    static QString displayText(const FieldDef &field, const QVariant &value);
    // Where a value of this type stands in its cell: numbers right, check
    // boxes centred, the rest left.
    static Qt::Alignment alignmentFor(FieldType type);

    // Ties a view's current row to the dataset's current row, both ways.
    void bindSelection(QItemSelectionModel *selection,
                       QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // The title-click sort: replaces the dataset's selected index by the
    // index "px" over the column's field, ascending or descending. Memo
    // and Blob columns do not sort.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void remap();
    void followCurrent(int row);

    QPointer<DataSet> m_ds;
    QStringList m_names;     // chosen fields, empty = all
    QStringList m_titles;    // per chosen column
    QVector<int> m_map;      // column -> field index
    QStringList m_headers;   // column -> title
    bool m_editable = false;
    bool m_boolText = false;
    DisplayFunction m_display;
    DecimalsFunction m_decimals;
    QPointer<QItemSelectionModel> m_selection;
    QItemSelectionModel::SelectionFlags m_selectionFlags;
    bool m_syncing = false;
};
