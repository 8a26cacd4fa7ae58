/*
 * Replaces a real input backend in tests. addPad builds a FakePad that is shared between the test
 * and any FakeController opened on it. The test scripts the pad's state, ranges, attachment and
 * whether opening succeeds, and the controller sees these changes through the shared pointer.
 * Listing returns only attached pads.
 */
#include "platform/input/fake/fake_input_driver.h"

#include <algorithm>
#include <string>

namespace dinput8 {

namespace {

// Reads its pad's scripted state; the state it reports changes only on
// update, as a polled device's does.
class FakeController final : public Controller {
public:
    explicit FakeController(std::shared_ptr<FakePad> pad) : pad_(std::move(pad)) {}

    bool update() override
    {
        // Counted even when the pad is detached, so a test can check that polling happened.
        ++pad_->updates;
        if (!pad_->attached)
            return false;
        // The scripted state is copied only here, so state() keeps returning the snapshot from the
        // last update.
        state_ = pad_->state;
        return true;
    }

    bool attached() override { return pad_->attached; }

    void state(DIJOYSTATE& out) override { out = state_; }

    bool axisRange(uint32_t offset, int32_t& min, int32_t& max) override
    {
        // Offsets step 4 bytes through the axis list: 0 is X, and 24 and 28 are the sliders.
        if (offset % 4 != 0 || offset / 4 >= pad_->ranges.size() || !pad_->ranges[offset / 4].present)
            return false;
        min = pad_->ranges[offset / 4].min;
        max = pad_->ranges[offset / 4].max;
        return true;
    }

    uint32_t hatCount() override { return std::min(pad_->hats, 4u); }
    uint32_t buttonCount() override { return std::min(pad_->buttons, 32u); }

private:
    std::shared_ptr<FakePad> pad_;
    DIJOYSTATE state_{};
};

} // namespace

FakePad& FakeInputDriver::addPad()
{
    auto pad = std::make_shared<FakePad>();
    const auto n = static_cast<uint32_t>(pads.size());
    // Data1 is n + 1, so every pad's instance GUID differs and none has a Data1 of 0.
    pad->info.instance = GUID{n + 1, 0, 0, {'f', 'a', 'k', 'e', 'p', 'a', 'd', 0}};
    pad->info.product = GUID{0x1234, 0, 0, {'f', 'a', 'k', 'e', 'p', 'a', 'd', 0}};
    pad->info.deviceType = DI8DEVTYPE_GAMEPAD;
    const std::string name = "pad" + std::to_string(n);
    pad->info.name.assign(name.begin(), name.end());
    // Only the first six ranges are set; the slider entries stay zeroed and so are absent.
    std::fill(pad->ranges.begin(), pad->ranges.begin() + 6, FakePad::Range{true, 0, 65535});
    std::fill(std::begin(pad->state.rgdwPOV), std::end(pad->state.rgdwPOV), DIJOYSTATE_POV_CENTRED);
    pads.push_back(pad);
    return *pad;
}

std::vector<ControllerInfo> FakeInputDriver::controllers()
{
    std::vector<ControllerInfo> attached;
    for (const auto& pad : pads) {
        if (pad->attached)
            attached.push_back(pad->info);
    }
    return attached;
}

std::unique_ptr<Controller> FakeInputDriver::openController(const GUID& instance)
{
    for (const auto& pad : pads) {
        // A pad that is detached or scripted not to open gives nullptr, as a failed open would.
        if (pad->info.instance == instance && pad->attached && pad->opens)
            return std::make_unique<FakeController>(pad);
    }
    return nullptr;
}

void FakeInputDriver::keyboardState(uint8_t out[256])
{
    std::copy(keys.begin(), keys.end(), out);
}

} // namespace dinput8
