#include "render/renderer/l3d_copy_name.h"

#include "base/pack/lfm_text.h"

void l3dCopyName(char* dst, const L3D_NAMEREF& src)
{
    std::size_t used = 0;
    if (src.text) {
        while (used < src.length && used < L3D_NAME_SIZE - 1 && src.text[used] != '\0') {
            dst[used] = src.text[used];
            ++used;
        }
    }
    dst[used] = '\0';
    // Unquoting only ever drops bytes, so it may write over what it reads.
    lfmTextUnquote(dst, L3D_NAME_SIZE, dst);
}
