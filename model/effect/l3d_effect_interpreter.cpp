/*
 * Steps the parts of playing effects one frame at a time. StepPart first takes any pending jump,
 * either the part's own or a newer mark of its kind. Otherwise it advances the frame by one. It
 * then runs the events due, steps the channels and the world placement, refreshes the draw colour
 * when the image or colour changed, and ages the trail. _Jump defers, applies or broadcasts jumps
 * using the root's jump clock. _Spawn creates parts and steps non-root children at once. BeginTask
 * must reset the spawn and event budgets each Task, and the warning flags stay set until
 * ResetWarnings.
 */
#include "model/effect/l3d_effect_interpreter.h"

#include "base/lerr/lerr.h"
#include "model/anim/l3d_jump_plan.h"
#include "model/effect/l3d_effect_files.h"
#include "model/effect/l3d_effect_math.h"
#include "model/effect/l3d_effect_parts.h"
#include "model/random/l3d_random_range.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The first event of `def` at or after `frame`.
std::uint32_t FirstEventFrom(const L3D_EFFECT_PARTDEF* def, std::int32_t frame)
{
    const L3D_EFFECT_EVENT* events = def->events.Get();
    return l3dFirstEventFrom(def->eventCount, [events](std::uint32_t i) { return events[i].frame; }, frame);
}

void DropOldestSample(L3D_EFFECT_TRACKER* tracker)
{
    // Shifts every sample down one slot; callers call it only when count is at least 1, so with
    // count 1 nothing moves and count becomes 0.
    std::memmove(&tracker->samples[0], &tracker->samples[1], (tracker->count - 1) * sizeof(L3D_EFFECT_SAMPLE));
    --tracker->count;
}

} // namespace

void L3DEffectInterpreter::Create(L3DRenderer& owner)
{
    renderer_ = &owner;
}

void L3DEffectInterpreter::ResetWarnings()
{
    spawnCapWarned_ = false;
    spawnTaskCapWarned_ = false;
    eventCapWarned_ = false;
}

void L3DEffectInterpreter::BeginTask()
{
    spawnsLeft_ = kMaxSpawnsPerTask;
    eventsLeft_ = kMaxEventsPerTask;
}

std::int32_t L3DEffectInterpreter::_TakeJump(L3D_EFFECT_WORKPART* part)
{
    // The root part's own jumpFrame is its only jump source; jump marks apply only to parts that
    // are not the root part.
    std::int32_t to = part->jumpFrame;
    part->jumpFrame = -1;
    L3D_EFFECT_WORKROOT* root = part->root;
    if (part == &root->rootPart)
        return to;
    if (part->def->jumpMark != L3D_EFFECT_NO_JUMP_MARK)
        to = _TakeMark(part, to);
    // Recording the clock means marks stamped up to now are not taken again at later steps.
    part->jumpSeen = root->jumpClock;
    return to;
}

std::int32_t L3DEffectInterpreter::_TakeMark(const L3D_EFFECT_WORKPART* part, std::int32_t to) const
{
    const L3D_EFFECT_WORKROOT* root = part->root;
    // No kind jump has happened on this root since the part last looked, so the mark table is not
    // searched.
    if (root->jumpNewest <= part->jumpSeen)
        return to;
    // The later of the part's own jump and its definition's mark wins, as
    // the later write to jumpFrame would.
    const L3D_EFFECT_JUMPMARK* mark = parts_.jumpMarks.After(root, part->def->jumpMark, part->jumpSeen);
    // Both stamps come from the root's jump clock: with an own jump stamped 5 and a mark stamped
    // 7, the mark's frame wins; with no own jump (to < 0), any newer mark wins.
    if (mark && (to < 0 || mark->stamp > part->jumpStamp))
        return mark->frame;
    return to;
}

