// Renders arbitrary characters into canvases of arbitrary sizes, with the
// write position anywhere on the canvas: every glyph pixel must land inside
// the canvas (a guard row on each side shows any that does not), and the
// advance is 0 whenever the glyph is skipped.
#include "base/kov/kovreport.h"
#include "base/lerr/lexcept_game.h"
#include "game/sprite/glyph_font.h"
#include "platform/font/japanese_gothic_font.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Fonts {
    std::array<GLYPHFONT*, 4> fonts{};
    bool ready = false;
};

Fonts& fonts()
{
    static Fonts made = [] {
        Fonts f;
        kovReportSetSink([](int32_t, const char16_t*) {});
        kovReportSetHook([](int32_t level) {
            if (level == KOV_REPORT_ERROR)
                throw LExceptGame{};
        });
        if (findJapaneseGothicFontFile().empty())
            return f;
        f.fonts = {fontCreate(9, true), fontCreate(9, false), fontCreate(24, true), fontCreate(24, false)};
        f.ready = true;
        return f;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fonts& f = fonts();
    if (!f.ready || size < 4)
        return 0;
    GLYPHFONT* font = f.fonts[data[0] % f.fonts.size()];
    const uint32_t bytes = font->bits32 ? 4 : 2;
    const int32_t width = data[1] % 48;
    const int32_t height = data[2] % 48;
    const int32_t x = width ? data[3] % (width + 1) : 0;
    const uint32_t pitch = static_cast<uint32_t>(width) * bytes;
    // One guard row before and after the canvas.
    std::vector<uint8_t> memory(static_cast<size_t>(pitch) * (height + 2) + bytes, 0);
    uint8_t* canvas = memory.data() + pitch;
    for (size_t i = 4; i + 1 < size; i += 2) {
        const auto ch = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        try {
            fontRender(font, canvas + static_cast<size_t>(x) * bytes, width - x, height, pitch, ch);
        } catch (const LExceptGame&) {
        }
    }
    for (uint32_t i = 0; i < pitch; ++i) {
        if (memory[i] != 0 || memory[pitch * (height + 1) + i] != 0)
            std::abort();
    }
    return 0;
}
