/*
 * Lowers the ASCII capitals of a Shift JIS name byte by byte, copying both bytes of each
 * double-byte character untouched. Trail bytes can fall in the 'A' to 'Z' range, and they must not
 * be changed.
 */
#include "render/renderer/l3d_name_lower.h"

#include "base/text/sjis.h"

void l3dNameToLower(char* dst, const char* src)
{
    for (;;) {
        const char byte = *src++;
        if (text::isSjisLeadByte(byte)) {
            *dst++ = byte;
            const char trail = *src++;
            *dst++ = trail;
            if (trail == '\0')
                return;
            continue;
        }
        *dst++ = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
        if (byte == '\0')
            return;
    }
}
