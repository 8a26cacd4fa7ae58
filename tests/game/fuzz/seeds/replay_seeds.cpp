// Seeds of the replay reader's fuzz target, written by ReplayWriter into the
// directory given: battles of a few lengths, players with and without input,
// digital and analogue histories.
#include "base/kov/kovbase.h"
#include "base/kov/kovutf8.h"
#include "game/controller/controller.h"
#include "game/controller/controller_input.h"
#include "game/replay/replay_writer.h"
#include "platform/input/kovinput.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// The game version the fuzz target expects.
constexpr uint32_t kGameVersion = 1;

// A pad whose inputs follow the frame number, so that the histories hold
// presses, holds and releases.
struct PatternPad {
    uint32_t frame = 0;
    KOVRA_INPUT_DEVICE interface()
    {
        return {this, [](void* d) { ++static_cast<PatternPad*>(d)->frame; }, [](void*) { return 8u; },
            [](void*, uint32_t i) { return i % 2; },
            [](void* d, uint32_t i) {
                const uint32_t frame = static_cast<PatternPad*>(d)->frame;
                return (frame / (i + 2)) % 3 == 0 ? 1.0f : static_cast<float>(frame % 5) / 4.0f;
            }};
    }
};

void Record(const std::string& path, uint32_t frames, HistoryKind kind, bool secondHasInput)
{
    PatternPad pads[2];
    const KOVRA_INPUT_DEVICE devices[2] = {pads[0].interface(), pads[1].interface()};
    auto first = kovInputCreate({&devices[0], 20, 10});
    auto second = kovInputCreate({&devices[1], 20, 10});
    ReplayWriter writer(kovUtf8ToUtf16(path).c_str(), kGameVersion, frames * 7919);
    ControllerInput player0(kind, *first);
    ControllerInput player1Input(kind, *second);
    ControllerNone player1None(kind);
    Controller& player1 = secondHasInput ? static_cast<Controller&>(player1Input) : player1None;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        player0.refresh();
        player1.refresh();
    }
    const Controller* players[] = {&player0, &player1};
    writer.finish(players);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay_seeds DIRECTORY\n");
        return 2;
    }
    kovBaseInit();
    const std::string directory = argv[1];
    try {
        Record(directory + "/empty.rpl", 0, HistoryKind::Digital, false);
        Record(directory + "/short.rpl", 30, HistoryKind::Digital, true);
        Record(directory + "/alone.rpl", 200, HistoryKind::Digital, false);
        Record(directory + "/analogue.rpl", 120, HistoryKind::DigitalAnalog, true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "replay_seeds: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "replay_seeds: a replay could not be written\n");
        return 1;
    }
    return 0;
}
