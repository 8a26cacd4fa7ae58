// Seeds of the shader token fuzz target, written into the directory given:
// vertex and pixel shaders of each shader model as the layer's writer makes
// them (the source in a "GLSL" comment), and one that also carries a
// constant-table comment.
#include "platform/d3d/d3d9_caps.h"
#include "platform/d3d/d3d9_formats.h"
#include "platform/d3d/shader_tokens.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kVertexSource =
    "#version 330 core\nlayout(location = 0) in vec4 position;\nuniform mat4 world;\n"
    "void main() { gl_Position = world * position; }\n";
constexpr const char* kPixelSource =
    "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0, 0.5, 0.25, 1.0); }\n";

bool Put(const std::string& path, const std::vector<uint32_t>& tokens)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(tokens.data()), static_cast<std::streamsize>(tokens.size() * 4));
    return !tokens.empty() && static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: shader_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    bool ok = true;
    for (uint32_t major = 1; major <= 3; ++major) {
        const uint32_t minor = major == 1 ? 1 : 0;
        const std::string model = std::to_string(major) + "_" + std::to_string(minor);
        ok &= Put(directory + "/vs_" + model, d3d9::makeGlslShader(D3DVS_VERSION(major, minor), kVertexSource));
        ok &= Put(directory + "/ps_" + model, d3d9::makeGlslShader(D3DPS_VERSION(major, minor), kPixelSource));
    }
    // A constant-table comment ahead of the source's: comment token (length
    // in tokens above 0xFFFE), tag, payload.
    std::vector<uint32_t> withTable = d3d9::makeGlslShader(D3DPS_VERSION(2, 0), kPixelSource);
    const uint32_t table[] = {3u << 16 | 0xFFFE, makeFourCC('C', 'T', 'A', 'B'), 28, 0};
    withTable.insert(withTable.begin() + 1, std::begin(table), std::end(table));
    ok &= Put(directory + "/ps_2_0_table", withTable);
    if (!ok) {
        std::fprintf(stderr, "shader_seeds: cannot write the seeds\n");
        return 1;
    }
    return 0;
}
