// Graphics device interface: fonts over FreeType (text metrics, glyph bitmaps in 17 grey levels, ABC widths).

#include "platform/gdi/wingdi.h"

#include "platform/font/japanese_gothic_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// CreateFontIndirectW accepts only this face name; any other name gets no font.
constexpr char16_t kGothicFace[] = u"ＭＳ ゴシック";
constexpr int32_t kDefaultPixelHeight = 12;
// Glyph bytes are scaled onto 0..kGreyLevels, which is 17 values.
constexpr uint32_t kGreyLevels = 16;

// While null, the Japanese gothic finder is used; gdiSetFontFileFinder replaces it.
GdiFontFileFinder fontFileFinder = nullptr;

int32_t roundedPixels(FT_Pos value26dot6)
{
    // Rounds 26.6 fixed point to whole pixels, half up: 96 (1.5 px) + 32 = 128, and 128 >> 6 = 2.
    return static_cast<int32_t>((value26dot6 + 32) >> 6);
}

// One rendered glyph in the form GetGlyphOutlineW hands out.
struct Glyph {
    uint32_t ch = 0;
    GLYPHMETRICS metrics{};
    std::vector<uint8_t> levels; // rows padded to 4 bytes
};

// An opened face at one pixel size, shared by the font handle and the
// contexts it is selected into.
class FontFace {
public:
    // The face is released before the library it was opened from.
    ~FontFace()
    {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    // Each FontFace starts its own FreeType library. On a false return the partly opened state is
    // released later by the destructor.
    bool open(const std::string& file, int32_t logicalHeight)
    {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, file.c_str(), 0, &face_) != 0
            || !FT_IS_SCALABLE(face_))
            return false;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        const double units = face_->units_per_EM;
        // Cell metrics come from the OS/2 usWin values; without that table the face's ascender and
        // descender stand in.
        const double winAscent = os2 ? os2->usWinAscent : face_->ascender;
        const double winDescent = os2 ? os2->usWinDescent : -face_->descender;
        if (units <= 0 || winAscent + winDescent <= 0)
            return false;
        // A negative height is the em, a positive one the whole cell.
        int32_t em = kDefaultPixelHeight;
        if (logicalHeight < 0)
            em = -logicalHeight;
        else if (logicalHeight > 0)
            em = static_cast<int32_t>(std::lround(logicalHeight * units / (winAscent + winDescent)));
        // Rounding can give 0 for a tiny cell height, so the size is kept at one pixel or more.
        em = std::max(em, 1);
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em)) != 0)
            return false;
        const double scale = em / units;
        TEXTMETRICW& tm = metrics_;
        tm = TEXTMETRICW{};
        // Ascent and descent both round up, so tmHeight can exceed the requested cell; whatever
        // exceeds em becomes internal leading.
        tm.tmAscent = static_cast<int32_t>(std::ceil(winAscent * scale));
        tm.tmDescent = static_cast<int32_t>(std::ceil(winDescent * scale));
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max(tm.tmHeight - em, 0);
        if (hhea) {
            // The extra line height the horizontal header adds beyond the win cell becomes
            // external leading, clamped at 0; without that header it stays 0.
            const double gap = hhea->Ascender - hhea->Descender + hhea->Line_Gap - (winAscent + winDescent);
            tm.tmExternalLeading = std::max(static_cast<int32_t>(std::lround(gap * scale)), 0);
        }
        tm.tmAveCharWidth = os2 ? static_cast<int32_t>(std::lround(os2->xAvgCharWidth * scale)) : em / 2;
        tm.tmMaxCharWidth = static_cast<int32_t>(std::ceil(face_->max_advance_width * scale));
        tm.tmWeight = FW_NORMAL;
        tm.tmDigitizedAspectX = 96;
        tm.tmDigitizedAspectY = 96;
        // The remaining fields are fixed values that describe the face, not values read from the
        // font.
        tm.tmFirstChar = 0x20;
        tm.tmLastChar = 0xFFFF;
        tm.tmDefaultChar = 0x30FB;
        tm.tmBreakChar = 0x20;
        tm.tmPitchAndFamily = FF_MODERN;
        tm.tmCharSet = SHIFTJIS_CHARSET;
        return true;
    }

    const TEXTMETRICW& metrics() const { return metrics_; }

    // The character's glyph, kept until another one is asked for; null when
    // FreeType cannot render it.
    const Glyph* glyph(uint32_t ch)
    {
        // One-entry cache: asking again for the same character, as a size query followed by the
        // fill does, reuses the rendering, while any other character replaces it.
        if (last_.ch == ch && lastValid_)
            return &last_;
        // Marked invalid before loading, so a failed load never leaves the previous glyph marked
        // valid for a repeat request.
        lastValid_ = false;
        if (FT_Load_Char(face_, ch, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0)
            return nullptr;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Only 8-bit grey bitmaps are taken; an empty bitmap passes whatever its mode, as a blank
        // glyph with only an advance.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && (bitmap.width != 0 && bitmap.rows != 0))
            return nullptr;
        Glyph& out = last_;
        out.ch = ch;
        out.metrics = GLYPHMETRICS{};
        out.metrics.gmCellIncX = static_cast<int16_t>(roundedPixels(slot->advance.x));
        out.levels.clear();
        if (bitmap.width != 0 && bitmap.rows != 0) {
            out.metrics.gmBlackBoxX = bitmap.width;
            out.metrics.gmBlackBoxY = bitmap.rows;
            out.metrics.gmptGlyphOrigin = POINT{slot->bitmap_left, slot->bitmap_top};
            // Rounds the width up to a multiple of 4, so a 5-pixel-wide glyph gets a pitch of 8
            // bytes.
            const uint32_t pitch = (bitmap.width + 3) & ~3u;
            // With 256 grey levels, greys = 255: a source of 255 gives (4080 + 127) / 255 = 16,
            // and one of 128 gives (2048 + 127) / 255 = 8.
            const uint32_t greys = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            out.levels.assign(static_cast<size_t>(pitch) * bitmap.rows, 0);
            for (uint32_t row = 0; row < bitmap.rows; ++row) {
                const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                // A negative pitch means the buffer starts with the bottom row, so the rows are
                // read from its far end to write the top row first.
                if (bitmap.pitch < 0)
                    source = bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
                uint8_t* target = out.levels.data() + static_cast<size_t>(row) * pitch;
                for (uint32_t column = 0; column < bitmap.width; ++column)
                    target[column] = static_cast<uint8_t>((source[column] * kGreyLevels + greys / 2) / greys);
            }
        }
        lastValid_ = true;
        return &last_;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    TEXTMETRICW metrics_{};
    Glyph last_;
    bool lastValid_ = false;
};

bool isIdentity(const MAT2& m)
{
    return m.eM11.value == 1 && m.eM11.fract == 0 && m.eM12.value == 0 && m.eM12.fract == 0 && m.eM21.value == 0
        && m.eM21.fract == 0 && m.eM22.value == 1 && m.eM22.fract == 0;
}

} // namespace

