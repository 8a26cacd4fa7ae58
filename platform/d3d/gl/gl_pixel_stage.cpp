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

uint8_t operationOf(uint32_t op)
{
    const bool known = op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2 || op == D3DTOP_MODULATE || op == D3DTOP_ADD;
    return known ? static_cast<uint8_t>(op) : PixelStageKey::kKeepCurrent;
}

uint8_t sourceOf(uint32_t argument)
{
    const uint32_t source = argument & kSourceMask;
    return source <= D3DTA_TFACTOR ? static_cast<uint8_t>(source) : PixelStageKey::kZeroSource;
}

// The arguments of an operation, with those it does not read set to 0.
void operands(uint8_t op, uint32_t first, uint32_t second, uint8_t& firstOut, uint8_t& secondOut)
{
    firstOut = op == D3DTOP_SELECTARG1 || op == D3DTOP_MODULATE || op == D3DTOP_ADD ? sourceOf(first) : 0;
    secondOut = op == D3DTOP_SELECTARG2 || op == D3DTOP_MODULATE || op == D3DTOP_ADD ? sourceOf(second) : 0;
}

}  // namespace

size_t PixelStageKeyHash::operator()(const PixelStageKey& key) const
{
    // FNV-1a over the key's bytes, which have no padding.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
    uint64_t hash = 0xCBF29CE484222325u;
    for (size_t i = 0; i < sizeof key; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3u;
    return static_cast<size_t>(hash);
}

PixelStageKey pixelStageKey(const DeviceState& state, const std::array<bool, kGlStages>& bound)
{
    PixelStageKey key;
    key.stageCount = static_cast<uint8_t>(stagesInUse(state, bound));
    for (unsigned i = 0; i < key.stageCount; ++i) {
        const auto& stage = state.stageStates[i];
        PixelStageKey::Stage& out = key.stages[i];
        out.colorOp = operationOf(stage[D3DTSS_COLOROP]);
        operands(out.colorOp, stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], out.colorArg1, out.colorArg2);
        out.alphaOp = operationOf(stage[D3DTSS_ALPHAOP]);
        operands(out.alphaOp, stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], out.alphaArg1, out.alphaArg2);
        const bool readsTexture = out.colorArg1 == D3DTA_TEXTURE || out.colorArg2 == D3DTA_TEXTURE ||
                                  out.alphaArg1 == D3DTA_TEXTURE || out.alphaArg2 == D3DTA_TEXTURE;
        if (readsTexture && bound[i]) {
            out.samples = 1;
            const uint32_t set = stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
            out.coordinateSet = set < kGlStages ? static_cast<uint8_t>(set) : 0;
        }
    }
    const auto& rs = state.renderStates;
    const uint32_t func = rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
    key.alphaFunc = static_cast<uint8_t>(func >= D3DCMP_NEVER && func < D3DCMP_ALWAYS ? func : D3DCMP_ALWAYS);
    key.fog = rs[D3DRS_FOGENABLE] ? 1 : 0;
    return key;
}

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

PixelStageBlock makePixelStageBlock(const DeviceState& state)
{
    PixelStageBlock block{};
    const auto& rs = state.renderStates;
    unpackColour(rs[D3DRS_TEXTUREFACTOR], block.textureFactor);
    unpackColour(rs[D3DRS_FOGCOLOR], block.fogColor);
    block.tests[0] = static_cast<int32_t>(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
    block.tests[1] = static_cast<int32_t>(rs[D3DRS_ALPHAREF] & 0xFF);
    block.tests[2] = rs[D3DRS_FOGENABLE] ? 1 : 0;
    return block;
}

}  // namespace d3d9
