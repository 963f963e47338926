/*
 * Lets the operator take, load, view and clear the picture of a label. The label itself carries
 * the photo, so nothing is kept here between actions. Each change asks the allowed callback first,
 * while viewing only needs a picture; addPhotoMenu puts the list from photoActions into the
 * context menu.
 */
#include "core/shared/PhotoActions.h"

#include "core/devices/TF_Picture.h"
#include "core/lists/ListKit.h"
#include "core/lists/p_Image.h"
#include "core/shared/U_Public.h"
#include "platform/base/ui/MessageSink.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPixmap>

namespace photo {

namespace {
bool mayChange(const Allowed &allowed)
{
    return !allowed || allowed();
}
} // namespace

void takePhoto(QLabel *label, const Allowed &allowed)
{
    if (!mayChange(allowed))
        return;
    TF_Picture dlg(label->window());
    // A cancelled dialog, or an accepted one without a picture, leaves the present photo as it
    // was.
    if (lists::execDialog(&dlg) == QDialog::Accepted && !dlg.outcome().jpeg.isEmpty())
        setPhoto(label, dlg.outcome().jpeg);
}

void photoFromFile(QLabel *label, const Allowed &allowed)
{
    if (!mayChange(allowed))
        return;
    const QString name = QFileDialog::getOpenFileName(label->window(), QStringLiteral("从文件获取"), QString(),
                                                      QStringLiteral("JPEG (*.jpg *.jpeg)"));
    if (name.isEmpty())
        return;
    QFile f(name);
    // A file that cannot be opened is not passed to setPhoto; both failures end in the same
    // message.
    if (!f.open(QIODevice::ReadOnly) || !setPhoto(label, f.readAll()))
        msg::info(QStringLiteral("读取照片文件失败！"));
}

void viewPhoto(QLabel *label)
{
    if (!hasPhoto(label))
        return;
    QPixmap pm;
    pm.loadFromData(photoBytes(label));
    TF_Image dlg(pm, label->window());
    lists::execDialog(&dlg);
}

void clearPhoto(QLabel *label, const Allowed &allowed)
{
    if (mayChange(allowed))
        clearPhoto(label);
}

QVector<Action> photoActions(QLabel *label, const Allowed &allowed)
{
    return {{QStringLiteral("采集照片"), [label, allowed] { takePhoto(label, allowed); }},
            {QStringLiteral("从文件获取"), [label, allowed] { photoFromFile(label, allowed); }},
            {QStringLiteral("查看照片"), [label] { viewPhoto(label); }},
            {QStringLiteral("清除照片"), [label, allowed] { clearPhoto(label, allowed); }}};
}

void addPhotoMenu(TImageLabel *label, const Allowed &allowed)
{
    label->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const Action &a : photoActions(label, allowed)) {
        auto *item = new QAction(a.text, label);
        // The label owns the action and is the connection's context, so both end with it.
        // Permission is asked at each trigger, not when the menu is built.
        QObject::connect(item, &QAction::triggered, label, a.run);
        label->addAction(item);
    }
    QObject::connect(label, &TImageLabel::doubleClicked, label, [label, allowed] { takePhoto(label, allowed); });
}

} // namespace photo