// A virtual base, so DeleteObject can delete any handle through it and SelectObject can pick out
// fonts with dynamic_cast.
struct GdiObject {
    virtual ~GdiObject() = default;
};

struct GdiFont : GdiObject {
    // Shared with each context the font is selected into, so those contexts keep the face after
    // the handle is deleted.
    std::shared_ptr<FontFace> face;
};

struct GdiDeviceContext {
    // Only handed back by SelectObject; drawing uses the face held in font.
    GdiObject* selected = nullptr;
    std::shared_ptr<FontFace> font;
};

void gdiSetFontFileFinder(GdiFontFileFinder finder)
{
    fontFileFinder = finder;
}

HDC CreateCompatibleDC(HDC)
{
    return new GdiDeviceContext();
}

BOOL DeleteDC(HDC dc)
{
    if (!dc)
        return 0;
    // Destroying the context also drops its share of the selected face.
    delete dc;
    return 1;
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font)
        return nullptr;
    char16_t face[LF_FACESIZE] = {};
    // Copies at most LF_FACESIZE - 1 characters into a zeroed buffer, so the name is terminated
    // even when the record's is not.
    std::copy_n(font->lfFaceName, LF_FACESIZE - 1, face);
    if (std::u16string_view(face) != kGothicFace)
        return nullptr;
    // The file is looked up again for each font made, through the installed finder when there is
    // one.
    const std::string file = fontFileFinder ? fontFileFinder() : findJapaneseGothicFontFile();
    if (file.empty())
        return nullptr;
    // Every call opens a separate face, so two handles for the same name share nothing.
    auto opened = std::make_shared<FontFace>();
    if (!opened->open(file, font->lfHeight))
        return nullptr;
    auto* handle = new GdiFont();
    handle->face = std::move(opened);
    return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    // Only fonts can be selected; any other object, or a null context, returns null and changes
    // nothing.
    auto* font = dynamic_cast<GdiFont*>(object);
    if (!dc || !font)
        return nullptr;
    GdiObject* previous = dc->selected;
    dc->selected = object;
    // The context takes its own reference to the face, so deleting the font handle afterwards
    // leaves this context working.
    dc->font = font->face;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return 0;
    delete object;
    return 1;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    if (!dc || !dc->font || !metrics)
        return 0;
    *metrics = dc->font->metrics();
    return 1;
}

uint32_t GetGlyphOutlineW(HDC dc, uint32_t ch, uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
                          void* buffer, const MAT2* transform)
{
    // Every argument is checked before any rendering: only the identity transform and these two
    // formats are handled.
    if (!dc || !dc->font || !metrics || !transform || !isIdentity(*transform)
        || (format != GGO_METRICS && format != GGO_GRAY4_BITMAP))
        return GDI_ERROR;
    const Glyph* glyph = dc->font->glyph(ch);
    if (!glyph)
        return GDI_ERROR;
    *metrics = glyph->metrics;
    if (format == GGO_METRICS)
        return 0;
    const auto needed = static_cast<uint32_t>(glyph->levels.size());
    if (!buffer || bufferSize == 0)
        return needed;
    if (bufferSize < needed)
        return GDI_ERROR;
    std::memcpy(buffer, glyph->levels.data(), needed);
    // The count written is returned, which is 0 for a blank glyph.
    return needed;
}

BOOL GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last, ABC* widths)
{
    if (!dc || !dc->font || !widths || last < first)
        return 0;
    // Each character is rendered in turn through the one-entry cache; if FreeType cannot render
    // one, the call fails with the earlier entries already written.
    for (uint32_t ch = first; ch <= last; ++ch) {
        const Glyph* glyph = dc->font->glyph(ch);
        if (!glyph)
            return 0;
        const GLYPHMETRICS& m = glyph->metrics;
        ABC& abc = widths[ch - first];
        abc.abcA = m.gmptGlyphOrigin.x;
        abc.abcB = m.gmBlackBoxX;
        // Example: an advance of 8 with origin x 1 and a 5-wide black box gives A 1, B 5, C 2.
        abc.abcC = m.gmCellIncX - abc.abcA - static_cast<int32_t>(abc.abcB);
    }
    return 1;
}
