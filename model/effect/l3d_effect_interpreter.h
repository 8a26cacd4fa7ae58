#pragma once

#include "model/anim/l3d_jump_plan.h"
#include "model/effect/l3d_effect_data.h"
#include "model/effect/l3d_effect_parts.h"
#include "model/effect/l3d_effect_work.h"
#include "render/math/l3dmath.h"

#include <cstdint>
#include <optional>

class L3DEffectFiles;
class L3DRenderer;
class LSeManager;

// Steps the parts of playing effects a frame at a time: the events due by
// the part's frame, then its image, colour, move, scale and turn channels,
// its place in the world, its draw colour and its trail. Parts spawned by a
// part step at once, up to a depth; a Task spawns at most as many parts as
// may live, so that parts which spawn and end at once cost no more than the
// cap allows, and runs at most a fixed number of events, so that many parts
// of many events cost no more either. Broken scripts are fatal engine
// errors. Main thread only.
class L3DEffectInterpreter {
public:
    // How deeply parts spawned by parts step at once inside one step.
    static constexpr std::uint32_t kMaxSpawnDepth = 16;
    // The most parts spawned in one Task; a spawn beyond it is skipped.
    static constexpr std::uint32_t kMaxSpawnsPerTask = L3DEffectParts::kMaxLiveParts;
    // The most events run in one Task, two for each part that may live: the
    // demo's effects run a dozen at most. Past it the parts still step, and
    // the events due wait in their place for the next Task.
    static constexpr std::uint32_t kMaxEventsPerTask = 2 * L3DEffectParts::kMaxLiveParts;

    // Reads the images of `files`; takes and releases parts from `parts`.
    L3DEffectInterpreter(const L3DEffectFiles& files, L3DEffectParts& parts) : files_(files), parts_(parts) {}
    L3DEffectInterpreter(const L3DEffectInterpreter&) = delete;
    L3DEffectInterpreter& operator=(const L3DEffectInterpreter&) = delete;

    // Keeps the renderer, whose generator and sound-effect manager the steps
    // use, without counting it.
    void Create(L3DRenderer& owner);
    // The next spawn refused for either cap, and the next event put off, is
    // logged again.
    void ResetWarnings();
    // Starts a Task's count of spawns and events.
    void BeginTask();

    // Steps one part a frame; true when it ended (and was released).
    bool StepPart(L3D_EFFECT_WORKPART* part);

    // What the steps have cost so far, for tests to bound: one for each
    // step and each event run.
    std::uint64_t workCount = 0;

private:
    // What one step of a part has seen so far.
    struct StepState {
        bool changed = false; // the image or the colour: the draw colour is due
        bool ended = false;
        bool leave = false; // the event loop stops for this step
        std::uint32_t firstBegin = 0; // the first event the step looked at
        std::optional<L3DJumpWalk> walk; // from the step's first jump of the part itself
    };

    void _RunEvent(L3D_EFFECT_WORKPART* part, const L3D_EFFECT_EVENT& event, StepState& step);
    void _Spawn(L3D_EFFECT_WORKPART* part, std::uint32_t number);
    void _Jump(L3D_EFFECT_WORKPART* part, std::uint32_t frame, std::int32_t target, StepState& step);
    // The frame the part's step starts from by a jump, or -1; takes it.
    std::int32_t _TakeJump(L3D_EFFECT_WORKPART* part);
    // The same for a part of a kind that events jump, whose own jump is
    // `to`: the mark of its kind, if that is later. Kept out of the step's
    // code, so that the parts of the other kinds read no more than they use.
    [[gnu::noinline]] std::int32_t _TakeMark(const L3D_EFFECT_WORKPART* part, std::int32_t to) const;
    void _StartTrail(L3D_EFFECT_WORKPART* part, std::int32_t life, std::int32_t interval);
    void _PlaySound(L3D_EFFECT_WORKPART* part, std::uint32_t group, std::uint32_t number);
    // The channel steps after the events.
    void _StepChannels(L3D_EFFECT_WORKPART* part, StepState& step);
    void _StepPlacement(L3D_EFFECT_WORKPART* part);
    void _StepDrawColor(L3D_EFFECT_WORKPART* part);
    void _StepTrail(L3D_EFFECT_WORKPART* part);
    // A real in [0, 1) from the renderer's generator.
    float _Random();
    // A random rotation (identity below the thresholds).
    LQuat _RandomTurn(const LVec3& axisA, const LVec3& axisB, float angleA, float angleB);
    // a + r w for each of n interleaved pairs (a, w) from slot `first`.
    void _RandomPairs(const L3D_EFFECT_EVENT& event, std::uint32_t first, std::uint32_t n, float* out);
    // The renderer's sound-effect manager, or null.
    LSeManager* _GetSeManager() const;

    const L3DEffectFiles& files_;
    L3DEffectParts& parts_;
    L3DRenderer* renderer_ = nullptr;
    std::uint32_t spawnDepth_ = 0;
    std::uint32_t spawnsLeft_ = kMaxSpawnsPerTask;
    std::uint32_t eventsLeft_ = kMaxEventsPerTask;
    // What a cap cut is logged at level 0, which the game's log keeps, and
    // once for each cap until the effects are released, so that an effect
    // that stays at a cap does not flood the log.
    bool spawnCapWarned_ = false;
    bool spawnTaskCapWarned_ = false;
    bool eventCapWarned_ = false;
};
