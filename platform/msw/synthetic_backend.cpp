// Window system: the back end of tests (a virtual clock, a fixed screen, the idle hook that plays the user).

#include "platform/msw/synthetic_backend.h"

namespace msw {

SyntheticBackend::SyntheticBackend(int32_t fontUnit, int32_t screenWidth, int32_t screenHeight)
    : fontUnit_(fontUnit), screenWidth_(screenWidth), screenHeight_(screenHeight), usableWidth_(screenWidth),
      usableHeight_(screenHeight)
{
}

void SyntheticBackend::usableArea(int32_t& width, int32_t& height)
{
    width = usableWidth_;
    height = usableHeight_;
}

void SyntheticBackend::setIdleHook(IdleHook hook)
{
    idle_ = std::move(hook);
    stalled_ = false;
}

void SyntheticBackend::setStallHandler(std::function<void()> handler)
{
    stall_ = std::move(handler);
}

void SyntheticBackend::screenSize(int32_t& width, int32_t& height)
{
    width = screenWidth_;
    height = screenHeight_;
}

bool SyntheticBackend::wait(uint32_t)
{
    if (stalled_)
        return false;
    if (idle_ && idle_())
        return true;
    stalled_ = true;
    if (stall_)
        stall_();
    return false;
}

} // namespace msw
