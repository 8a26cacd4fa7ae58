/*
 * Draws the demo's pictures as pure functions of the texel position and lists them in kPictures,
 * which pictures() hands out as a span. Each drawing function returns the colour of one texel,
 * using mix for integer gradients and lighten for a brightening capped at 255.
 */
#include "tools/demoimage/demo_pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace demoimage {

namespace {

uint8_t mix(uint8_t from, uint8_t to, uint32_t step, uint32_t steps)
{
    // Linear blend in integers, truncated: mix(48, 8, 60, 236) gives (48*176 + 8*60) / 236 = 37.
    // `steps` must not be zero.
    return static_cast<uint8_t>((from * (steps - step) + to * step) / steps);
}

uint8_t lighten(uint8_t value, uint32_t amount)
{
    return static_cast<uint8_t>(std::min<uint32_t>(255, value + amount));
}

// A thin light line inside the band, then a night-blue gradient from top to
// bottom crossed by faint diagonal stripes.
Rgb background(uint32_t x, uint32_t y)
{
    const uint32_t last = kBackgroundSide - 1;
    const uint32_t edge = std::min({x, y, last - x, last - y});
    if (edge < kBackgroundBand)
        return kBackgroundBorder;
    if (edge < kBackgroundBand + 2)
        return {90, 110, 190};
    const uint32_t top = kBackgroundBand + 2;
    const uint32_t steps = kBackgroundSide - 2 * top;
    // With side 256 and band 8, top is 10 and steps is 236. The min keeps step within 0..steps, so
    // the bottom rows of the gradient never extrapolate past the end colour.
    const uint32_t step = std::min(y - top, steps);
    Rgb colour{mix(48, 8, step, steps), mix(64, 12, step, steps), mix(140, 36, step, steps)};
    // Stripes 12 texels wide along the anti-diagonal: texels with x + y in 0..11, 24..35 and so on
    // are lightened.
    if ((x + y) / 12 % 2 == 0)
        colour = {lighten(colour.r, 6), lighten(colour.g, 6), lighten(colour.b, 10)};
    return colour;
}

Rgb panel(uint32_t x, uint32_t y)
{
    const uint32_t last = kPanelSide - 1;
    if (std::min({x, y, last - x, last - y}) < 2)
        return {150, 170, 230};
    return kPanelInside;
}

// Brightest at the centre, fading towards the diamond's edge.
Rgb cursor(uint32_t x, uint32_t y)
{
    const int32_t centre = kCursorSide / 2;
    const int32_t distance = std::abs(static_cast<int32_t>(x) - centre) + std::abs(static_cast<int32_t>(y) - centre);
    // Manhattan distance makes the shape a diamond. With side 16 the centre is 8, so texels at a
    // distance of 8 or more stay black.
    if (distance >= centre)
        return {};
    const uint32_t reach = static_cast<uint32_t>(centre);
    const auto fade = static_cast<uint32_t>(distance);
    return {mix(kCursorCentre.r, 160, fade, reach), mix(kCursorCentre.g, 90, fade, reach),
        mix(kCursorCentre.b, 0, fade, reach)};
}

Rgb gauge(uint32_t, uint32_t)
{
    return {255, 255, 255};
}

Rgb gaugeFrame(uint32_t x, uint32_t y)
{
    const uint32_t last = kFrameSide - 1;
    if (std::min({x, y, last - x, last - y}) < 1)
        return {200, 200, 210};
    return kFrameInside;
}

// Full width in the top row, narrowing to a point at the bottom.
Rgb marker(uint32_t x, uint32_t y)
{
    const int32_t centre2 = static_cast<int32_t>(kMarkerSide) - 1;
    const int32_t half2 = static_cast<int32_t>(kMarkerSide - 1 - y);
    // Doubled coordinates keep the half-texel centre exact. With side 16, centre2 is 15: row 0
    // allows |2x - 15| <= 15, every column, row 14 allows only x 7 and 8, and row 15 stays empty.
    if (std::abs(2 * static_cast<int32_t>(x) - centre2) > half2)
        return {};
    return {255, 255, 255};
}

constexpr std::array kPictures{
    Picture{"start/bg", kBackgroundSide, kBackgroundSide, background},
    Picture{"start/panel", kPanelSide, kPanelSide, panel},
    Picture{"start/cursor", kCursorSide, kCursorSide, cursor},
    Picture{"battle/system/gauge", kGaugeSide, kGaugeSide, gauge},
    Picture{"battle/system/frame", kFrameSide, kFrameSide, gaugeFrame},
    Picture{"battle/system/marker", kMarkerSide, kMarkerSide, marker},
};

} // namespace

std::span<const Picture> pictures()
{
    return kPictures;
}

} // namespace demoimage
