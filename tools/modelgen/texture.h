#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Pictures computed from closed forms, for model and effect textures, and
// their BMP files. Effect pictures are bright on black: drawn with an
// additive blend the black adds nothing, and BMP files carry no alpha.
namespace tools::modelgen {

using Rgb = std::array<std::uint8_t, 3>;

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Rgb> pixels; // rows top down

    Rgb& At(std::uint32_t x, std::uint32_t y) { return pixels[std::size_t{y} * width + x]; }
};

// Squares of two colours, `cells` a side.
Picture Checks(std::uint32_t size, std::uint32_t cells, const Rgb& first, const Rgb& second);
// From `top` at the first row to `bottom` at the last.
Picture Gradient(std::uint32_t size, const Rgb& top, const Rgb& bottom);
// A round spot of `colour` fading to black at the edge.
Picture SoftDot(std::uint32_t size, const Rgb& colour);
// A soft ring of `colour` at three quarters of the radius.
Picture Ring(std::uint32_t size, const Rgb& colour);
// A horizontal streak of `colour`, brightest along the middle and at the
// right end, fading towards the left.
Picture Streak(std::uint32_t size, const Rgb& colour);

// The picture as a 24-bit BMP file, written by the image library.
std::string BmpBytes(const Picture& picture);

} // namespace tools::modelgen
