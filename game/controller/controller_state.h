#pragma once

#include <array>
#include <cstdint>

// The per-frame state of one player's 16 inputs: three one-frame flags and
// an analog value each.
struct ControllerState {
    static constexpr int kInputCount = 16;

    std::array<uint8_t, kInputCount> event{};  // pressed in this frame
    std::array<uint8_t, kInputCount> status{}; // held
    std::array<uint8_t, kInputCount> intr{};   // a "double" action in this frame
    std::array<float, kInputCount> value{};    // 0..1

    // The flags as replays carry them: bit i event i, bit 16 + i status i,
    // bit 32 + i intr i.
    uint64_t flagMask() const;
    void setFlagMask(uint64_t mask);
};
