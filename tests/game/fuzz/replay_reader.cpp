// Plays arbitrary bytes as a replay file: the header check, both players'
// streams, then every recorded frame and one refresh past the end.
#include "base/kov/kovbase.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "base/lerr/lexcept_game.h"
#include "game/controller/controller_replay.h"
#include "game/file/file.h"
#include "game/replay/replay_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr uint32_t kGameVersion = 1;

void throwOnFatal(int32_t level)
{
    if (level == KOV_REPORT_ERROR)
        throw LExceptGame{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string name = [] {
        kovBaseInit();
        kovReportSetSink([](int32_t, const char16_t*) {});
        kovReportSetHook(throwOnFatal);
        return kovUtf8ToUtf16("/tmp/replay_reader_fuzz_" + std::to_string(getpid()) + ".bin");
    }();
    FILE* out = std::fopen(kovUtf16ToUtf8(name).c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    try {
        File file;
        openReplay(file, name.c_str(), kGameVersion);
        std::unique_ptr<ControllerReplay> players[2];
        for (auto& player : players)
            player = std::make_unique<ControllerReplay>(file);
        file.close();
        for (;;) {
            for (auto& player : players)
                player->refresh();
        }
    } catch (const LExceptGame&) {
    }
    return 0;
}
