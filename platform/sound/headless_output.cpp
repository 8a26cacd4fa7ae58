// Sound device: the output without a sound card, pumped by hand, and the driver that makes it.

#include "platform/sound/headless_output.h"

#include "platform/sound/mixer.h"

namespace dsound {

HeadlessOutput::HeadlessOutput(std::shared_ptr<Mixer> mixer, HeadlessSoundDriver* driver)
    : mixer_(std::move(mixer)), driver_(driver)
{
    driver_->output_ = this;
}

HeadlessOutput::~HeadlessOutput()
{
    if (driver_->output_ == this)
        driver_->output_ = nullptr;
}

std::vector<int16_t> HeadlessOutput::Pump(uint32_t frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * kMixChannels);
    mixer_->Mix(out.data(), frames);
    return out;
}

void HeadlessOutput::LoseBuffers(bool restorable)
{
    mixer_->LoseBuffers(restorable);
}

std::unique_ptr<AudioOutput> HeadlessSoundDriver::Open(const std::shared_ptr<Mixer>& mixer)
{
    if (unavailable_)
        return nullptr;
    return std::make_unique<HeadlessOutput>(mixer, this);
}

} // namespace dsound
