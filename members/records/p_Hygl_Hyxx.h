#pragma once
// The member list "会员信息" (tab page F_Hygl_Hyxx): members found by card
// type, text and status, and every member action that is not a payment.
// Opening runs no query; actions that change a member either query again
// or patch the current row (manual opening, card change, password).

#include "core/lists/ListKit.h"
#include "members/logic/RecordsLogic.h"
#include "platform/base/data/DataSet.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TF_Hygl_Hyxx : public TListPage
{
    Q_OBJECT
public:
    struct State {
        records::ListFilter filter; // the tree's card type and the search bar, as the last query read them
    };
    explicit TF_Hygl_Hyxx(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Hyxx; // the page's list

    // Handlers, named as the operator knows them.
    void BitBtn1Click();                         // 查询
    void treeClick(const QString &nodeId);       // "0" = all types
    void CheckBox1Click();                       // 显示所有会员
    void CheckBox2Click();                       // 只显禁用或到期会员
    void addClick();                             // 添加会员
    void editClick();                            // 修改会员
    void deleteClick();                          // 删除会员
    void enableClick();                          // 禁用该会员
    void openCardClick();                        // 手工开卡
    void cardChangeClick();                      // 会员换卡
    void passwordClick();                        // 修改密码
    void pointsClick(bool add);                  // 积分增加 / 积分减少
    void fingerClick(int finger);                // 第一/第二指纹采集
    void clearFingersClick();                    // 清空指纹
    void downloadClick();                        // 下载指纹或照片
    void faceClick(bool all);                    // 更新人脸设备数据
    void registrationClick();                    // 打印入所登记表
    void importClick();                          // 导入会员
    void batchClick();                           // 批量制卡
    void advancedSearchClick();                  // 高级查询 (the button)
    void renewClick();                           // 会籍续费
    bool disabledMarked() const;                 // the menu's check mark for the current row

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool hasRow() const { return !CDS_Hyxx.isEmpty(); }
    QString card() const { return CDS_Hyxx.asString(QStringLiteral("M_Hykh")); }
    void requeryAt(const QString &card);
    void buildMenu();
    void read();
    void render();

    State m_state;
    QTreeWidget *RzTreeView1;
    QLineEdit *AdvEdit1;
    QPushButton *BitBtn1;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QPushButton *Button1;
    DataGrid *DBGridEh1;
    QMenu *m_menu = nullptr;
    QAction *m_disable = nullptr;
    QAction *m_faceMenu = nullptr;
};

