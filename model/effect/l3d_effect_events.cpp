// The effect interpreter's events: what each of the kinds does to a part.
#include "model/effect/l3d_effect_interpreter.h"

#include "base/lerr/lerr.h"
#include "model/effect/l3d_effect_math.h"
#include "model/effect/l3d_effect_parts.h"
#include "model/random/l3d_random_range.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <cmath>

namespace {

// An angle, or an axis's summed absolute components, below this counts as zero and yields the
// identity turn.
constexpr float kTurnThreshold = 0.000001f;

// Three consecutive float slots, starting at first.
LVec3 Vec3(const L3D_EFFECT_EVENT& event, std::uint32_t first)
{
    return LVec3{event.F(first), event.F(first + 1), event.F(first + 2)};
}

// The a and w of three interleaved pairs.
void PairVectors(const L3D_EFFECT_EVENT& event, LVec3& a, LVec3& w)
{
    // Slots 0, 2 and 4 are the bases and 1, 3 and 5 the ranges, as the RANDOM and PICK events
    // store them.
    a = LVec3{event.F(0), event.F(2), event.F(4)};
    w = LVec3{event.F(1), event.F(3), event.F(5)};
}

LQuat Quat(const L3D_EFFECT_EVENT& event)
{
    return LQuat{event.F(0), event.F(1), event.F(2), event.F(3)};
}

} // namespace

LSeManager* L3DEffectInterpreter::_GetSeManager() const
{
    // With no renderer there is no sound manager, and _PlaySound does nothing.
    return renderer_ ? l3dGetSeManager(*renderer_) : nullptr;
}

// Next() >> 8 at its largest, 0xFFFFFF, gives 16777215/16777216, just below 1; zero gives 0.
float L3DEffectInterpreter::_Random()
{
    // The top 24 bits: every value is exact in single precision and below 1.
    return static_cast<float>(renderer_->random.Next() >> 8) * (1.0f / 16777216.0f);
}

// The pairs alternate base and range from slot first. For example, base 1 and range 2 give a value
// in [1, 3).
void L3DEffectInterpreter::_RandomPairs(const L3D_EFFECT_EVENT& event, std::uint32_t first, std::uint32_t n, float* out)
{
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = event.F(first + 2 * i) + _Random() * event.F(first + 2 * i + 1);
}

LQuat L3DEffectInterpreter::_RandomTurn(const LVec3& axisA, const LVec3& axisB, float angleA, float angleB)
{
    const LQuat identity{0, 0, 0, 1};
    // The random draws run angle first, then x, y and z. A near-zero angle returns after one draw,
    // which shifts the shared sequence for later events.
    const float angle = angleA + _Random() * angleB;
    if (std::fabs(angle) < kTurnThreshold)
        return identity;
    LVec3 axis;
    axis.x = axisA.x + _Random() * axisB.x;
    axis.y = axisA.y + _Random() * axisB.y;
    axis.z = axisA.z + _Random() * axisB.z;
    // An axis this short cannot be normalised, so no turn is made.
    if (std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z) < kTurnThreshold)
        return identity;
    l3dVec3Normalize(axis, axis);
    LQuat turn;
    l3dQuatRotationAxis(turn, axis, angle);
    return turn;
}

void L3DEffectInterpreter::_StartTrail(L3D_EFFECT_WORKPART* part, std::int32_t life, std::int32_t interval)
{
    // The tracker is taken from the pool once and reused by later TRAIL events, which restart its
    // timer and count.
    if (!part->tracker)
        part->tracker = parts_.trackers.Take();
    L3D_EFFECT_TRACKER* tracker = part->tracker;
    tracker->timer = 1;
    tracker->life = life;
    // A life of 0 or below stores 0 rather than dividing by it.
    tracker->invLife = life > 0 ? 1.0f / static_cast<float>(life) : 0.0f;
    tracker->interval = interval;
    tracker->count = 0;
}

void L3DEffectInterpreter::_PlaySound(L3D_EFFECT_WORKPART* part, std::uint32_t group, std::uint32_t number)
{
    LSeManager* se = _GetSeManager();
    const L3D_EFFECT_DATA* data = part->root->data;
    // A group number beyond the file's sound groups is ignored without a message.
    if (!se || group >= data->seGroups.count)
        return;
    se->Play(data->seGroups.items[group], number, part, l3dSeSource(part->worldPlacement));
}

