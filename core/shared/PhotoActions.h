#pragma once
// The photo actions of a picture control, in the order every photo box
// offers them: "采集照片" (the camera dialog), "从文件获取" (a JPEG file),
// "查看照片" (the viewer, when there is a picture) and "清除照片". The
// member dialog, the staff dialog and the front desk's photo panel share
// them; each screen says whether a change is allowed now.
//
//   photo::addPhotoMenu(Image_zp, [this] { return photoAllowed(); });
//   connect(Button_Zp1, &QPushButton::clicked, this, [this] { photo::takePhoto(Image_zp, allowed); });

#include <QString>
#include <QVector>
#include <functional>

class QLabel;
class TImageLabel;

namespace photo {
// Asked before the picture changes; empty: always allowed.
using Allowed = std::function<bool()>;

void takePhoto(QLabel *label, const Allowed &allowed = {});
// An unreadable file or one that is not a picture: "读取照片文件失败！".
void photoFromFile(QLabel *label, const Allowed &allowed = {});
void viewPhoto(QLabel *label);
void clearPhoto(QLabel *label, const Allowed &allowed);

struct Action {
    QString text;
    std::function<void()> run;
};
// The four actions on this label, in their order.
QVector<Action> photoActions(QLabel *label, const Allowed &allowed = {});
// Puts the four actions in the label's context menu; a double click takes
// a photo.
void addPhotoMenu(TImageLabel *label, const Allowed &allowed = {});
} // namespace photo
