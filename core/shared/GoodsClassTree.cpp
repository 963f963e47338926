/*
 * Keeps its own clones of a tree's top-level nodes and clones them again for each screen, so that
 * no screen's widget owns or deletes what is held here.
 */
#include "core/shared/GoodsClassTree.h"

#include "core/shared/U_Public.h"

#include <QTreeWidget>

GoodsClassTree::~GoodsClassTree()
{
    qDeleteAll(m_roots);
}

bool GoodsClassTree::load()
{
    QTreeWidget read;
    if (!LoadTree_Splx(&read))
        return false;
    hold(&read);
    return true;
}

void GoodsClassTree::fill(QTreeWidget *tree) const
{
    tree->clear();
    for (const QTreeWidgetItem *root : m_roots)
        tree->addTopLevelItem(root->clone());
}

void GoodsClassTree::fillOrRead(QTreeWidget *tree) const
{
    if (m_held)
        fill(tree);
    else
        LoadTree_Splx(tree);
}

void GoodsClassTree::takeFrom(const QTreeWidget *tree)
{
    if (m_held)
        hold(tree);
}

void GoodsClassTree::hold(const QTreeWidget *from)
{
    QList<QTreeWidgetItem *> roots;
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        roots << from->topLevelItem(i)->clone();
    // The new clones are complete before the old ones go, and changed() is sent last, so listeners
    // already find the new nodes.
    qDeleteAll(m_roots);
    m_roots = roots;
    m_held = true;
    emit changed();
}

GoodsClassTree &goodsClassTree()
{
    static GoodsClassTree tree;
    return tree;
}
