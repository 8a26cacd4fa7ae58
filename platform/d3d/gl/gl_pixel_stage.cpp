#include "platform/d3d/gl/gl_pixel_stage.h"

namespace d3d9 {

namespace {

constexpr uint32_t kSourceMask = 0x0F;

void unpackColour(D3DCOLOR colour, float out[4])
{
    out[0] = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    out[1] = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    out[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    out[3] = static_cast<float>(colour >> 24) / 255.0f;
}

bool readsTexture(const std::array<uint32_t, kStageStateCount>& stage)
{
    for (uint32_t arg : {D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2}) {
        if ((stage[arg] & kSourceMask) == D3DTA_TEXTURE) return true;
    }
    return false;
}

}  // namespace

unsigned stagesInUse(const DeviceState& state, const std::array<bool, kGlStages>& bound)
{
    unsigned count = 0;
    while (count < kGlStages) {
        const auto& stage = state.stageStates[count];
        const bool missingTexture = (stage[D3DTSS_COLORARG1] & kSourceMask) == D3DTA_TEXTURE && !bound[count];
        if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE || missingTexture) break;
        ++count;
    }
    return count;
}

PixelStageBlock makePixelStageBlock(const DeviceState& state, const std::array<bool, kGlStages>& bound)
{
    PixelStageBlock block{};
    for (unsigned i = 0; i < kGlStages; ++i) {
        const auto& stage = state.stageStates[i];
        const uint32_t set = stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        block.colorStage[i][0] = static_cast<int32_t>(stage[D3DTSS_COLOROP]);
        block.colorStage[i][1] = static_cast<int32_t>(stage[D3DTSS_COLORARG1] & kSourceMask);
        block.colorStage[i][2] = static_cast<int32_t>(stage[D3DTSS_COLORARG2] & kSourceMask);
        block.colorStage[i][3] = set < kGlStages ? static_cast<int32_t>(set) : 0;
        block.alphaStage[i][0] = static_cast<int32_t>(stage[D3DTSS_ALPHAOP]);
        block.alphaStage[i][1] = static_cast<int32_t>(stage[D3DTSS_ALPHAARG1] & kSourceMask);
        block.alphaStage[i][2] = static_cast<int32_t>(stage[D3DTSS_ALPHAARG2] & kSourceMask);
        block.alphaStage[i][3] = bound[i] && readsTexture(stage) ? 1 : 0;
    }
    const auto& rs = state.renderStates;
    unpackColour(rs[D3DRS_TEXTUREFACTOR], block.textureFactor);
    unpackColour(rs[D3DRS_FOGCOLOR], block.fogColor);
    block.tests[0] = static_cast<int32_t>(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
    block.tests[1] = static_cast<int32_t>(rs[D3DRS_ALPHAREF] & 0xFF);
    block.tests[2] = rs[D3DRS_FOGENABLE] ? 1 : 0;
    return block;
}

}  // namespace d3d9
