/*
 * Runs the two finger panels: enrolFinger restarts the engine and points Image_Zwing at the chosen
 * picture, and fingerUnderEnrolment derives the finger number from that pointer.
 */
#include "core/shell/TwoFingerEnrol.h"

#include "platform/base/devices/fingerprint/FingerprintEngine.h"

#include <QLabel>

namespace shell {

void TwoFingerEnrol::enrolFinger(int finger)
{
    QLabel *prompt = finger == 1 ? Label_Zw1 : Label_Zw2;
    QLabel *img = finger == 1 ? Image_Zw1 : Image_Zw2;
    prompt->setText(QStringLiteral("开始采集指纹"));
    if (ZKFPEngX1) {
        ZKFPEngX1->CancelEnroll();
        ZKFPEngX1->setEnrollCount(1);
        ZKFPEngX1->BeginEnroll();
    }
    img->clear();
    Image_Zwing = img;
}

void TwoFingerEnrol::clearFinger(int finger)
{
    (finger == 1 ? Image_Zw1 : Image_Zw2)->clear();
    (finger == 1 ? Save_ATemplate1 : Save_ATemplate2).clear();
}

int TwoFingerEnrol::fingerUnderEnrolment() const
{
    // Before the first enrolment Image_Zwing is null, and the answer is 1 once the labels are
    // made.
    return Image_Zwing == Image_Zw2 ? 2 : 1;
}

void TwoFingerEnrol::setTemplate(int finger, const QByteArray &tpl)
{
    (finger == 2 ? Save_ATemplate2 : Save_ATemplate1) = tpl;
}

QLabel *TwoFingerEnrol::fingerLabel(int finger)
{
    return finger == 2 ? Label_Zw2 : Label_Zw1;
}

} // namespace shell
