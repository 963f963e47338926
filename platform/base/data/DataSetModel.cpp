/*
 * Presents a dataset to Qt views as a table by turning its change signals into the begin and end
 * notifications a model must send. Columns reach their fields through one map, which remap()
 * rebuilds when columns are chosen or the dataset resets; reading, flags, editing and sorting all
 * look fields up in it. Edits and sorts are carried out on the dataset itself, and the views learn
 * of them through the signals connected in the constructor. Current-row changes pass both ways
 * between the dataset and a bound selection model, and a shared flag stops one side from echoing
 * the other.
 */
#include "platform/base/data/DataSetModel.h"

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    Q_ASSERT(dataSet);
    remap();
    // Qt needs the begin call before the row count changes and the end call after it, so each pair
    // of dataset signals brackets one change. First and last are equal because a signal speaks of
    // a single row.
    connect(dataSet, &DataSet::aboutToInsertRow, this, [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(dataSet, &DataSet::rowInserted, this, [this](int) { endInsertRows(); });
    connect(dataSet, &DataSet::aboutToRemoveRow, this, [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(dataSet, &DataSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        // Without columns the right-hand index would be column -1, so there is no range to
        // announce.
        if (!m_map.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_map.size()) - 1));
    });
    connect(dataSet, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataSet, &DataSet::dataReset, this, [this] {
        // The map must change inside the reset: views ask for the columns again once
        // endResetModel() has run, and the fields may be different ones by then.
        remap();
        endResetModel();
    });
    connect(dataSet, &DataSet::currentChanged, this, &DataSetModel::followCurrent);
}

// Fills map and headers side by side, so both have one entry per column. A chosen name the dataset
// does not know keeps its column with a negative field index, which data() shows as empty and
// sort() ignores. Once views are attached, call it only within a model reset.
void DataSetModel::remap()
{
    m_map.clear();
    m_headers.clear();
    if (!m_ds)
        return;
    if (m_names.isEmpty()) {
        for (int i = 0; i < m_ds->fieldCount(); ++i) {
            m_map << i;
            m_headers << m_ds->fields()[i].name;
        }
        return;
    }
    for (int c = 0; c < m_names.size(); ++c) {
        m_map << m_ds->fieldIndex(m_names[c]);
        // A missing or empty title falls back to the name: names A, B with titles "", "Total" give
        // the headers A, Total.
        m_headers << (c < m_titles.size() && !m_titles[c].isEmpty() ? m_titles[c] : m_names[c]);
    }
}

void DataSetModel::setColumns(const QStringList &fieldNames, const QStringList &titles)
{
    beginResetModel();
    m_names = fieldNames;
    m_titles = titles;
    remap();
    endResetModel();
}

QStringList DataSetModel::columns() const
{
    QStringList out;
    for (int c = 0; c < m_map.size(); ++c)
        out << (m_names.isEmpty() ? m_ds->fields()[m_map[c]].name : m_names[c]);
    return out;
}

int DataSetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_map.size() ? m_map[column] : -1;
}

int DataSetModel::columnOfField(const QString &name) const
{
    if (!m_ds)
        return -1;
    const int f = m_ds->fieldIndex(name);
    // An unknown name has to stop here, because searching the map for -1 would find a column whose
    // own field is missing. If a field is shown twice, the first column is returned.
    return f < 0 ? -1 : int(m_map.indexOf(f));
}