bool L3DEffectInterpreter::StepPart(L3D_EFFECT_WORKPART* part)
{
    ++workCount;
    const std::int32_t jumpTo = _TakeJump(part);
    if (jumpTo >= 0) {
        part->frame = jumpTo;
        // The index is recomputed so that events sitting exactly on the target frame run in this
        // same step.
        part->eventIndex = FirstEventFrom(part->def, part->frame);
    } else {
        part->frame = l3dEffectWrapAdd(part->frame, 1);
    }

    StepState step;
    // The index where this step's events began, which bounds the walk a later self jump builds.
    step.firstBegin = part->eventIndex;
    const L3D_EFFECT_PARTDEF* def = part->def;
    for (;;) {
        // A part whose events are all run, or that an event ended, is released without stepping
        // its channels.
        if (step.ended || part->eventIndex >= def->eventCount) {
            parts_.ReleasePart(part);
            return true;
        }
        const L3D_EFFECT_EVENT& event = def->events[part->eventIndex];
        // Events run in index order up to the first one due after the part's frame; that one and
        // the rest wait.
        if (event.frame > part->frame)
            break;
        if (eventsLeft_ == 0) {
            if (!eventCapWarned_)
                lLog(0, "[L3DEffectManager::_TaskPart] 1フレームのイベント数が上限(%u)に達したため残りを次のフレームに延期",
                     kMaxEventsPerTask);
            eventCapWarned_ = true;
            // The unrun event keeps its index, and its frame is already due, so it runs first in
            // the next Task.
            break;
        }
        --eventsLeft_;
        // The index advances before the event runs, so a jump inside _RunEvent that resets
        // eventIndex is not undone afterwards.
        ++part->eventIndex;
        ++workCount;
        _RunEvent(part, event, step);
        if (step.leave)
            break;
    }

    // The channels step before the placement so the world matrix uses this frame's translation,
    // scale and rotation.
    _StepChannels(part, step);
    _StepPlacement(part);
    if (step.changed)
        _StepDrawColor(part);
    if (part->tracker)
        _StepTrail(part);
    return false;
}

void L3DEffectInterpreter::_Jump(L3D_EFFECT_WORKPART* part, std::uint32_t frame, std::int32_t target, StepState& step)
{
    L3D_EFFECT_WORKROOT* root = part->root;
    const std::int32_t to = static_cast<std::int32_t>(frame);
    if (target == L3D_EFFECT_JUMP_SELF) {
        // The first jump closes the events this step ran before it. A jump
        // onto a frame the step has run already waits for the next step.
        if (!step.walk)
            step.walk.emplace(step.firstBegin, part->eventIndex);
        const std::uint32_t first = FirstEventFrom(part->def, to);
        // A jump onto a frame that has an event exactly there, which the walk over the
        // definition's jump plan refuses, is stored with a fresh stamp and ends the event loop;
        // _TakeJump applies it at the next step.
        if (first < part->def->eventCount && part->def->events[first].frame == to &&
            !step.walk->MayLand(first, part->def->jumpPlan)) {
            part->jumpFrame = to;
            part->jumpStamp = ++root->jumpClock;
            step.leave = true;
            return;
        }
        // Otherwise the jump happens inside this step, and the event loop goes on from the
        // target's first event.
        part->frame = to;
        part->eventIndex = first;
        return;
    }
    if (target == L3D_EFFECT_JUMP_ROOT) {
        // The root part picks this up in _TakeJump at its next step, with no stamp.
        root->rootPart.jumpFrame = to;
        return;
    }
    if (target < 0 || static_cast<std::uint32_t>(target) >= root->def->partCount)
        lErrFatal("[L3DEffectManager::_TaskPart] パーツ番号が範囲外(%d/%d)", static_cast<int>(target),
                  static_cast<int>(root->def->partCount));
    // Any live part of the target definition's kind, including this part if it is of that kind,
    // sees the new stamp above its jumpSeen and takes the frame at its next step; Set does nothing
    // when the kind has no live parts.
    root->jumpNewest = ++root->jumpClock;
    parts_.jumpMarks.Set(root, root->def->parts[static_cast<std::uint32_t>(target)].jumpMark, root->jumpNewest, to);
}

