// Video device: freeing a font record, and every font still held at the device's end with its glyphs and face.

#include <cstdlib>

#include "base/kov/kovreport.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"

void _kovMswVideoFontFree(void*, void* font)
{
    std::free(font);
}

void _kovMswVideoFontDestroyAll(KOVRA_MSW_VIDEO* video)
{
    while (video->fonts.count != 0) {
        auto* font = static_cast<KOVRA_MSW_FONT*>(kovListElement(&video->fonts, video->fonts.head.next));
        kovReport(KOV_REPORT_DEBUG, u"Debug: [%s] force destroy", "_kovMswVideoFontDestroyAll");
        std::free(font->glyphs);
        if (font->face)
            FT_Done_Face(font->face);
        if (font->library)
            FT_Done_FreeType(font->library);
        kovListRemove(&video->fonts, &font->link);
    }
}
