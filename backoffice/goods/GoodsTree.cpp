/*
 * Keeps a category tree and its database table in step when a category is added, deleted or
 * renamed. Adding puts the node into the tree first and inserts its row second, so a refused
 * insert has to undo the node. Deleting and renaming work on the rows alone: the tree items stay
 * as they are, for the caller to remove or relabel. The statements that write run through Exec_SQL
 * while a Saving object names the change.
 */
#include "backoffice/goods/GoodsTree.h"

#include "contract/packets/GoodsPacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"

#include <QTreeWidget>

bool Add_Tree_Child_Node(const QString &, const QString &table, const QString &parentNum, QTreeWidgetItem *parentNode,
                         QTreeWidget *tree, QTreeWidgetItem **newNode)
{
    const int identity = Get_Tree_MaxID(QStringLiteral("select ident_current(%1)").arg(QuotedStr(table)));
    if (identity < 1)
        return false;
    // An identity of 41 gives Auto_ID 42 and the number 00000042.
    const QString number = packets::categoryNumber(identity + 1);
    auto record = std::make_shared<TTree_NodeDate>();
    record->Auto_ID = identity + 1;
    record->Num = number;
    record->Caption = QStringLiteral("新类型");
    record->Folder_Type = true;
    QTreeWidgetItem *node = AddTreeNode(tree, parentNode, record);
    const Saving saving(QStringLiteral("商品类别添加"), QStringLiteral("category:") + number);
    if (!Exec_SQL(QStringLiteral("insert into %1 (Father_Num,Child_Num,NoteName,Folder,FileType) values (%2,%3,%4,0,0)")
                      .arg(table, QuotedStr(parentNum), QuotedStr(number), QuotedStr(record->Caption)), saving)) {
        // The shared node pointers are cleared with the delete, so that neither is left on the
        // freed item.
        delete node;
        SystemCell::Node = nullptr;
        SystemCell::P_Node = nullptr;
        return false;
    }
    // Another desk may have taken the identity meanwhile; the row is ours by its number.
    const int id = Get_Tree_MaxID(QStringLiteral("select ID from %1 where Child_Num=%2").arg(table, QuotedStr(number)));
    if (id > 0)
        record->Auto_ID = id;
    *newNode = node;
    return true;
}

void Del_Tree_Node(const QString &connection, const QString &table, QTreeWidgetItem *node)
{
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        // The rows below a child go before the child's own; the row of node itself is left to the
        // caller.
        Del_Tree_Node(connection, table, child);
        if (const TTree_NodeDate *d = NodeData(child))
            Del_Tree_Record(connection, table, d->Auto_ID);
    }
}

bool Del_Tree_Record(const QString &, const QString &table, int id)
{
    const Saving saving(QStringLiteral("商品类别删除"), QStringLiteral("categorydelete:%1").arg(id));
    return Exec_SQL(QStringLiteral("delete from %1 where ID=%2").arg(table).arg(id), saving);
}

bool Update_NodeName(QTreeWidgetItem *node, QTreeWidget *, const QString &name, const QString &table)
{
    const TTree_NodeDate *d = NodeData(node);
    if (!d)
        return false;
    const Saving saving(QStringLiteral("商品类别名称修改"), QStringLiteral("categoryname:%1").arg(d->Auto_ID));
    // Holds the bytes that constData() points into until Exec_SQL has returned.
    const QByteArray tableName = table.toLatin1();
    return Exec_SQL(QStringLiteral("update %1 set NoteName=%2 where ID=%3").arg(table, QuotedStr(name)).arg(d->Auto_ID), saving,
                    {{tableName.constData(), "NoteName", name}});
}
