#include "model/effect/l3d_effect_jump_marks.h"

#include <bit>
#include <random>

namespace {

// Drawn once per process, so that which kinds share a slot differs from run
// to run and from machine to machine; odd, so that no two kinds share a
// product.
const std::uint64_t kMultiplier = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32 | device()) | 1;
}();

constexpr std::uint32_t kFirstTableSlots = 4;

} // namespace

void L3DEffectJumpMarks::Forget(std::uint64_t clock)
{
    forgotten_ = clock;
    used_ = 0;
    if (slotCount_ > kKeptSlots) {
        slots_.reset();
        slotCount_ = 0;
    }
}

void L3DEffectJumpMarks::_SetInTable(const L3D_EFFECT_JUMPMARK& mark)
{
    if (slotCount_ != 0) {
        L3D_EFFECT_JUMPMARK& slot = slots_[_Slot(mark.kind)];
        if (slot.stamp > forgotten_) {
            slot = mark;
            return;
        }
    }
    if (2 * (std::uint64_t{used_} + 1) > slotCount_)
        _Grow();
    slots_[_Slot(mark.kind)] = mark;
    ++used_;
}

void L3DEffectJumpMarks::_Grow()
{
    const std::unique_ptr<L3D_EFFECT_JUMPMARK[]> old = std::move(slots_);
    const std::uint32_t oldCount = slotCount_;
    slotCount_ = oldCount != 0 ? 2 * oldCount : kFirstTableSlots;
    multiplier_ = kMultiplier;
    shift_ = 64 - static_cast<std::uint32_t>(std::countr_zero(slotCount_));
    // Stamps of zero: every slot empty.
    slots_ = std::make_unique<L3D_EFFECT_JUMPMARK[]>(slotCount_);
    for (std::uint32_t i = 0; i < oldCount; ++i) {
        if (old[i].stamp > forgotten_)
            slots_[_Slot(old[i].kind)] = old[i];
    }
}
