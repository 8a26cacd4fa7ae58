#pragma once

#include "squirrel/squirrel.h"

#include <cstdint>

class ScriptVMManager;
class System;
struct KOVRA_RAND;
struct KOVRA_TIMER;

// One screen of the game (a menu, a title, a battle). It owns the screen's
// frame timer, random generator and script machines; run() is the one
// frame loop of the program, which the System calls for each engine in
// turn.
class Engine {
public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Deletes the script machines (and their manager), the generator and
    // the timer.
    virtual ~Engine();

    // Binds the engine to its system and its script directory (interned
    // lower-cased, with a trailing '/').
    void init(System* system, const SQChar* directory);

    // Once before the first frame: 60 frames a second and the random seed,
    // the network peer's when there is one, else the clock. Overrides call
    // it first.
    virtual void setupResources();
    // One simulation step.
    virtual void update() {}
    // Draws the frame, between the depth clear and the present.
    virtual void draw() {}
    // Once the frame loop has ended as asked (quit set), as run() returns;
    // never after a frame that left with an error or a quit request, so
    // what it keeps is kept only for a screen that ran to its end. What it
    // keeps is one moment with the run's end: it puts all of it in place,
    // then calls runFinished at once; without that call the run ends as
    // finishRun returns.
    virtual void finishRun() {}
    // Once the set-up, a frame or finishRun has left with an error or a
    // quit request, before that error leaves run(), or once the process must
    // end in the middle of run() (abandonUnfinishedRun): the screen takes
    // back what only a run that ends may leave. It must not throw; the error
    // is already on its way. File work only, since the display may be gone.
    virtual void abandonRun() noexcept {}

    // The frame loop: returns once quit is set; leaves with LExceptGame when
    // the system's quit request is set, and with any error of a frame, after
    // abandonRun.
    void run();
    // For an end of the process that cuts run() short without leaving it
    // (the display lost, in a frame or in finishRun): abandonRun, once, while
    // run() is under way; nothing before it starts or once it has returned
    // or thrown.
    void abandonUnfinishedRun() noexcept;

    void setFps(int32_t fps);
    void setRandomSeed(uint32_t seed);

    System* system() const { return system_; }
    bool isQuit() const { return quit_; }
    void requestExit() { quit_ = true; }
    // Captures a numbered 24-bit BMP of the back buffer, "<prefix><n>.bmp",
    // every (span + 1)-th frame from frame `span` on; a null prefix turns
    // capturing off. The prefix is not owned.
    void setCapture(const SQChar* prefix, uint32_t span);
    void setTaskEnable(bool enable) { taskEnable_ = enable; }
    // The task-enable switch as it was at the start of this frame.
    bool isTaskEnable() const { return frameTaskEnable_; }
    uint32_t seed() const { return seed_; }
    KOVRA_RAND* random() const { return random_; }
    KOVRA_TIMER* timer() const { return timer_; }
    ScriptVMManager* manager() const { return manager_; }
    const SQChar* directory() const { return directory_; }

protected:
    // For finishRun, the moment what the run keeps is all in place: the run
    // has ended, and abandonUnfinishedRun takes nothing back from here on.
    // The lost display's end, which abandons the run, comes on the thread
    // whose call meets the display gone, the frame loop's for every call of
    // a run: nothing that asks the display may come between the placing and
    // this call.
    void runFinished() noexcept { running_ = false; }

private:
    // Set-up, the frames until quit is set, then finishRun.
    void runFrames();
    // Draws when the timer (or the peer) says so, always while capturing.
    bool shouldDraw() const;
    // Before a drawn frame: a device that needs it is reset, the viewport is
    // the whole back buffer and only the depth buffer is cleared, so what
    // draw() leaves uncovered keeps the last frame.
    void beginDraw();
    // Shows the back buffer; a missing, lost or failing device is reset.
    void present();
    // One frame of the renderer's sound-effect and effect managers.
    void stepManagers();
    void capture(uint32_t number);

    System* system_ = nullptr;
    bool quit_ = false;
    // From run()'s start until it returns, its finish has kept what it keeps
    // (runFinished) or abandonRun has run.
    bool running_ = false;
    const SQChar* capturePrefix_ = nullptr;
    uint32_t captureSpan_ = 0;
    uint32_t captureCounter_ = 0;
    KOVRA_TIMER* timer_ = nullptr;
    uint32_t seed_ = 0;
    KOVRA_RAND* random_ = nullptr;
    ScriptVMManager* manager_ = nullptr;
    bool taskEnable_ = false;
    bool frameTaskEnable_ = false;
    const SQChar* directory_ = nullptr;
};
