#pragma once
// "下载员工指纹和照片": fills the staff template folder "FingerPrint_Yg" and
// the staff photo folder "Personnel" from the server, for all staff of the
// operator's branch or one. Registered as the dialog "TF_Ygxx_Xzzw" (the
// sign-in page runs it when no template matches). A name that cannot be a
// file name is skipped and named at the end.

#include "core/devices/TemplateDownloadDialog.h"

class TF_Ygxx_Xzzw : public TemplateDownloadDialog {
    Q_OBJECT
public:
    struct Input {
        FingerprintEngine *engine = nullptr; // decodes and saves templates; null: photos only
    };
    // What this dialog puts on the window of its own, in its member
    // sibling's shape: the name it opens on, which the base shows in its
    // box and choice (none today: the sign-in page asks for everyone).
    struct State {
        QString name;
    };
    struct Result {
        int staff = 0;       // staff members written
        QStringList refused; // names that cannot be file names
    };
    explicit TF_Ygxx_Xzzw(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return {written(), refused()}; }

private:
    void render(); // m_state -> the base's preset

    State m_state;
};
