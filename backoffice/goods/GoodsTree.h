#pragma once
// The category-editing routines of the goods tree (the other routines of
// category trees are in core/shared/SystemCell.h). The connection text the
// routines take first is not used; callers pass an empty text.

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Adds the category "新类型" under parentNode (nullptr: top level). Its
// number is the table's current identity + 1 as eight digits; an identity
// that cannot be read (below 1) makes nothing. The row's insert is the
// arbiter when two desks computed the same number: a refused insert takes
// the new node away again. Auto_ID is read back by the number. True with
// *newNode set on success.
bool Add_Tree_Child_Node(const QString &connection, const QString &table, const QString &parentNum,
                         QTreeWidgetItem *parentNode, QTreeWidget *tree, QTreeWidgetItem **newNode);
// Deletes the rows of all descendants of node, depth first.
void Del_Tree_Node(const QString &connection, const QString &table, QTreeWidgetItem *node);
// Deletes the row whose ID is id.
bool Del_Tree_Record(const QString &connection, const QString &table, int id);
// Stores a new name for the node's row; false when the statement failed.
bool Update_NodeName(QTreeWidgetItem *node, QTreeWidget *tree, const QString &name, const QString &table);
