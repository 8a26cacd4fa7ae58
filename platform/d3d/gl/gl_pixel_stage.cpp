/*
 * Builds the normalised key from which a fixed-function fragment shader is generated, the uniform
 * block of values that shader reads at run time, and the table of texture-stage operations shared
 * by the key and the shader writer. The table is constexpr and checked at compile time: its
 * fallback row exists and its GLSL names only $1 and $2. pixelStageKey first counts the running
 * stages with stagesInUse, then normalises each stage's operations and arguments through the
 * table, so that states drawing the same pixels give equal keys; the hash reads the key's raw
 * bytes.
 */
#include "platform/d3d/gl/gl_pixel_stage.h"

#include <algorithm>
#include <iterator>

#include "base/kov/kovreport.h"
#include "platform/d3d/gl/gl_formats.h"

namespace d3d9 {

namespace {

// The source-selection bits of a texture argument; modifier flags above them are dropped, so a
// complemented or alpha-replicated argument reads as the plain source.
constexpr uint32_t kSourceMask = 0x0F;

constexpr StageOperation makeRow(uint8_t op, std::string_view glsl)
{
    // An argument counts as read only when its placeholder appears: MODULATE reads both,
    // SELECTARG2 only the second, DISABLE neither.
    return StageOperation{op, glsl, glsl.find("$1") != std::string_view::npos,
                          glsl.find("$2") != std::string_view::npos};
}

// The operations the pixel stage has, one row each. D3DTOP_DISABLE as a
// colour operation ends the chain (stagesInUse); as an alpha operation it
// keeps the current alpha.
constexpr StageOperation kOperations[] = {
    makeRow(D3DTOP_DISABLE, "current"),
    makeRow(D3DTOP_SELECTARG1, "$1"),
    makeRow(D3DTOP_SELECTARG2, "$2"),
    makeRow(D3DTOP_MODULATE, "($1 * $2)"),
    makeRow(D3DTOP_ADD, "min($1 + $2, vec4(1.0))"),
};

// The row of an operation, or the end of the table.
constexpr const StageOperation* rowOf(uint32_t op)
{
    // Linear search by op through the projection, constexpr so the static assertions can call it.
    return std::ranges::find(kOperations, op, &StageOperation::op);
}
// stageOperation dereferences this row for every operation the table lacks, so it has to exist.
static_assert(rowOf(PixelStageKey::kKeepCurrent) != std::end(kOperations),
              "an operation the stage lacks runs as this row");

// True when every `$` of a row's GLSL is $1 or $2 with no digit after it:
// the shader writer reads whatever follows a `$` as one of the two
// arguments, so any other placeholder would draw with the wrong one.
constexpr bool placeholdersAreArguments(std::string_view glsl)
{
    for (size_t i = 0; i < glsl.size(); ++i) {
        if (glsl[i] != '$') continue;
        // Example: "$1" and "$2)" pass; "$3", "$12" and a `$` at the end fail.
        const bool argument = i + 1 < glsl.size() && (glsl[i + 1] == '1' || glsl[i + 1] == '2');
        const bool moreDigits = i + 2 < glsl.size() && glsl[i + 2] >= '0' && glsl[i + 2] <= '9';
        if (!argument || moreDigits) return false;
    }
    return true;
}
static_assert(std::ranges::all_of(kOperations, placeholdersAreArguments, &StageOperation::glsl),
              "a row's GLSL names its arguments as $1 and $2 only");

uint8_t sourceOf(uint32_t argument)
{
    const uint32_t source = argument & kSourceMask;
    // Diffuse, current, texture and texture factor keep their value; any other source, such as
    // specular, becomes kZeroSource, which the shader writer turns into zero.
    return source <= D3DTA_TFACTOR ? static_cast<uint8_t>(source) : PixelStageKey::kZeroSource;
}

// An operation and its arguments as the key holds them: the arguments it
// does not read are 0.
void normalise(uint32_t op, uint32_t first, uint32_t second, uint8_t& opOut, uint8_t& firstOut, uint8_t& secondOut)
{
    // An operation the table lacks becomes the D3DTOP_DISABLE row, whose GLSL reads no argument,
    // so both arguments come out 0.
    const StageOperation& operation = stageOperation(op);
    opOut = operation.op;
    firstOut = operation.readsFirst ? sourceOf(first) : 0;
    secondOut = operation.readsSecond ? sourceOf(second) : 0;
}

}  // namespace

const StageOperation* findStageOperation(uint32_t op)
{
    const StageOperation* row = rowOf(op);
    return row != std::end(kOperations) ? row : nullptr;
}

const StageOperation& stageOperation(uint32_t op)
{
    const StageOperation* row = findStageOperation(op);
    return row ? *row : *rowOf(PixelStageKey::kKeepCurrent);
}

void reportLackedOperations(const DeviceState& state, unsigned stageCount, std::set<uint32_t>& reported)
{
    struct Kind {
        D3DTEXTURESTAGESTATETYPE state;
        const char* name;
    };
    static constexpr Kind kKinds[] = {{D3DTSS_COLOROP, "colour"}, {D3DTSS_ALPHAOP, "alpha"}};
    for (unsigned stage = 0; stage < stageCount; ++stage) {
        for (const Kind& kind : kKinds) {
            const uint32_t op = state.stageStates[stage][kind.state];
            // Operations in the table are never logged; one set serves colour and alpha, so a
            // value logged for one kind is not logged again for the other.
            if (findStageOperation(op) || !reported.insert(op).second) continue;
            kovReport(KOV_REPORT_MESSAGE,
                      u"Message: [%s] texture stage %u %s operation %u is one the pixel stage lacks; it keeps the "
                      u"current %s",
                      "reportLackedOperations", stage, kind.name, op, kind.name);
        }
    }
}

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
    // Stages from stageCount on keep their zero default, so they never make keys differ.
    key.stageCount = static_cast<uint8_t>(stagesInUse(state, bound));
    for (unsigned i = 0; i < key.stageCount; ++i) {
        const auto& stage = state.stageStates[i];
        PixelStageKey::Stage& out = key.stages[i];
        normalise(stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], out.colorOp,
                  out.colorArg1, out.colorArg2);
        normalise(stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], out.alphaOp,
                  out.alphaArg1, out.alphaArg2);
        // Tested on the normalised arguments, so a texture argument the operation does not read
        // takes no sample.
        const bool readsTexture = out.colorArg1 == D3DTA_TEXTURE || out.colorArg2 == D3DTA_TEXTURE ||
                                  out.alphaArg1 == D3DTA_TEXTURE || out.alphaArg2 == D3DTA_TEXTURE;
        if (readsTexture && bound[i]) {
            out.samples = 1;
            // The low 16 bits pick the set and the flags above them are dropped; a set past the
            // emulated stages falls back to set 0.
            const uint32_t set = stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
            out.coordinateSet = set < kGlStages ? static_cast<uint8_t>(set) : 0;
        }
    }
    const auto& rs = state.renderStates;
    // With the test off, or a function outside never .. greater-or-equal, the key records always
    // and the shader tests nothing.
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
        // Only the raw first colour argument is checked. Example: stage 0 modulating texture by
        // diffuse with no texture bound gives 0 stages, so the shader writes the diffuse colour.
        const bool missingTexture = (stage[D3DTSS_COLORARG1] & kSourceMask) == D3DTA_TEXTURE && !bound[count];
        // A colour operation the table lacks does not end the chain; that stage keeps the current
        // value.
        if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE || missingTexture) break;
        ++count;
    }
    return count;
}

PixelStageBlock makePixelStageBlock(const DeviceState& state)
{
    PixelStageBlock block{};
    const auto& rs = state.renderStates;
    // Read from the block at run time, so changing them needs no new shader.
    unpackColour(rs[D3DRS_TEXTUREFACTOR], block.textureFactor);
    unpackColour(rs[D3DRS_FOGCOLOR], block.fogColor);
    // The raw function, not clamped as the key's is; the generated test reads only the reference.
    block.tests[0] = static_cast<int32_t>(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
    // Only the low byte of the reference is kept, giving 0..255 to compare with alpha scaled by
    // 255.
    block.tests[1] = static_cast<int32_t>(rs[D3DRS_ALPHAREF] & 0xFF);
    block.tests[2] = rs[D3DRS_FOGENABLE] ? 1 : 0;
    return block;
}

}  // namespace d3d9
