#include "game/system/system.h"

#include "game/engine/engine.h"
#include "game/input/input_engine.h"
#include "game/net/net.h"
#include "game/script/script_vm_manager.h"

#include "base/kov/kovmsw.h"
#include "platform/msw/lost_display.h"
#include "platform/msw/main_window.h"
#include "render/renderer/l3d_renderer.h"
#include "sound/bgm_player.h"

System* gSystem = nullptr;

namespace {

// The System whose parameters a lost display saves before the end.
System* rescuedSystem = nullptr;

// The running engine takes back first what only a run that ends may leave
// (a battle's results, its replay), as on the error path: the process ends
// without the run ever reaching its end.
void saveParametersForLostDisplay()
{
    if (!rescuedSystem)
        return;
    if (Engine* engine = rescuedSystem->currentEngine())
        engine->abandonUnfinishedRun();
    rescuedSystem->shutdown();
}

} // namespace

System::System() : manager_(std::make_unique<ScriptVMManager>())
{
    rescuedSystem = this;
    msw::setLostDisplayRescue(saveParametersForLostDisplay);
}

System::~System()
{
    if (rescuedSystem == this) {
        msw::setLostDisplayRescue(nullptr);
        rescuedSystem = nullptr;
    }
    next_.reset();
    current_.reset();
    integers_.clear();
    strings_.clear();
    music_.reset();
    kovMswMainWindow = nullptr;
    for (std::unique_ptr<KOVRA_INPUT>& tracker : trackers_)
        tracker.reset();
    net_.reset();
    input_.reset();
    renderer_.Release();
    sound_.Release();
    device_.Release();
    if (window_) {
        kovMswWindowDestroy(window_);
        window_ = nullptr;
    }
    manager_.reset();
    flags_ = 0;
}

void System::run()
{
    while (next_) {
        current_ = std::move(next_);
        current_->run();
        current_.reset();
        resetRenderer();
    }
}

void System::setNextEngine(Engine* engine)
{
    next_.reset(engine);
}

void System::setNet(std::unique_ptr<Net> net)
{
    net_ = std::move(net);
}

void System::setMusic(std::unique_ptr<BgmPlayer> music)
{
    music_ = std::move(music);
}

void System::setTracker(uint32_t player, std::unique_ptr<KOVRA_INPUT> tracker)
{
    trackers_[player] = std::move(tracker);
}

void System::resizeIntegerParameters(uint32_t n)
{
    if (n > integers_.size())
        integers_.resize(n, 0);
}

void System::resizeStringParameters(uint32_t n)
{
    if (n > strings_.size())
        strings_.resize(n);
}
