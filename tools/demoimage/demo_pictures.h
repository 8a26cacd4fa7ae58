#pragma once

#include <cstdint>
#include <span>

// The pictures of the built-in demo, drawn by code at build time so that no
// image file is kept in the source tree. Each is a function of the texel
// position; the colours the tests look for on screen are named here.
namespace demoimage {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

struct Picture {
    // The resource name without extension, '/'-separated ("start/bg").
    const char* name;
    uint32_t width;
    uint32_t height;
    Rgb (*texel)(uint32_t x, uint32_t y);
};

// The title's background: a band of one colour around all four edges, so
// that filtering at the screen's corners (with wrapping texture addresses)
// meets that colour alone.
inline constexpr uint32_t kBackgroundSide = 256;
inline constexpr uint32_t kBackgroundBand = 8;
inline constexpr Rgb kBackgroundBorder{20, 28, 64};

// The panel behind the menu: a light rim around a dark inside.
inline constexpr uint32_t kPanelSide = 64;
inline constexpr Rgb kPanelInside{14, 20, 44};

// The cursor: a diamond on black, drawn additively, so the black adds
// nothing.
inline constexpr uint32_t kCursorSide = 16;
inline constexpr Rgb kCursorCentre{255, 208, 40};

// The battle's head-up display: a white square the guides tint into gauges,
// the dark frame behind each gauge, and the marker over a player: a
// downward triangle, white on black, drawn additively.
inline constexpr uint32_t kGaugeSide = 8;
inline constexpr uint32_t kFrameSide = 16;
inline constexpr Rgb kFrameInside{16, 16, 24};
inline constexpr uint32_t kMarkerSide = 16;

// Every picture of the demo.
std::span<const Picture> pictures();

} // namespace demoimage
