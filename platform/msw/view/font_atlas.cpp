#include "platform/msw/view/font_atlas.h"

#include "platform/font/japanese_gothic_font.h"

#include <algorithm>

namespace msw::view {

namespace {

bool isSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

} // namespace

FontAtlas::FontAtlas(int32_t pixelHeight)
    : pixelHeight_(pixelHeight), fontFile_(findJapaneseGothicFontFile()), held_(0x10000, false)
{
}

void FontAtlas::require(std::u16string_view text)
{
    for (char16_t unit : text) {
        // Characters beyond the basic plane have no glyph in the atlas's
        // 16-bit ranges; control characters draw nothing.
        if (unit < 0x20 || isSurrogate(unit) || held_[unit])
            continue;
        if (std::find(missing_.begin(), missing_.end(), unit) == missing_.end())
            missing_.push_back(unit);
    }
}

void FontAtlas::build()
{
    if (generation_ != 0 && missing_.empty())
        return;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas_.GetGlyphRangesJapanese());
    for (size_t unit = 0; unit < held_.size(); ++unit) {
        if (held_[unit])
            builder.AddChar(static_cast<ImWchar>(unit));
    }
    for (ImWchar unit : missing_)
        builder.AddChar(unit);
    missing_.clear();

    atlas_.Clear();
    ranges_.clear();
    builder.BuildRanges(&ranges_);
    std::fill(held_.begin(), held_.end(), false);
    for (int i = 0; i + 1 < ranges_.Size && ranges_[i] != 0; i += 2) {
        for (uint32_t unit = ranges_[i]; unit <= ranges_[i + 1]; ++unit)
            held_[unit] = true;
    }
    ImFontConfig config;
    // One sample a pixel: the dialogs draw at whole-pixel positions, and
    // the atlas of a few thousand glyphs stays small.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* font = nullptr;
    if (!fontFile_.empty())
        font = atlas_.AddFontFromFileTTF(fontFile_.c_str(), static_cast<float>(pixelHeight_), &config, ranges_.Data);
    if (!font) {
        fontFile_.clear();
        config.SizePixels = static_cast<float>(pixelHeight_);
        atlas_.AddFontDefault(&config);
    }
    atlas_.Build();
    // The view draws with its own font texture per window; the atlas only
    // needs some identity.
    atlas_.SetTexID(reinterpret_cast<ImTextureID>(uintptr_t{1}));
    ++generation_;
}

} // namespace msw::view