void L3DEffectInterpreter::_RunEvent(L3D_EFFECT_WORKPART* part, const L3D_EFFECT_EVENT& event, StepState& step)
{
    float values[4];
    switch (event.type) {
    // ended and changed are read by the caller once the event returns.
    case EFFECT_EVENT_END:
        step.ended = true;
        break;
    case EFFECT_EVENT_JUMP:
        _Jump(part, event.U(0), event.S(1), step);
        break;
    case EFFECT_EVENT_SPAWN:
        _Spawn(part, event.U(0));
        break;
    case EFFECT_EVENT_IMAGE:
        // The priority is the base plus the event's slot, by wrapping add. For example, base 10
        // and slot -3 give 7.
        parts_.SetPartPriority(part, l3dEffectWrapAdd(part->basePriority, event.S(2)));
        part->image = event.S(0);
        part->model = event.S(1);
        part->drawMode = L3D_EFFECT_DRAW_FIXED;
        step.changed = true;
        break;
    case EFFECT_EVENT_IMAGE_SEQUENCE:
    case EFFECT_EVENT_IMAGE_RANDOM:
        parts_.SetPartPriority(part, l3dEffectWrapAdd(part->basePriority, event.S(4)));
        part->imageFirst = event.S(0);
        part->imageLast = event.S(1);
        part->imageInterval = event.S(2);
        part->model = event.S(3);
        part->imageTimer = 0;
        if (event.type == EFFECT_EVENT_IMAGE_SEQUENCE) {
            // The image is set one before the first, so with imageFirst 0 the part names image -1,
            // which Draw skips.
            part->image = l3dEffectWrapAdd(part->imageFirst, -1);
            part->drawMode = L3D_EFFECT_DRAW_SEQUENCE;
        } else {
            part->drawMode = L3D_EFFECT_DRAW_RANDOM;
        }
        break;
    case EFFECT_EVENT_IMAGE_PICK:
        parts_.SetPartPriority(part, l3dEffectWrapAdd(part->basePriority, event.S(3)));
        part->image = l3dRandomRange(event.S(0), event.S(1), renderer_->random);
        part->model = event.S(2);
        part->drawMode = L3D_EFFECT_DRAW_FIXED;
        step.changed = true;
        break;
    case EFFECT_EVENT_IMAGE_STOP:
        // Stopping holds the current image; a part that draws nothing stays that way.
        if (part->drawMode != L3D_EFFECT_DRAW_NONE)
            part->drawMode = L3D_EFFECT_DRAW_FIXED;
        break;
    case EFFECT_EVENT_COLOR:
        for (int c = 0; c < 4; ++c)
            part->color[c] = event.F(c);
        // The mode tells which of color, colorA or colorA/colorB with colorInterval the part works
        // from: 0, 1 or 2.
        part->colorMode = 0;
        step.changed = true;
        break;
    case EFFECT_EVENT_COLOR_ADD:
        for (int c = 0; c < 4; ++c)
            part->colorA[c] = event.F(c);
        part->colorMode = 1;
        break;
    case EFFECT_EVENT_COLOR_RANDOM:
        for (int c = 0; c < 4; ++c) {
            // Slots alternate base and range per channel, from red at 0 to alpha at 6; slot 8 is
            // the interval.
            part->colorA[c] = event.F(2 * c);
            part->colorB[c] = event.F(2 * c + 1);
        }
        part->colorInterval = event.S(8);
        part->colorTimer = 0;
        part->colorMode = 2;
        break;
    case EFFECT_EVENT_COLOR_PICK:
        _RandomPairs(event, 0, 4, part->color);
        part->colorMode = 0;
        step.changed = true;
        break;
    case EFFECT_EVENT_COLOR_STOP:
        part->colorMode = 0;
        break;
    case EFFECT_EVENT_MOVE:
        part->translation = Vec3(event, 0);
        part->translationMode = 0;
        break;
    case EFFECT_EVENT_MOVE_ADD:
        part->translationA = Vec3(event, 0);
        part->translationMode = 1;
        break;
    case EFFECT_EVENT_MOVE_RANDOM:
        PairVectors(event, part->translationA, part->translationB);
        part->translationInterval = event.S(6);
        part->translationTimer = 0;
        part->translationMode = 2;
        break;
    case EFFECT_EVENT_MOVE_PICK:
        _RandomPairs(event, 0, 3, values);
        part->translation = LVec3{values[0], values[1], values[2]};
        part->translationMode = 0;
        break;
    case EFFECT_EVENT_MOVE_STOP:
        part->translationMode = 0;
        break;
    case EFFECT_EVENT_SCALE:
        part->scale = Vec3(event, 0);
        part->scaleMode = 0;
        break;
    case EFFECT_EVENT_SCALE_ADD:
        part->scaleA = Vec3(event, 0);
        part->scaleMode = 1;
        break;
    case EFFECT_EVENT_SCALE_RANDOM:
        PairVectors(event, part->scaleA, part->scaleB);
        part->scaleInterval = event.S(6);
        part->scaleTimer = 0;
        part->scaleMode = 2;
        break;
    case EFFECT_EVENT_SCALE_PICK:
        _RandomPairs(event, 0, 3, values);
        part->scale = LVec3{values[0], values[1], values[2]};
        part->scaleMode = 0;
        break;
    case EFFECT_EVENT_SCALE_STOP:
        part->scaleMode = 0;
        break;
    case EFFECT_EVENT_TURN: {
        const LQuat turn = Quat(event);
        // Composed once into the current rotation, turn on the right; SPIN instead keeps its turn
        // under rotation mode 1.
        l3dQuatMultiply(part->rotation, part->rotation, turn);
        break;
    }
    case EFFECT_EVENT_SPIN:
        part->spin = Quat(event);
        part->rotationMode = 1;
        break;
    case EFFECT_EVENT_TURN_RANDOM:
        // Slots 0 to 5 are the axis pairs, 6 and 7 the angle's base and range, and 8 the interval.
        PairVectors(event, part->axisA, part->axisB);
        part->angleA = event.F(6);
        part->angleB = event.F(7);
        part->rotationInterval = event.S(8);
        part->rotationTimer = 0;
        part->rotationMode = 2;
        break;
    case EFFECT_EVENT_TURN_PICK: {
        LVec3 a, w;
        PairVectors(event, a, w);
        // One random turn is drawn now and applied once.
        const LQuat turn = _RandomTurn(a, w, event.F(6), event.F(7));
        l3dQuatMultiply(part->rotation, part->rotation, turn);
        break;
    }
    case EFFECT_EVENT_SPIN_STOP:
        part->rotationMode = 0;
        break;
    case EFFECT_EVENT_SOUND:
        _PlaySound(part, event.U(0), event.U(1));
        break;
    case EFFECT_EVENT_COLOR_ADD_PICK:
        _RandomPairs(event, 0, 4, part->colorA);
        part->colorMode = 1;
        break;
    case EFFECT_EVENT_MOVE_ADD_PICK:
        _RandomPairs(event, 0, 3, values);
        part->translationA = LVec3{values[0], values[1], values[2]};
        part->translationMode = 1;
        break;
    case EFFECT_EVENT_SCALE_ADD_PICK:
        _RandomPairs(event, 0, 3, values);
        part->scaleA = LVec3{values[0], values[1], values[2]};
        part->scaleMode = 1;
        break;
    case EFFECT_EVENT_SPIN_PICK: {
        LVec3 a, w;
        PairVectors(event, a, w);
        part->spin = _RandomTurn(a, w, event.F(6), event.F(7));
        part->rotationMode = 1;
        break;
    }
    case EFFECT_EVENT_SCALE2_RANDOM:
        part->scaleA.x = event.F(0);
        part->scaleB.x = event.F(1);
        // Only x and z get base and range here; SCALE2 sets no y.
        part->scaleA.z = event.F(2);
        part->scaleB.z = event.F(3);
        part->scaleInterval = event.S(4);
        part->scaleTimer = 0;
        part->scaleMode = L3D_EFFECT_SCALE_RANDOM2;
        break;
    case EFFECT_EVENT_SCALE2_PICK:
    case EFFECT_EVENT_SCALE2_ADD_PICK:
        _RandomPairs(event, 0, 2, values);
        if (event.type == EFFECT_EVENT_SCALE2_PICK) {
            // The first value goes to x and y, the second to z. For example, values 2 and 3 give
            // (2, 2, 3).
            part->scale = LVec3{values[0], values[0], values[1]};
            part->scaleMode = 0;
        } else {
            part->scaleA = LVec3{values[0], values[0], values[1]};
            part->scaleMode = 1;
        }
        break;
    case EFFECT_EVENT_SCALE1_RANDOM:
        part->scaleA.x = event.F(0);
        part->scaleB.x = event.F(1);
        part->scaleInterval = event.S(2);
        part->scaleTimer = 0;
        part->scaleMode = L3D_EFFECT_SCALE_RANDOM1;
        break;
    case EFFECT_EVENT_SCALE1_PICK:
    case EFFECT_EVENT_SCALE1_ADD_PICK:
        _RandomPairs(event, 0, 1, values);
        if (event.type == EFFECT_EVENT_SCALE1_PICK) {
            // One value goes to all three axes.
            part->scale = LVec3{values[0], values[0], values[0]};
            part->scaleMode = 0;
        } else {
            part->scaleA = LVec3{values[0], values[0], values[0]};
            part->scaleMode = 1;
        }
        break;
    case EFFECT_EVENT_TRAIL:
        // Slot 0 is the trail's life, slot 1 its interval.
        _StartTrail(part, event.S(0), event.S(1));
        break;
    default:
        // An unknown event type is fatal, with its number.
        lErrFatal("[L3DEffectManager::_TaskPart] 実装されていないイベント(%d)", static_cast<int>(event.type));
    }
}
