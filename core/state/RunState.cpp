/*
 * Restores the run's defaults but leaves devices and tree pointers alone.
 */
#include "core/state/RunState.h"

void RunState::reset()
{
    checkin = CheckinProfile{};
    login = LoginProfile{};
    wrapperRefusalPrefix = QString();
    // Destroys the kept objects, so references from kept() end here.
    m_kept.clear();
}
