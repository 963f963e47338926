#pragma once
// The widget helpers the attendance and staff screens share or take from
// the other back-office screens: the text-only toolbar buttons of the
// settings lists, Enter in a control running an action (the locker
// screens' routine), a named push button and a dialog's save row.

#include "core/lists/UiBuilder.h"
#include "core/lists/ScreenKit.h"
#include "members/pickers/PickerKit.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include <functional>

namespace attendancew {

using pickers::onEnter;
using ui::toolButton;

using ui::button;

// "保存" (Button1) and "退出(Esc)" (Button2) at the right of a row below
// the dialog's content: "保存" runs `onSave`, "退出(Esc)" rejects.
inline void addSaveRow(QDialog *dialog, QBoxLayout *content, QPushButton *&save, QPushButton *&exit,
                       const std::function<void()> &onSave)
{
    auto *row = new QHBoxLayout;
    save = button(dialog, "Button1", QStringLiteral("保存"));
    exit = button(dialog, "Button2", QStringLiteral("退出(Esc)"));
    row->addStretch();
    row->addWidget(save);
    row->addWidget(exit);
    content->addLayout(row);
    QObject::connect(save, &QPushButton::clicked, dialog, onSave);
    QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace attendancew
