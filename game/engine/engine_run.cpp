// The frame loop of an engine: stepping, drawing, presenting and capturing.

#include "game/engine/engine.h"

#include "game/engine/float_control.h"
#include "game/net/net.h"
#include "game/report/game_report.h"
#include "game/script/script_vm_manager.h"
#include "game/system/system.h"

#include "base/dbtl/ddata.h"
#include "base/kov/kovthread.h"
#include "base/kov/kovtimer.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <string>
#include <utility>

namespace {

// Units (and bytes) of a capture file name, terminator included.
constexpr size_t CAPTURE_NAME_CAPACITY = 128;

[[noreturn]] void captureFailed(const std::u16string& name)
{
    gameFatal(u"Error: [%s] レンダリング結果をファイルに保存できませんでした(%ls)", "Engine::run", name);
}

} // namespace

bool Engine::shouldDraw() const
{
    Net* net = system_->net();
    const bool paced = net && net->isPeerPaced();
    const bool drawn = paced ? net->isFrameWaited() : !timer_->skip;
    // A frame is drawn when the network paces by the peer and the frame was waited for, or
    // otherwise when the timer is not skipping it. Capturing forces every frame to be drawn, so no
    // saved frame is left undrawn.
    return drawn || capturePrefix_ != nullptr;
}

void Engine::capture(uint32_t number)
{
    // Example: the prefix u"shot" and the number 12 give u"shot12.bmp".
    std::u16string name = capturePrefix_;
    const std::string digits = std::to_string(number);
    name.append(digits.begin(), digits.end());
    name += u".bmp";
    const std::string path = text::utf16ToSjis(name);
    // Both the UTF-16 name and its Shift-JIS path must stay below 128 units, terminator included,
    // or the run ends fatally.
    if (name.size() >= CAPTURE_NAME_CAPACITY || path.size() >= CAPTURE_NAME_CAPACITY)
        captureFailed(name);
    dbtl::DData stream;
    lfmOpenData(path.c_str(), stream, dbtl::DData::kWrite | dbtl::DData::kCreateAlways);
    const bool saved = system_->device().SaveScreenShot(stream);
    // The stream is closed before the result is checked, so a failed save does not leave the file
    // open.
    stream.Close();
    if (!saved)
        captureFailed(name);
}

void Engine::beginDraw()
{
    L3DDevice& device = system_->device();
    // Every drawn frame starts with a device reset that keeps the current windowed mode. The depth
    // buffer is cleared only when a device object exists.
    device.Reset(device.windowed != 0);
    device.SetDefaultViewport();
    if (device.device)
        device.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void Engine::present()
{
    L3DDevice& device = system_->device();
    // The frame is presented only with a device object that is not lost. A missing device, a lost
    // device or a failed Present all fall through to a reset.
    if (device.device && !device.lost && SUCCEEDED(device.device->Present(nullptr, nullptr, nullptr, nullptr)))
        return;
    device.Reset(device.windowed != 0);
}

void Engine::stepManagers()
{
    const L3DRenderer* renderer = system_->renderer().Get();
    // Without a renderer there are no sound or effect managers to step.
    if (!renderer)
        return;
    if (LSeManager* sounds = l3dGetSeManager(*renderer))
        sounds->Update();
    if (L3DEffectManager* effects = l3dGetEffectManager(*renderer))
        effects->Task();
}

void Engine::run()
{
    // running_ marks a run in progress. If runFrames throws, the run is abandoned once and the
    // exception is rethrown. A normal end clears the flag without abandoning.
    running_ = true;
    try {
        runFrames();
    } catch (...) {
        abandonUnfinishedRun();
        throw;
    }
    running_ = false;
}

void Engine::abandonUnfinishedRun() noexcept
{
    // std::exchange clears the flag and reports whether it was set, so abandonRun runs at most
    // once per run.
    if (std::exchange(running_, false))
        abandonRun();
}

void Engine::runFrames()
{
    // Resources are set up and renderer playback is stopped before the network handshake. The
    // clock then starts from a reset.
    setupResources();
    if (L3DRenderer* renderer = system_->renderer().Get())
        renderer->StopAll();
    Net* net = system_->net();
    if (net)
        net->handshake();
    kovTimerReset(timer_);
    bool firstFrame = true;
    uint32_t captureNumber = 0;
    while (!quit_) {
        // The float mode is set again at the top of every frame, before any update runs.
        gameSetFloatControl();
        // The task switch is latched here, so a change made during update takes effect only in the
        // next frame.
        frameTaskEnable_ = taskEnable_;
        system_->pollFrame();
        // Errors deferred from other threads are rethrown here, before the frame's update runs.
        kovThreadRethrowDeferred();
        if (system_->isQuitRequested())
            lErrThrow();
        update();
        manager_->collectGarbageStep();
        if (frameTaskEnable_)
            stepManagers();

        const bool drawn = shouldDraw();
        if (drawn) {
            beginDraw();
            draw();
        }
        if (capturePrefix_) {
            // Once capturing, a capture is followed by captureSpan_ frames without one. With a
            // span of 2, frames are captured, skipped, skipped, then captured again, numbered from
            // 0.
            if (captureCounter_ == captureSpan_) {
                capture(captureNumber++);
                captureCounter_ = 0;
            } else {
                ++captureCounter_;
            }
        }
        if (net) {
            // Under network play the frame rate offset and the wait time from the net adjust the
            // timer before it steps.
            kovTimerSetFps(timer_, net->getFrameRateOffset());
            kovTimerAddDelay(timer_, net->getWaitTime());
        }
        kovTimerStep(timer_);
        if (drawn)
            present();
        // A peer-paced frame skips the timer's wait.
        if (!(net && net->isPeerPaced()))
            kovTimerWaitFrame(timer_);
        if (firstFrame) {
            firstFrame = false;
            if (net)
                net->startSync();
            // Later frames are then timed from the end of the first frame, and sync starts only
            // after one whole frame has run.
            kovTimerReset(timer_);
        }
    }
    // This is reached only after quit_ is set. A throw skips stopSync and finishRun and goes
    // through run's handler.
    if (net)
        net->stopSync();
    finishRun();
}
