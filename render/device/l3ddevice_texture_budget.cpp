// Charging the textures the device makes to its total and to the budget of the model being built.
#include "render/device/l3ddevice.h"

#include "base/lerr/lerr.h"
#include "render/device/l3dresource_list.h"
#include "render/device/l3dtexture.h"
#include "render/device/l3dtexture_budget.h"

namespace {

// The bytes fit when spent plus bytes stays within the limit, tested without overflow. With limit
// 100 and spent 70, 40 bytes fail because 70 > 60. Bytes above the limit are refused first, so
// limit - bytes cannot wrap.
bool fits(const L3DTextureBudget& budget, std::uint64_t bytes)
{
    return bytes <= budget.limit && budget.spent <= budget.limit - bytes;
}

} // namespace

std::uint64_t L3DDevice::_ChargeTexture(const char* tag, const char* file, D3DFORMAT format, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t levels)
{
    const std::uint64_t bytes = l3dTextureTexelBytes(format, width, height, levels);
    // The current model's budget, when one is set, is checked and charged here; the device total
    // is only checked, and grows in _HoldTexture.
    if (textureBudget && !fits(*textureBudget, bytes)) {
        lErrFatal("[%s] テクスチャ\"%s\"が作成できません。(%ux%u)(levels: %u)(一つのモデルのテクスチャは%lluバイトまで)",
                  tag, file ? file : "", width, height, levels, static_cast<unsigned long long>(textureBudget->limit));
    }
    if (!fits(textureTotal, bytes)) {
        lErrFatal("[%s] テクスチャ\"%s\"が作成できません。(%ux%u)(levels: %u)(テクスチャは合わせて%lluバイトまで)", tag,
                  file ? file : "", width, height, levels, static_cast<unsigned long long>(textureTotal.limit));
    }
    if (textureBudget)
        textureBudget->spent += bytes;
    return bytes;
}

void L3DDevice::_HoldTexture(L3DTexture& texture, std::uint64_t bytes)
{
    texture.charged = bytes;
    textureTotal.spent += bytes;
    l3dListAdd(textures, &texture);
}

void L3DDevice::_GiveBackTexture(L3DTexture& texture)
{
    // Zeroing the charge makes a repeated give-back subtract nothing.
    textureTotal.spent -= texture.charged;
    texture.charged = 0;
}
