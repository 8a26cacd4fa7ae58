#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace msw::view {

// The one font atlas of every window of the view: the Japanese gothic font
// at a pixel height of the font unit, with the Japanese glyph ranges and
// every character the windows' texts hold. A text with a character the
// atlas lacks makes it rebuild before the next frame.
class FontAtlas {
public:
    explicit FontAtlas(int32_t pixelHeight);
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    ImFontAtlas* atlas() { return &atlas_; }
    // Notes the characters of a text that the atlas must hold.
    void require(std::u16string_view text);
    // Rebuilds when a character is missing; the generation then changes.
    void build();
    uint32_t generation() const { return generation_; }
    // Whether the Japanese gothic font was found; without it the library's
    // own font (ASCII only) stands in.
    bool hasJapaneseFont() const { return !fontFile_.empty(); }

private:
    int32_t pixelHeight_;
    std::string fontFile_;
    ImFontAtlas atlas_;
    ImVector<ImWchar> ranges_;
    std::vector<bool> held_;       // by UTF-16 unit: in the built atlas's ranges
    std::vector<ImWchar> missing_; // wanted and not held
    uint32_t generation_ = 0;
};

} // namespace msw::view
