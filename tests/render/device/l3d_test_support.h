#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/shader_tokens.h"
#include "tests/base/error_capture.h"
#include "tools/pack/pack_field_writer.h"

// A window handle for tests: any non-null value; no back end follows it.
inline HWND testWindow()
{
    static int window;
    return reinterpret_cast<HWND>(&window);
}

// Runs `body`, which must end in a fatal engine error, and gives that error's
// text. Needs an ErrorCapture with message boxes shown at once.
template <class Body>
std::string fatalText(Body body)
{
    const size_t before = ErrorCapture::boxes().size();
    try {
        body();
    } catch (const LExceptGame&) {
        if (ErrorCapture::boxes().size() == before) return "(fatal without a message)";
        const std::string& shown = ErrorCapture::boxes().back();
        const std::string caption = "Code:ZQ: ";
        return shown.rfind(caption, 0) == 0 ? shown.substr(caption.size()) : shown;
    }
    ADD_FAILURE() << "no fatal error";
    return {};
}

// A member of the shader container as our writer stores it: the token stream
// of a vertex shader carrying `glsl`, scrambled by the pack field codec.
inline std::string vertexShaderMember(const char* glsl)
{
    const std::vector<uint32_t> tokens = d3d9::makeGlslShader(D3DVS_VERSION(2, 0), glsl);
    tools::PackFieldWriter writer;
    writer.Data(std::string_view(reinterpret_cast<const char*>(tokens.data()), tokens.size() * sizeof(uint32_t)));
    return writer.Bytes();
}

// Opens `bytes` as a read-only memory stream named `name`.
inline void openMemory(dbtl::DData& stream, const char* name, const std::string& bytes)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(bytes.size() + 1);
    std::memcpy(block.Get(), bytes.data(), bytes.size());
    ASSERT_TRUE(stream.OpenMemory(name, block, static_cast<int64_t>(bytes.size()), dbtl::DData::kRead));
}
