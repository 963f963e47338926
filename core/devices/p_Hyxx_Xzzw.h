#pragma once
// "下载指纹或照片": fills the local template folder "FingerPrint" and the
// photo folder "Picture" from the server, for all members or one. The
// member list and the front desk run it by its name "TF_Hyxx_Xzzw", the
// door terminal makes it with its own engine; it uses only the call path,
// the shared file names and a fingerprint engine, so any client links it.

#include "core/devices/TemplateDownloadDialog.h"

class TF_Hyxx_Xzzw : public TemplateDownloadDialog
{
    Q_OBJECT
public:
    struct Input {
        FingerprintEngine *engine = nullptr; // decodes and saves templates; null: photos only
        QString card;                        // preset "下载指定会员" with this card
    };
    // What this dialog puts on the window of its own: the card it was
    // opened on, which the base shows in its box and choice.
    struct State {
        QString card;
    };
    struct Result {
        int members = 0;         // members written
        QStringList refused;     // card numbers that cannot be file names
    };
    explicit TF_Hyxx_Xzzw(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const { return {written(), refused()}; }

private:
    void render(); // m_state -> the base's preset

    State m_state;
};

// The dialog by name, with the main window's engine.
void registerDownloadDialog();
