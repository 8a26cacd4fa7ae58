#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/csa/csa_writer.h"
#include "tools/dmf/dmf_writer.h"
#include "tools/file_input.h"

// Shader sources for the fake back end, which keeps the text without
// compiling it: each type's text names its type, so that a shader shows
// which member it was made from.
inline tools::RendererShaderSources markedShaderSources()
{
    tools::RendererShaderSources sources;
    sources.common = "// common\n";
    for (uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type)
        sources.types[type] = std::string("// type ") + l3dShaderTypeNames[type] + "\nvoid main() {}\n";
    return sources;
}

// A shader container of `sources` without the member named `missing`.
inline std::string shaderContainerWithout(const tools::RendererShaderSources& sources, const std::string& missing)
{
    tools::DmfWriter writer;
    std::string error;
    for (uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type) {
        for (uint32_t weights = 0; weights < L3D_SHADER_WEIGHT_COUNT; ++weights) {
            const std::string name = tools::RendererShaderMemberName(type, weights);
            std::string member;
            EXPECT_TRUE(tools::RendererShaderMember(sources, type, weights, member, error)) << error;
            if (name != missing) {
                EXPECT_TRUE(writer.Add(name, member, error)) << error;
            }
        }
    }
    std::string container;
    EXPECT_TRUE(writer.Build(container, error)) << error;
    return container;
}

// "sys/renderer.csa" as the build makes it from our shaders.
inline std::string builtRendererCsa()
{
    std::string bytes;
    std::string error;
    EXPECT_TRUE(tools::ReadWholeFile(FACEOFF_RENDERER_CSA, bytes, error)) << error;
    return bytes;
}