void L3DEffectInterpreter::_Spawn(L3D_EFFECT_WORKPART* part, std::uint32_t number)
{
    L3D_EFFECT_WORKROOT* root = part->root;
    if (number >= root->def->partCount)
        lErrFatal("[L3DEffectManager::_TaskPart] パーツ番号が範囲外(%u/%u)", number, root->def->partCount);
    // The live-parts cap is checked before the per-Task cap, and each logs only once until
    // ResetWarnings.
    if (parts_.liveCount >= L3DEffectParts::kMaxLiveParts) {
        if (!spawnCapWarned_)
            lLog(0, "[L3DEffectManager::_TaskPart] パーツ数が上限(%u)に達したため生成を省略",
                 L3DEffectParts::kMaxLiveParts);
        spawnCapWarned_ = true;
        return;
    }
    if (spawnsLeft_ == 0) {
        if (!spawnTaskCapWarned_)
            lLog(0, "[L3DEffectManager::_TaskPart] 1フレームのパーツ生成数が上限(%u)に達したため生成を省略",
                 kMaxSpawnsPerTask);
        spawnTaskCapWarned_ = true;
        return;
    }
    // The Task budget is spent only when a part is actually created.
    --spawnsLeft_;
    L3D_EFFECT_WORKPART* child = parts_.CreatePart(root, &root->def->parts[number], part->priority);
    // Parts spawned by the root part wait for their own step; others step at once, nested up to
    // kMaxSpawnDepth.
    if (part == &root->rootPart || spawnDepth_ >= kMaxSpawnDepth)
        return;
    // The guard raises the depth for the nested StepPart and lowers it again when that call
    // returns.
    struct Depth {
        std::uint32_t& depth;
        explicit Depth(std::uint32_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(spawnDepth_);
    StepPart(child);
}

void L3DEffectInterpreter::_StepChannels(L3D_EFFECT_WORKPART* part, StepState& step)
{
    if (part->drawMode == L3D_EFFECT_DRAW_SEQUENCE) {
        if (l3dEffectIntervalStep(part->imageTimer, part->imageInterval)) {
            part->image = l3dEffectWrapAdd(part->image, 1);
            // Also a sequence whose first image lies after its last holds
            // the first one.
            if (part->image >= part->imageLast)
                part->drawMode = L3D_EFFECT_DRAW_FIXED;
            step.changed = true;
        }
    } else if (part->drawMode == L3D_EFFECT_DRAW_RANDOM) {
        if (l3dEffectIntervalStep(part->imageTimer, part->imageInterval)) {
            part->image = l3dRandomRange(part->imageFirst, part->imageLast, renderer_->random);
            step.changed = true;
        }
    }

    // Mode 1 adds colorA every step, clamped to [0, 1], and always marks the draw colour due; mode
    // 2 draws colorA + r·colorB per channel without clamping.
    if (part->colorMode == 1) {
        for (int c = 0; c < 4; ++c)
            part->color[c] = std::clamp(part->color[c] + part->colorA[c], 0.0f, 1.0f);
        step.changed = true;
    } else if (part->colorMode == 2) {
        if (l3dEffectIntervalStep(part->colorTimer, part->colorInterval)) {
            for (int c = 0; c < 4; ++c)
                part->color[c] = part->colorA[c] + _Random() * part->colorB[c];
            step.changed = true;
        }
    }

    // Mode 1 moves by translationA every step; mode 2 sets translationA + r·translationB per axis
    // each time the interval elapses.
    if (part->translationMode == 1) {
        part->translation.x += part->translationA.x;
        part->translation.y += part->translationA.y;
        part->translation.z += part->translationA.z;
    } else if (part->translationMode == 2 &&
               l3dEffectIntervalStep(part->translationTimer, part->translationInterval)) {
        part->translation.x = part->translationA.x + _Random() * part->translationB.x;
        part->translation.y = part->translationA.y + _Random() * part->translationB.y;
        part->translation.z = part->translationA.z + _Random() * part->translationB.z;
    }

    if (part->scaleMode == 1) {
        part->scale.x += part->scaleA.x;
        part->scale.y += part->scaleA.y;
        part->scale.z += part->scaleA.z;
    } else if (part->scaleMode >= 2 && part->scaleMode <= L3D_EFFECT_SCALE_RANDOM1 &&
               l3dEffectIntervalStep(part->scaleTimer, part->scaleInterval)) {
        // x is always drawn first, then y, then z, so the generator's sequence, and with it any
        // replay, depends on this order.
        const float x = part->scaleA.x + _Random() * part->scaleB.x;
        if (part->scaleMode == 2) {
            const float y = part->scaleA.y + _Random() * part->scaleB.y;
            part->scale = LVec3{x, y, part->scaleA.z + _Random() * part->scaleB.z};
        } else if (part->scaleMode == L3D_EFFECT_SCALE_RANDOM2) {
            // Mode RANDOM2 shares x between x and y; the last branch gives a uniform scale.
            part->scale = LVec3{x, x, part->scaleA.z + _Random() * part->scaleB.z};
        } else {
            part->scale = LVec3{x, x, x};
        }
    }

    if (part->rotationMode == 1) {
        part->rotation = l3dEffectQuatMultiply(part->rotation, part->spin);
    } else if (part->rotationMode == 2 && l3dEffectIntervalStep(part->rotationTimer, part->rotationInterval)) {
        const LQuat turn = _RandomTurn(part->axisA, part->axisB, part->angleA, part->angleB);
        part->rotation = l3dEffectQuatMultiply(part->rotation, turn);
    }
}

void L3DEffectInterpreter::_StepPlacement(L3D_EFFECT_WORKPART* part)
{
    const L3DEffectRows turned =
        l3dEffectMultiplyRows(l3dEffectScalingRows(part->scale), l3dEffectRotationRows(part->rotation));
    const L3DEffectRows local = l3dEffectMultiplyRows(turned, l3dEffectTranslationRows(part->translation));

    L3D_EFFECT_WORKROOT* root = part->root;
    const LMat* parentMatrix = &part->parentMatrix;
    const LQuat* parentRotation = &part->parentRotation;
    if (part == &root->rootPart) {
        // The root part rebuilds its parent from the placement and follow state every step only
        // with EFFECT_FOLLOW; otherwise it keeps the frame-0 parent.
        if ((root->def->flags & EFFECT_FOLLOW) || part->frame == 0) {
            part->parentMatrix = l3dEffectMatOf(l3dEffectMultiplyRows(
                l3dEffectMultiplyRows(l3dEffectRowsOf(root->placement), l3dEffectRotationRows(root->followRotation)),
                l3dEffectTranslationRows(root->followPosition)));
            part->parentRotation = l3dEffectQuatMultiply(root->followRotation, root->rotation);
        }
    } else if (part->def->flags & PART_ATTACHED) {
        // The root part has stepped this frame before any of its children.
        parentMatrix = &root->rootPart.worldMatrix;
        parentRotation = &root->rootPart.worldPlacement.rotation;
    } else if (part->frame == 0) {
        // An unattached child copies the root part's parent only at frame 0, so it stays where it
        // was spawned when the root moves.
        part->parentMatrix = root->rootPart.parentMatrix;
        part->parentRotation = root->rootPart.parentRotation;
    }

    part->worldMatrix = l3dEffectMatOf(l3dEffectMultiplyRows(local, l3dEffectRowsOf(*parentMatrix)));
    const LQuat worldRotation = l3dEffectQuatMultiply(*parentRotation, part->rotation);
    const float w = part->worldMatrix.m[3][3];
    // The translation row is divided by w to leave homogeneous coordinates.
    const LVec3 p{part->worldMatrix.m[3][0] / w, part->worldMatrix.m[3][1] / w, part->worldMatrix.m[3][2] / w};
    L3D_PLACEMENT& placement = part->worldPlacement;
    // At frame 0 the previous position equals the current one, so delta starts at zero instead of
    // measuring from stale data.
    placement.previousPosition = part->frame != 0 ? placement.position : p;
    placement.position = p;
    placement.delta = LVec3{p.x - placement.previousPosition.x, p.y - placement.previousPosition.y,
                            p.z - placement.previousPosition.z};
    placement.previousRotation = part->frame != 0 ? placement.rotation : worldRotation;
    placement.rotation = worldRotation;
}

void L3DEffectInterpreter::_StepDrawColor(L3D_EFFECT_WORKPART* part)
{
    // The image number is checked against the files' table; out of range is fatal.
    if (part->image < 0 || static_cast<std::uint32_t>(part->image) >= files_.imageCount)
        lErrFatal("[L3DEffectManager::_TaskPart] img番号が不正(%d/%d)", static_cast<int>(part->image),
                  static_cast<int>(files_.imageCount));
    const L3D_EFFECT_IMAGE& image = files_.images[static_cast<std::uint32_t>(part->image)];
    for (int c = 0; c < 4; ++c)
        part->drawColor[c] = image.color[c] * part->color[c];
}

void L3DEffectInterpreter::_StepTrail(L3D_EFFECT_WORKPART* part)
{
    L3D_EFFECT_TRACKER* tracker = part->tracker;
    // A part that draws nothing, or whose model is not a trail, keeps no samples.
    if (part->drawMode == L3D_EFFECT_DRAW_NONE || part->model != L3D_EFFECT_MODEL_TRAIL) {
        tracker->count = 0;
        return;
    }
    const L3D_EFFECT_WORKROOT* root = part->root;
    tracker->timer = l3dEffectWrapAdd(tracker->timer, -1);
    // A sample is taken when the countdown reaches zero or the trail is empty, and the countdown
    // restarts at the interval.
    if (tracker->timer <= 0 || tracker->count == 0) {
        tracker->timer = tracker->interval;
        // Samples are taken only while the root has both trail ends set.
        if (root->trailA && root->trailB) {
            if (tracker->count == L3D_EFFECT_SAMPLE_COUNT)
                DropOldestSample(tracker);
            tracker->samples[tracker->count++] =
                L3D_EFFECT_SAMPLE{tracker->life, root->trailA->position, root->trailB->position};
        }
    }
    // Every sample except the newest ages by one, and only the oldest is checked, so at most one
    // sample expires per step.
    for (std::uint32_t i = 0; i + 1 < tracker->count; ++i)
        tracker->samples[i].life = l3dEffectWrapAdd(tracker->samples[i].life, -1);
    if (tracker->count != 0 && tracker->samples[0].life < 0)
        DropOldestSample(tracker);
}
