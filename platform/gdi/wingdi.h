#pragma once

#include "platform/win/wintypes.h"

#include <cstdint>
#include <string>

// The small part of the Windows graphics device interface that the game's
// glyph layer uses: memory device contexts, fonts made from a LOGFONTW, text
// metrics, glyph bitmaps with 17 grey levels and ABC widths. Glyphs come from
// FreeType over the Japanese gothic font file, which stands in for the face
// the game asks for, "ＭＳ ゴシック".
// Numeric values and structure layouts are those of the platform's public
// documentation. Handles are only valid between their creation and their
// deletion; functions given a null handle fail. Main thread only.

struct GdiDeviceContext;
struct GdiObject;
using HDC = GdiDeviceContext*;
using HGDIOBJ = GdiObject*;
using HFONT = GdiObject*;

using BOOL = int32_t;

constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;

constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr uint8_t PROOF_QUALITY = 2;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t FF_MODERN = 0x30;
constexpr int32_t FW_NORMAL = 400;

// GetGlyphOutlineW formats.
constexpr uint32_t GGO_METRICS = 0;
constexpr uint32_t GGO_GRAY4_BITMAP = 5;

constexpr uint32_t LF_FACESIZE = 32;

struct LOGFONTW {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    int32_t tmOverhang;
    int32_t tmDigitizedAspectX;
    int32_t tmDigitizedAspectY;
    char16_t tmFirstChar;
    char16_t tmLastChar;
    char16_t tmDefaultChar;
    char16_t tmBreakChar;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};

struct GLYPHMETRICS {
    uint32_t gmBlackBoxX;
    uint32_t gmBlackBoxY;
    // The black box's top-left corner relative to the character origin on
    // the base line, y growing upwards.
    POINT gmptGlyphOrigin;
    int16_t gmCellIncX;
    int16_t gmCellIncY;
};

struct FIXED {
    uint16_t fract;
    int16_t value;
};

struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

struct ABC {
    int32_t abcA;
    uint32_t abcB;
    int32_t abcC;
};

// A memory device context; `compatible` is ignored (there is one kind of
// context). Its font is none until one is selected.
HDC CreateCompatibleDC(HDC compatible);
BOOL DeleteDC(HDC dc);

// A font for the face the record names, at -lfHeight pixels of character
// height (a positive lfHeight is the cell height; 0 takes 12 pixels). Null
// when the face is unknown or its file cannot be opened. Width, weight,
// slant and decorations are not synthesised.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Selects a font into the context and answers the one it replaces (null
// when none was selected, or when either handle is null).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// A font stays usable by the contexts it is selected into until they go.
BOOL DeleteObject(HGDIOBJ object);

// The metrics of the context's font; false without one.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The glyph of a character of the context's font. GGO_METRICS fills only
// the metrics; GGO_GRAY4_BITMAP writes the black box top row first, one byte
// a pixel holding a level 0..16, each row padded to a multiple of 4 bytes.
// With no buffer or a size of 0 it answers the bytes the bitmap needs;
// otherwise it writes the bitmap and answers the same count. A blank glyph
// has a black box of 0 x 0 and needs 0 bytes. GDI_ERROR for another format,
// a transform other than the identity, a buffer too small or no font.
uint32_t GetGlyphOutlineW(HDC dc, uint32_t ch, uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
                          void* buffer, const MAT2* transform);
// The A, B and C widths of the characters first..last of the context's
// font: A the left bearing, B the black-box width, C what remains of the
// advance.
BOOL GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last, ABC* widths);

// Where the face names the game asks for are looked up; by default the
// Japanese gothic font finder. Tests install one that finds nothing to see
// fonts fail; null restores the default.
using GdiFontFileFinder = std::string (*)();
void gdiSetFontFileFinder(GdiFontFileFinder finder);
