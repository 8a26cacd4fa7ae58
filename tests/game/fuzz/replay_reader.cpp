// Plays arbitrary bytes as a replay file: the header check, both players'
// streams, then every recorded frame and one refresh past the end.
#include "base/kov/kovbase.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "base/lerr/lexcept_game.h"
#include "game/controller/controller_replay.h"
#include "game/file/file.h"
#include "game/replay/replay_reader.h"
#include "tests/base/fuzz/memory_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// The version openReplay checks the header against.
constexpr uint32_t kGameVersion = 1;

void throwOnFatal(int32_t level)
{
    if (level == KOV_REPORT_ERROR)
        throw LExceptGame{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One-time setup; the hook turns error-level reports into LExceptGame, so every failure below
    // ends the run through the catch.
    static MemoryFile* const replay = [] {
        kovBaseInit();
        kovReportSetSink([](int32_t, const char16_t*) {});
        kovReportSetHook(throwOnFatal);
        return new MemoryFile;
    }();
    static const std::u16string name = kovUtf8ToUtf16(replay->path());
    // Inputs the memory file cannot hold are skipped.
    if (!replay->assign(data, size))
        return 0;

    try {
        auto file = std::make_shared<File>();
        openReplay(*file, name.c_str(), kGameVersion);
        // Both controllers share the File; resetting the local pointer leaves them as its only
        // owners.
        std::unique_ptr<ControllerReplay> players[2];
        for (auto& player : players)
            player = std::make_unique<ControllerReplay>(file);
        file.reset();
        // The loop has no exit of its own; it ends when a refresh throws past the end of the
        // replay.
        for (;;) {
            for (auto& player : players)
                player->refresh();
        }
    } catch (const LExceptGame&) {
    }
    return 0;
}
