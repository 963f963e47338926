#pragma once
// Category trees: the record every tree node carries, filling a tree from
// the rows of a category table, and the key lists built from a node and its
// descendants (a category together with all its subcategories).
//
// A node's record travels with the node's data (column 0, role
// TreeNodeDataRole) as a shared pointer, so copies of a tree made with
// QTreeWidgetItem::clone() share the records of the original, and a record
// lives as long as some node still carries it.

#include <QMetaType>
#include <QVariant>
#include <QString>
#include <memory>

class DataSet;
class QTreeWidget;
class QTreeWidgetItem;

struct TTree_NodeDate {
    int Auto_ID = 0;          // row identity (Goods_Class.ID; card-type trees: row number, 0 at the root)
    QString Num;              // the node's key: Child_Num, or Hylx_ID ("0" at the card-type root)
    QString Caption;          // the name shown
    bool Folder_Type = false; // true for a category added by the operator
    int File_Type = 0;
    bool Pass_Type = false;
    QString PassText;
    double jf = 0;
    QString splx;
};
using PTree_NodeDate = std::shared_ptr<TTree_NodeDate>;
Q_DECLARE_METATYPE(PTree_NodeDate)

inline constexpr int TreeNodeDataRole = Qt::UserRole + 1;

// The record of a node; nullptr for no node or a node without one.
TTree_NodeDate *NodeData(const QTreeWidgetItem *node);
PTree_NodeDate NodeDataPtr(const QTreeWidgetItem *node);
// The node's key, empty for no node.
QString NodeNum(const QTreeWidgetItem *node);

// Adds a node showing record->Caption under parent (nullptr: top level of
// tree) and hangs the record on it. Records the node in Node and P_Node.
QTreeWidgetItem *AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, const PTree_NodeDate &record);

namespace SystemCell {
// The last node made by AddTreeNode / Fill_Tree_View and its record. The
// card-type tree fillers hang their children under Node.
extern QTreeWidgetItem *&Node;
extern TTree_NodeDate *&P_Node;
} // namespace SystemCell

// Adds under parentNode (nullptr: top level) one node per row of source
// (columns ID, Father_Num, Child_Num, NoteName) whose Father_Num equals
// parentNum, in the rows' stored order, and below each node its own
// children, recursively. Keys and names are trimmed. A row that would be
// its own ancestor (a cycle in the table) is skipped, so bad data cannot
// recurse without end. The tree does not repaint while it is filled.
void Fill_Tree_View(const QString &parentNum, QTreeWidgetItem *parentNode, const DataSet &source, QTreeWidget *tree);

// The keys of all descendants of node, depth first in tree order, each as
// "," + the quoted key ('' for a quote inside). No node or no children:
// empty. Put the node's own key in front to list a category and all its
// subcategories.
QString GetString(const QTreeWidgetItem *node);

// The root of the goods tree; selecting it means all categories.
inline constexpr char GoodsRootNum[] = "00000001";

// The goods page's category filter for a selected node: its descendants
// (GetString) followed by the node itself, each with a comma in front.
// Empty for no node and for the root "00000001" (no filter).
QString GoodsClassSelectID(const QTreeWidgetItem *node);

// The condition "column in (...)" for a filter made by GoodsClassSelectID,
// its leading comma dropped; empty when selectID is empty.
QString GoodsClassCondition(const QString &column, const QString &selectID);
