// Reads any bytes as the side file of an image. An empty corpus directory
// given on the command line is seeded with side files of every option.
#include "base/kov/kovbase.h"
#include "base/kov/kovfile.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "platform/kovimage/kovimage.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const seeds[] = {
    "@prop alpha\r\n",
    "\xEF\xBB\xBF; comment\r\n\r\n  @PROP noalpha cellCount=\"0x10 010\" blend=AddAlpha\r\n",
    "@prop cellCount=4 blend=rmul\n@prop blend=glow cellCount=\"3 2\"\n",
    "@prop blend\xEF\xBC\x9D\xE2\x80\x9Dmul\xE2\x80\x9D cellCount=\\3\n@prop shiny\n",
    "sprite x=1\n",
    "@prop cellCount=\"4294967295 -1\" noalpha alpha\r@prop blend=none\n\r",
};

void seedEmptyCorpora(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::error_code ignored;
        const fs::path directory = argv[i];
        if (argv[i][0] == '-' || !fs::is_directory(directory, ignored) || !fs::is_empty(directory, ignored))
            continue;
        int n = 0;
        for (const char* seed : seeds)
            std::ofstream(directory / ("seed" + std::to_string(n++)), std::ios::binary) << seed;
    }
}

fs::path& workDirectory()
{
    static fs::path directory = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-ait-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return directory;
}

void quiet(int32_t, const char16_t*) {}

void removeWorkDirectory()
{
    std::error_code ignored;
    fs::remove_all(workDirectory(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    seedEmptyCorpora(*argc, *argv);
    kovBaseInit();
    kovReportSetSink(quiet);
    std::ofstream(workDirectory() / "image.png", std::ios::binary);
    std::atexit(removeWorkDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(workDirectory() / "image.ait", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::u16string path = kovUtf8ToUtf16((workDirectory() / "image.png").string());
    KovFileHandle image(kovFileOpen(KOV_FILE_READ, path.c_str(), 0));
    if (!image.get())
        __builtin_trap();
    KOVRA_IMAGE_INFO info{};
    info.width = 96;
    info.height = 64;
    _kovImageLoadCommonInfo(&info, image.get());
    if (info.cellCountX == 0 || info.cellCountY == 0 || info.blend > KOV_IMAGE_BLEND_RMUL
        || info.cellWidth != 96 / info.cellCountX || info.cellHeight != 64 / info.cellCountY || info.extra != 1)
        __builtin_trap();
    return 0;
}
