// The faceoff program as the network play test runs it: the real start-up
// and shut-down around a chain of engines whose local inputs follow a
// script (the keyboard gives way to a scripted device), each frame logging
// the masks the trackers of players 0 and 1 read. With
// FACEOFF_NET_PLAY_ENDLESS set the first engine runs until the game ends.
#include "net_play_script.h"

#include "base/dbtl/dmain.h"
#include "base/kov/kovreport.h"
#include "game/engine/engine.h"
#include "game/input/input_engine.h"
#include "game/net/net.h"
#include "game/startup/app_main.h"
#include "game/system/system.h"
#include "image/load/dsusie.h"
#include "platform/input/kovinput.h"

#include <cstdlib>

namespace {

uint32_t side = 0;
uint32_t currentEngine = 0;
uint32_t frame = 0;

// Polled once a frame by the input engine, before the exchange reads row 0.
void pollScript(void*)
{
    ++frame;
}

uint32_t countScript(void*)
{
    return 16;
}

uint32_t analogScript(void*, uint32_t)
{
    return 0;
}

float valueScript(void*, uint32_t input)
{
    return (netPlayInputs(side, currentEngine, frame) >> input) & 1 ? 1.0f : 0.0f;
}

uint32_t trackerMask(KOVRA_INPUT* tracker)
{
    kovInputUpdate(tracker);
    uint32_t mask = 0;
    for (uint32_t i = 0; i < tracker->count; ++i) {
        if (tracker->values[i] >= 0.5f)
            mask |= 1u << i;
    }
    return mask;
}

class ScriptedEngine : public Engine {
public:
    ScriptedEngine(uint32_t index, bool endless) : index_(index), endless_(endless) {}

    void setupResources() override
    {
        Engine::setupResources();
        currentEngine = index_;
        frame = 0;
    }

    void update() override
    {
        System& game = *system();
        kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] engine %u frame %u masks %u %u", "netplay", index_, frame,
            trackerMask(game.tracker(0)), trackerMask(game.tracker(1)));
        if (endless_ || frame < NET_PLAY_FRAMES[index_])
            return;
        if (index_ + 1 < NET_PLAY_ENGINES) {
            auto* next = new ScriptedEngine(index_ + 1, false);
            next->init(&game, u"start");
            game.setNextEngine(next);
        }
        requestExit();
    }

private:
    uint32_t index_;
    bool endless_;
};

Engine* firstEngine(System& system)
{
    side = system.net() ? static_cast<uint32_t>(system.net()->getSyncId()) : 0;
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] side %u trackers %u %u %u %u", "netplay", side,
        system.tracker(0) != nullptr, system.tracker(1) != nullptr, system.tracker(2) != nullptr,
        system.tracker(3) != nullptr);
    // The input engine skips a device whose record is null.
    static int scriptRecord;
    system.input()->setKeyboard(
        KOVRA_INPUT_DEVICE{&scriptRecord, pollScript, countScript, analogScript, valueScript}, 0);
    auto* engine = new ScriptedEngine(0, std::getenv("FACEOFF_NET_PLAY_ENDLESS") != nullptr);
    engine->init(&system, u"start");
    return engine;
}

int driverMain()
{
    return appMainWith(firstEngine);
}

} // namespace

int main(int argc, char** argv)
{
    return dbtl::DProgramMain(argc, argv, {driverMain, _DSusieInit, _DSusieTerm});
}
