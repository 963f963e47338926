/*
 * Makes the goods screens known to the shell by pairing form names with factories, so that a
 * screen is built when its factory runs and not at registration; the goods frame gets its rights
 * and its factory under one slot.
 */
#include "backoffice/goods/p_Spgl.h"

#include "backoffice/goods/p_Spgl_Spjh.h"
#include "backoffice/goods/p_Spgl_Stock.h"
#include "backoffice/goods/p_Spgl_Spxx.h"


TF_Spgl::TF_Spgl(QWidget *parent) : TableFrame(shell::FrameSlot::Spgl, parent) {}

void registerGoodsScreens()
{
    shell::registerScreen(QStringLiteral("F_Spgl_Spxx"), [] { return new TF_Spgl_Spxx; });
    // Two names share this class, and the mode alone tells purchase from return.
    shell::registerScreen(QStringLiteral("F_Spgl_Spjh"), [] { return new TF_Spgl_Spjh(TF_Spgl_Spjh::Mode::Purchase); });
    shell::registerScreen(QStringLiteral("F_Spgl_Spth"), [] { return new TF_Spgl_Spjh(TF_Spgl_Spjh::Mode::Return); });
    shell::registerScreen(QStringLiteral("F_Spgl_Stock"), [] { return new TF_Spgl_Stock; });
    shell::registerScreen(QStringLiteral("F_Spgl_Jhcx"), [] { return new TF_Spgl_Cx(TF_Spgl_Cx::Mode::Purchases); });
    shell::registerScreen(QStringLiteral("F_Spgl_Xfcx"), [] { return new TF_Spgl_Cx(TF_Spgl_Cx::Mode::Sales); });
    shell::registerFrameRights(shell::FrameSlot::Spgl);
    shell::registerFrame(shell::FrameSlot::Spgl, [](QWidget *p) { return new TF_Spgl(p); });
}
