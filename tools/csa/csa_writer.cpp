/*
 * Turns the renderer's GLSL sources into a container of compiled shader members.
 * ReadRendererShaderSources fills a RendererShaderSources with the shared text and one text per
 * type. BuildRendererShaderContainer then walks every type and weight count. For each pair,
 * RendererShaderGlsl assembles the layout defines, the shared part and the type's source,
 * RendererShaderMember wraps that text in a vs_1_1 token stream encoded by the pack field writer,
 * and the result is added to a DMF writer under its member name. Every step reports failure
 * through `error`, and the first failure stops the build.
 */
#include "tools/csa/csa_writer.h"

#include "platform/d3d/d3d9.h"
#include "platform/d3d/shader_tokens.h"
#include "tools/dmf/dmf_writer.h"
#include "tools/file_input.h"
#include "tools/pack/pack_field_writer.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tools {

bool ReadRendererShaderSources(const std::string& directory, RendererShaderSources& sources, std::string& error)
{
    const std::filesystem::path folder(directory);
    if (!ReadWholeFile((folder / "common.glsl").string(), sources.common, error))
        return false;
    // Reading stops at the first file that cannot be read, leaving the sources partly filled and
    // `error` as ReadWholeFile set it.
    for (std::uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type) {
        const std::string file = std::string(l3dShaderTypeNames[type]) + ".glsl";
        if (!ReadWholeFile((folder / file).string(), sources.types[type], error))
            return false;
    }
    return true;
}

std::string RendererShaderMemberName(std::uint32_t type, std::uint32_t weights)
{
    return std::string(l3dShaderTypeNames[type]) + "_b" + std::to_string(weights);
}

std::string RendererShaderRegisterDefines(std::uint32_t type, std::uint32_t weights)
{
    static constexpr char kComponents[] = "xyzw";
    const L3D_SHADER_REGISTERS& registers = l3dShaderRegisters(type, weights);
    std::string text;
    for (const L3D_SHADER_SLOT_NAME& named : l3dShaderSlotNames) {
        const L3D_SHADER_SLOT& slot = registers.*named.slot;
        if (slot.count == 0)
            continue;
        text += std::string("#define ") + named.name + " c[" + std::to_string(slot.reg) + "]";
        // A slot of fewer than four components gets a swizzle: reg 5, first 1 and count 2 give
        // "#define NAME c[5].yz". A count of 4 keeps the whole register.
        if (slot.count < 4)
            text += "." + std::string(kComponents + slot.first, slot.count);
        text += "\n";
    }
    text += "#define TRANSFORM " + std::to_string(registers.transform) + "\n";
    return text;
}

namespace {

constexpr std::string_view kRegisterInclude = "#include \"l3d_shader_registers\"\n";

// The shared part (source-string number 2) with its include line of the
// register layout replaced by the defines, the lines after it keeping their
// numbers.
std::string CommonWithRegisterDefines(const std::string& source, const std::string& defines)
{
    std::size_t at = source.find(kRegisterInclude);
    // Only a match at the very start or right after a newline counts; a match inside a line is
    // skipped by searching again one character further on.
    while (at != std::string::npos && at != 0 && source[at - 1] != '\n')
        at = source.find(kRegisterInclude, at + 1);
    if (at == std::string::npos)
        return source;
    const std::size_t after = at + kRegisterInclude.size();
    const auto nextLine = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(after), '\n') + 1;
    return source.substr(0, at) + defines + "#line " + std::to_string(nextLine) + " 2\n" +
           source.substr(after);
}

} // namespace

std::string RendererShaderGlsl(const RendererShaderSources& sources, std::uint32_t type, std::uint32_t weights)
{
    std::string text;
    text += "#define L3D_WEIGHTS " + std::to_string(weights) + "\n";
    text += "#define L3D_BONE_BASE " + std::to_string(l3dShaderBaseRegisters[type]) + "\n";
    text += "#define L3D_LAST_BONE_REGISTER " + std::to_string(L3D_SHADER_LAST_BONE_REGISTER) + "\n";
    // Source-string numbers 2 and 3, so that a compiler message names the
    // file and its line.
    text += "#line 1 2\n" + CommonWithRegisterDefines(sources.common, RendererShaderRegisterDefines(type, weights));
    text += "\n#line 1 3\n" + sources.types[type];
    return text;
}

bool RendererShaderMember(const RendererShaderSources& sources, std::uint32_t type, std::uint32_t weights,
                          std::string& member, std::string& error)
{
    const std::vector<std::uint32_t> tokens =
        d3d9::makeGlslShader(D3DVS_VERSION(1, 1), RendererShaderGlsl(sources, type, weights));
    // An empty stream is taken as text too long to carry, and the member name goes into the error
    // so the failing type and weight count are known.
    if (tokens.empty()) {
        error = RendererShaderMemberName(type, weights) + ": the shader text is too long";
        return false;
    }
    PackFieldWriter writer;
    writer.Data(std::string_view(reinterpret_cast<const char*>(tokens.data()), tokens.size() * sizeof tokens[0]));
    member = writer.Bytes();
    return true;
}

bool BuildRendererShaderContainer(const RendererShaderSources& sources, std::string& container, std::string& error)
{
    DmfWriter writer;
    for (std::uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type) {
        // Members are added type by type, with weights 0 up to L3D_SHADER_WEIGHT_COUNT - 1 within
        // each type, and the first failing member aborts the whole container.
        for (std::uint32_t weights = 0; weights < L3D_SHADER_WEIGHT_COUNT; ++weights) {
            std::string member;
            if (!RendererShaderMember(sources, type, weights, member, error) ||
                !writer.Add(RendererShaderMemberName(type, weights), member, error))
                return false;
        }
    }
    return writer.Build(container, error);
}

} // namespace tools
