#pragma once
// The navigation frames' buttons, one table per frame. A row names what its
// button shows, what it opens and the permission item it checks; the frame's
// button grid, the permission check of a click, the right registered for the
// page it opens and the main menu's items all read the same row, so that a
// button's place never stands in for its item.

#include "core/shell/ShellRegistry.h"

#include <QVector>
#include <QWidget>

class QGridLayout;
class QToolButton;

namespace shell {

struct FrameButton {
    const char *caption; // the button's text
    const char *menu;    // the main menu's item, where it differs from the caption
    const char *icon;    // resource path of the button's icon, or nullptr
    const char *form;    // the tab page it opens by name, or
    const char *dialog;  // the modal dialog it runs by name
    int item;            // its item of the frame's permission module

    QString menuCaption() const;
    // What it opens by name: its page, else its dialog.
    QString opens() const;
};

struct FrameTable {
    const char *menuTitle; // the main menu's title of the frame's items
    int module;            // the permission module (qx::Module) of every item
    int columns;           // buttons per row of the grid
    QVector<FrameButton> buttons;
};

// The table of a navigation frame; nullptr for a slot without one (the
// front desk).
const FrameTable *frameTable(FrameSlot slot);
// The slots with a table, in the main menu's order.
const QVector<FrameSlot> &tableSlots();

// Registers, for every row of the slot's table that opens a page, its item
// as a right of that page (the shift change keeps or closes it by it).
void registerFrameRights(FrameSlot slot);

// A navigation frame built from its table: button n (1-based) is
// AdvShapeButton<n>, disabled when what it opens is not in this build; a
// click checks the row's item and opens the row's page or dialog.
class TableFrame : public QWidget, public ShellFrame
{
    Q_OBJECT
public:
    TableFrame(FrameSlot slot, QWidget *parent);
    void clickFrameButton(int n) override;
    bool frameButtonBuilt(int n) const override { return buttonEnabled(n); }
    QWidget *buttonPanel() override { return m_panel; }
    // Whether button n can open anything in this build.
    bool buttonEnabled(int n) const;

protected:
    QWidget *panel() const { return m_panel; }

private:
    const FrameTable &m_table;
    QWidget *m_panel;
};

} // namespace shell
