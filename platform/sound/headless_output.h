#pragma once

#include "platform/sound/sound_driver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dsound {

class HeadlessSoundDriver;

// An output without a sound card: nothing is mixed until the owner pumps it.
class HeadlessOutput : public AudioOutput {
public:
    HeadlessOutput(std::shared_ptr<Mixer> mixer, HeadlessSoundDriver* driver);
    ~HeadlessOutput() override;
    HeadlessOutput(const HeadlessOutput&) = delete;
    HeadlessOutput& operator=(const HeadlessOutput&) = delete;

    // Mixes `frames` frames and gives them interleaved (left, right).
    std::vector<int16_t> Pump(uint32_t frames);
    // Every buffer made so far refuses Lock until restored; with
    // `restorable` false it refuses Restore too.
    void LoseBuffers(bool restorable);

private:
    std::shared_ptr<Mixer> mixer_;
    HeadlessSoundDriver* driver_;
};

// The driver of headless runs and tests: its device is pumped by hand, and
// chosen calls of the device can be made to fail.
class HeadlessSoundDriver : public SoundDriver {
public:
    std::string Description() override { return "Headless mixer"; }
    std::string Module() override { return "headless"; }
    std::unique_ptr<AudioOutput> Open(const std::shared_ptr<Mixer>& mixer) override;
    uint32_t Faults() override { return faults_; }

    void SetFaults(uint32_t faults) { faults_ = faults; }
    // Makes Open find no device.
    void SetUnavailable(bool unavailable) { unavailable_ = unavailable; }
    // The output of the device that is open now, or null.
    HeadlessOutput* Output() const { return output_; }

private:
    friend class HeadlessOutput;

    uint32_t faults_ = 0;
    bool unavailable_ = false;
    HeadlessOutput* output_ = nullptr;
};

} // namespace dsound
