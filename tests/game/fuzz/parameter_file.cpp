// Reads arbitrary bytes as the parameter file, then writes what was read
// and reads that back, which must give the same parameters.
#include "base/kov/kovbase.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "base/lerr/lexcept_game.h"
#include "game/system/system.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

void throwOnFatal(int32_t level)
{
    if (level == KOV_REPORT_ERROR)
        throw LExceptGame{};
}

// In the run's own temporary directory, removed when the run ends.
const std::string& parameterPath()
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("parameter_file_fuzz_" + std::to_string(getpid()) + ".prm")).string();
    return path;
}

void removeParameterFile()
{
    std::remove(parameterPath().c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string name = [] {
        kovBaseInit();
        kovReportSetSink([](int32_t, const char16_t*) {});
        kovReportSetHook(throwOnFatal);
        // The path is made before the handler is registered, so that it is
        // destroyed after the handler has run.
        const std::string& path = parameterPath();
        std::atexit(removeParameterFile);
        return kovUtf8ToUtf16(path);
    }();
    FILE* out = std::fopen(parameterPath().c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    System first;
    try {
        first.loadParameters(name.c_str());
    } catch (const LExceptGame&) {
        return 0;
    }
    first.saveParameters(name.c_str());
    System second;
    second.loadParameters(name.c_str());
    if (second.integerParameters() != first.integerParameters() || second.stringParameters() != first.stringParameters())
        std::abort();
    return 0;
}