void DataSetModel::setTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_headers.size())
        return;
    // With chosen columns the title is also stored for the next remap(), padded with empty strings
    // up to its column. When every field is shown it lives in the headers only, and the next
    // remap() puts the field name back.
    if (!m_names.isEmpty()) {
        while (m_titles.size() <= column)
            m_titles << QString();
        m_titles[column] = title;
    }
    m_headers[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetModel::setBooleanAsText(bool on)
{
    // The switch changes text, check state and flags of whole columns, so the views are made to
    // read everything again.
    beginResetModel();
    m_boolText = on;
    endResetModel();
}

void DataSetModel::setDisplayFunction(DisplayFunction fn)
{
    beginResetModel();
    m_display = std::move(fn);
    endResetModel();
}

Qt::Alignment DataSetModel::alignmentFor(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return Qt::AlignRight;
    case FieldType::Boolean:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

QString DataSetModel::displayText(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid())
        return QString();
    switch (field.type) {
    case FieldType::Currency:
        return QString::number(value.toDouble(), 'f', 2);
    case FieldType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not
        // 0.30000000000000004.
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case FieldType::Blob:
        return QString();
    default:
        return value.toString();
    }
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // The pointer turns null when the dataset is destroyed, and the model then counts no rows. A
    // valid parent is a cell, and cells have no children.
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_map.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= m_ds->recordCount())
        return QVariant();
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return QVariant();
    const FieldDef &field = m_ds->fields()[f];
    const QVariant v = m_ds->valueAt(index.row(), f);
    // Asked before the defaults and for every role, the edit role included, so a function that
    // ignores the role also replaces the value editors receive.
    if (m_display) {
        const QVariant custom = m_display(field, v, role);
        if (custom.isValid())
            return custom;
    }
    const bool checkBox = field.type == FieldType::Boolean && !m_boolText;
    switch (role) {
    case Qt::DisplayRole:
        if (field.type == FieldType::Float && m_decimals && v.isValid()) {
            const int decimals = m_decimals(field);
            if (decimals >= 0)
                return QString::number(v.toDouble(), 'f', decimals);
        }
        return checkBox ? QVariant() : QVariant(displayText(field, v));
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        // NULL converts to false and so shows as an unchecked box.
        if (checkBox)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(alignmentFor(field.type) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1; // record numbers
    return section >= 0 && section < m_headers.size() ? QVariant(m_headers[section]) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int f = fieldOfColumn(index.column());
    if (m_editable && f >= 0) {
        const FieldType t = m_ds->fields()[f].type;
        // A check box is toggled, not opened in an editor, so a column gets one flag or the other.
        if (t == FieldType::Boolean && !m_boolText)
            fl |= Qt::ItemIsUserCheckable;
        else if (t != FieldType::Blob && t != FieldType::AutoInc)
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || !m_ds || !index.isValid() || index.row() >= m_ds->recordCount())
        return false;
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return false;
    QVariant v = value;
    // The check state arrives as a number; only Qt::Checked counts as true, a partial check as
    // false.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    if (!m_ds->moveTo(index.row()))
        return false;
    // Read after the move and before edit(): an edit that was already open stays open with the new
    // value in it, while one opened here is also posted or cancelled here.
    const bool wasEditing = m_ds->state() == DataSet::State::Edit || m_ds->state() == DataSet::State::Insert;
    m_ds->edit();
    try {
        m_ds->setValue(f, v);
    } catch (const DataSetError &) {
        if (!wasEditing)
            m_ds->cancel();
        return false;
    }
    if (!wasEditing)
        m_ds->post();
    return true;
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    const int f = fieldOfColumn(column);
    if (!m_ds || !m_ds->active() || f < 0)
        return;
    const FieldDef &field = m_ds->fields()[f];
    if (field.type == FieldType::Memo || field.type == FieldType::Blob)
        return;
    const QString px = QStringLiteral("px");
    // Swapping the index takes several calls, so the controls are held until it is complete. Both
    // ways out must enable them again.
    m_ds->disableControls();
    try {
        const QString selected = m_ds->indexName();
        if (!selected.isEmpty()) {
            // The index is deselected before it is deleted, so the dataset does not go on using
            // one that is gone.
            m_ds->setIndexName(QString());
            m_ds->deleteIndex(selected);
        }
        // Clears a "px" that exists without being selected, so that the name is free for
        // addIndex().
        m_ds->deleteIndex(px);
        m_ds->addIndex(px, field.name, order == Qt::DescendingOrder ? field.name : QString());
        m_ds->setIndexName(px);
    } catch (...) {
        m_ds->enableControls();
        throw;
    }
    m_ds->enableControls();
}

void DataSetModel::bindSelection(QItemSelectionModel *selection, QItemSelectionModel::SelectionFlags flags)
{
    // Cuts only the old selection model's connections to this object; those to its view stay.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    m_selectionFlags = flags;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current, const QModelIndex &) {
        if (m_syncing || !m_ds || !current.isValid() || current.row() == m_ds->currentRow())
            return;
        // While this is set, followCurrent() ignores the dataset's currentChanged signal, which
        // would otherwise move the selection in the middle of its own change.
        m_syncing = true;
        m_ds->moveTo(current.row());
        m_syncing = false;
        // Posting a pending edit may have re-sorted the rows under the view.
        if (m_ds->currentRow() != current.row())
            followCurrent(m_ds->currentRow());
    });
    // The dataset's row wins at binding time: the view moves to it, not the reverse.
    followCurrent(m_ds ? m_ds->currentRow() : -1);
}

void DataSetModel::followCurrent(int row)
{
    if (!m_selection || m_syncing)
        return;
    m_syncing = true;
    if (row < 0 || row >= rowCount()) {
        m_selection->clearCurrentIndex();
    } else {
        const QModelIndex cur = m_selection->currentIndex();
        const int column = cur.isValid() ? cur.column() : 0;
        // Keeps the user's column when the row changes, limited to the last one: column 6 in a
        // model of 4 columns becomes 3. A row that is already current is left alone, so its
        // selection is not rebuilt.
        if (!cur.isValid() || cur.row() != row)
            m_selection->setCurrentIndex(index(row, std::min(column, std::max(0, columnCount() - 1))), m_selectionFlags);
    }
    m_syncing = false;
}
