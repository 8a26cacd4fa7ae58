#include "tools/csa/csa_writer.h"

#include "platform/d3d/d3d9.h"
#include "platform/d3d/shader_tokens.h"
#include "tools/dmf/dmf_writer.h"
#include "tools/file_input.h"
#include "tools/pack/pack_field_writer.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace tools {

bool ReadRendererShaderSources(const std::string& directory, RendererShaderSources& sources, std::string& error)
{
    const std::filesystem::path folder(directory);
    if (!ReadWholeFile((folder / "common.glsl").string(), sources.common, error))
        return false;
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

std::string RendererShaderGlsl(const RendererShaderSources& sources, std::uint32_t type, std::uint32_t weights)
{
    std::string text;
    text += "#define L3D_WEIGHTS " + std::to_string(weights) + "\n";
    text += "#define L3D_BONE_BASE " + std::to_string(l3dShaderBaseRegisters[type]) + "\n";
    text += "#define L3D_LAST_BONE_REGISTER " + std::to_string(L3D_SHADER_LAST_BONE_REGISTER) + "\n";
    // Source-string numbers 2 and 3, so that a compiler message names the
    // file and its line.
    text += "#line 1 2\n" + sources.common;
    text += "\n#line 1 3\n" + sources.types[type];
    return text;
}

bool RendererShaderMember(const RendererShaderSources& sources, std::uint32_t type, std::uint32_t weights,
                          std::string& member, std::string& error)
{
    const std::vector<std::uint32_t> tokens =
        d3d9::makeGlslShader(D3DVS_VERSION(1, 1), RendererShaderGlsl(sources, type, weights));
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
