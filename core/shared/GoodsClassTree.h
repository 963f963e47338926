#pragma once
// The goods categories (table Goods_Class) as the running program holds
// them: read once by the start sequence, copied into the tree of each goods
// screen when it opens, and taken back from the goods page, where the
// operator edits them, so that the pages opened later show the edits.
// Whoever shows the categories for the whole run (the main window's tree)
// follows changed().

#include <QList>
#include <QObject>

class QTreeWidget;
class QTreeWidgetItem;

class GoodsClassTree : public QObject
{
    Q_OBJECT
public:
    GoodsClassTree() = default;
    ~GoodsClassTree() override;
    GoodsClassTree(const GoodsClassTree &) = delete;
    GoodsClassTree &operator=(const GoodsClassTree &) = delete;

    // Reads the categories from the server and holds them. False when the
    // read failed: what was held stays.
    bool load();
    // Whether categories are held (read by load, since changed by a screen).
    bool held() const { return m_held; }
    // Replaces the nodes of tree with a copy of the held categories (none
    // held: the tree is left empty). The copies share the nodes' records.
    void fill(QTreeWidget *tree) const;
    // For a screen that opens with the categories: the held ones, or, when
    // the program holds none, those read from the server into its tree.
    void fillOrRead(QTreeWidget *tree) const;
    // The categories as tree shows them now, when the program holds them.
    void takeFrom(const QTreeWidget *tree);

signals:
    void changed();

private:
    void hold(const QTreeWidget *from);

    QList<QTreeWidgetItem *> m_roots;
    bool m_held = false;
};

// The categories of the running program.
GoodsClassTree &goodsClassTree();
