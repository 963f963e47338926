#pragma once
// The two finger panels of an enrolment dialog (the member and the staff
// dialog): each panel is a picture label and a prompt label; "指纹登记"
// clears its picture, restarts the engine's enrolment and makes it the
// panel the main window's fingerprint events fill; "清除指纹" empties the
// panel and its template. The dialog makes the four labels and may set the
// engine; both stay its own.

#include "core/shell/ShellRegistry.h"

#include <QByteArray>

class FingerprintEngine;
class QLabel;

namespace shell {

class TwoFingerEnrol : public FingerEnrolDialog {
public:
    void enrolFinger(int finger); // 指纹登记 of panel 1 or 2
    void clearFinger(int finger); // 清除指纹

    // FingerEnrolDialog
    int fingerUnderEnrolment() const override;
    void setTemplate(int finger, const QByteArray &tpl) override;
    QLabel *fingerLabel(int finger) override;
    QLabel *pictureInProgress() override { return Image_Zwing; }

protected:
    FingerprintEngine *ZKFPEngX1 = nullptr;
    QByteArray Save_ATemplate1, Save_ATemplate2; // empty = Null
    QLabel *Image_Zw1 = nullptr, *Image_Zw2 = nullptr;
    QLabel *Label_Zw1 = nullptr, *Label_Zw2 = nullptr;
    // The picture the main window's fingerprint events write.
    QLabel *Image_Zwing = nullptr;
};

} // namespace shell
