/*
 * Turns flat category rows into tree nodes that each carry a shared record, and turns a chosen
 * node back into an SQL key list. Filling copies the dataset, reads its rows into plain structs
 * and recurses level by level through AddTreeNode, which also updates the shared Node and P_Node.
 * Filtering runs the other way: GoodsClassSelectID gathers keys through GetString, and
 * GoodsClassCondition wraps them for a query.
 */
#include "core/shared/SystemCell.h"

#include "core/logic/sql/SqlQuote.h"
#include "core/state/AppState.h"
#include "platform/base/data/DataSet.h"

#include <QSet>
#include <QTreeWidget>

namespace SystemCell {
// Both names are references bound once to fields of the application state, so assigning to them
// writes that state.
QTreeWidgetItem *&Node = appState().run().treeNode;
TTree_NodeDate *&P_Node = appState().run().treeRecord;
} // namespace SystemCell

PTree_NodeDate NodeDataPtr(const QTreeWidgetItem *node)
{
    if (!node)
        return nullptr;
    return node->data(0, TreeNodeDataRole).value<PTree_NodeDate>();
}

TTree_NodeDate *NodeData(const QTreeWidgetItem *node)
{
    return NodeDataPtr(node).get();
}

QString NodeNum(const QTreeWidgetItem *node)
{
    const TTree_NodeDate *d = NodeData(node);
    return d ? d->Num : QString();
}

QTreeWidgetItem *AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, const PTree_NodeDate &record)
{
    auto *item = new QTreeWidgetItem(QStringList{record ? record->Caption : QString()});
    item->setData(0, TreeNodeDataRole, QVariant::fromValue(record));
    // A given parent wins over tree; with neither, the item stays unattached and the caller owns
    // it.
    if (parent)
        parent->addChild(item);
    else if (tree)
        tree->addTopLevelItem(item);
    SystemCell::Node = item;
    SystemCell::P_Node = record.get();
    return item;
}

namespace {

struct ClassRow {
    int id;
    QString father;
    QString child;
    QString name;
};

// With rows 0→1, 1→2 and 2→1, a start at 0 makes nodes 1 and 2, then skips the last row because 1
// is still on the path.
void fillLevel(const QString &parentNum, QTreeWidgetItem *parentNode, const QVector<ClassRow> &rows,
               QTreeWidget *tree, QSet<QString> &path)
{
    path.insert(parentNum);
    for (const ClassRow &r : rows) {
        if (r.father != parentNum || path.contains(r.child))
            continue;
        auto record = std::make_shared<TTree_NodeDate>();
        record->Auto_ID = r.id;
        record->Num = r.child;
        record->Caption = r.name;
        QTreeWidgetItem *node = AddTreeNode(tree, parentNode, record);
        fillLevel(r.child, node, rows, tree, path);
    }
    // Removing the key keeps path to the current ancestors, so the same key may still appear in
    // another branch.
    path.remove(parentNum);
}

} // namespace

void Fill_Tree_View(const QString &parentNum, QTreeWidgetItem *parentNode, const DataSet &source, QTreeWidget *tree)
{
    // A copy of the rows, so the caller's dataset keeps its position and filter.
    const Packet p = source.toPacket();
    const int iId = p.fieldIndex(QStringLiteral("ID"));
    const int iFather = p.fieldIndex(QStringLiteral("Father_Num"));
    const int iChild = p.fieldIndex(QStringLiteral("Child_Num"));
    const int iName = p.fieldIndex(QStringLiteral("NoteName"));
    if (iFather < 0 || iChild < 0)
        return;
    QVector<ClassRow> rows;
    rows.reserve(p.rows.size());
    for (const PacketRow &row : p.rows) {
        rows.push_back({iId >= 0 ? row.value(iId).toInt() : 0, row.value(iFather).toString().trimmed(),
                        row.value(iChild).toString().trimmed(), iName >= 0 ? row.value(iName).toString().trimmed() : QString()});
    }

    // The earlier flag is restored, not plain true, so a caller that had already switched updates
    // off keeps them off.
    const bool repaint = tree ? tree->updatesEnabled() : false;
    if (tree)
        tree->setUpdatesEnabled(false);
    QSet<QString> path;
    if (parentNode) {
        // Keys above the start node count as ancestors too.
        for (const QTreeWidgetItem *n = parentNode; n; n = n->parent())
            path.insert(NodeNum(n));
    }
    fillLevel(parentNum.trimmed(), parentNode, rows, tree, path);
    if (tree)
        tree->setUpdatesEnabled(repaint);
}

QString GetString(const QTreeWidgetItem *node)
{
    QString s;
    if (!node)
        return s;
    // Children A (with its own child A1) and B give ,'A','A1','B'.
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        s += QLatin1Char(',') + QuotedStr(NodeNum(child)) + GetString(child);
    }
    return s;
}

QString GoodsClassSelectID(const QTreeWidgetItem *node)
{
    if (!node)
        return QString();
    const QString num = NodeNum(node);
    if (num == QLatin1String(GoodsRootNum))
        return QString();
    return GetString(node) + QLatin1Char(',') + QuotedStr(num);
}

QString GoodsClassCondition(const QString &column, const QString &selectID)
{
    if (selectID.isEmpty())
        return QString();
    // mid(1) drops the first character whatever it is, so selectID must start with its comma:
    // ,'51','5' becomes column in ('51','5').
    return column + QStringLiteral(" in (") + selectID.mid(1) + QLatin1Char(')');
}
