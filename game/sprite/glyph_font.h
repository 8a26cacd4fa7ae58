#pragma once

#include "platform/gdi/wingdi.h"

#include <cstdint>
#include <vector>

// A font of the sprite layer: the gothic face at one pixel size in a memory
// device context, rendering one character at a time as alpha into 32-bit
// (8-bit alpha) or 16-bit (4-bit alpha) canvas pixels.
struct GLYPHFONT {
    HDC dc = nullptr;
    HFONT font = nullptr;
    TEXTMETRICW metrics{};
    bool bits32 = true;
    // Glyph level (0..16) to alpha: 255/16 or 15/16.
    float alphaScale = 0.0f;
    std::vector<uint8_t> glyphs;
    // The last rendered glyph.
    uint32_t blackBoxWidth = 0;
    uint32_t pitch = 0;
    uint32_t blackBoxHeight = 0;
    int32_t originX = 0;
    // Rows from the cell's top (the ascent) to the black box's top.
    int32_t topOffset = 0;
    int32_t advance = 0;
    int32_t lineHeight = 0;
};

// The gothic face with a character height of `size` pixels; a font that
// cannot be made is a level-0 report.
GLYPHFONT* fontCreate(int32_t size, bool bits32);
// Frees the glyph buffer, the font and the context; null does nothing.
void fontDestroy(GLYPHFONT* font);
// Renders `ch` with its cell's top-left corner at `pixels`, ORing the alpha
// of each glyph pixel into the canvas pixel's alpha bits; pixels left of or
// above the canvas are clipped. A glyph whose black box passes the right or
// bottom edge (`width`, `height`) is not drawn and gives 0; otherwise the
// advance. A glyph that cannot be rendered is a level-0 report.
int32_t fontRender(GLYPHFONT* font, void* pixels, int32_t width, int32_t height, uint32_t pitch, char16_t ch);
// The advance of 'W', which the sprite layer takes for a space.
int32_t fontGetSpaceSize(GLYPHFONT* font);
