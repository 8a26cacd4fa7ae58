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

const L3D_EFFECT_JUMPMARK* L3DEffectJumpMarks::_FindInTable(std::uint32_t kind) const
{
    if (slotCount_ == 0)
        return nullptr;
    const L3D_EFFECT_JUMPMARK& slot = slots_[_Slot(kind)];
    return slot.stamp > forgotten_ ? &slot : nullptr;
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

std::uint32_t L3DEffectJumpMarks::_Slot(std::uint32_t kind) const
{
    // The search starts at the top bits of the kind's product, as many as
    // the table's size needs; the table is never full, so it meets an empty
    // slot.
    const std::uint32_t mask = slotCount_ - 1;
    const int shift = 64 - std::countr_zero(slotCount_);
    for (std::uint32_t i = static_cast<std::uint32_t>((kind * kMultiplier) >> shift);; i = (i + 1) & mask) {
        if (slots_[i].stamp <= forgotten_ || slots_[i].kind == kind)
            return i;
    }
}

void L3DEffectJumpMarks::_Grow()
{
    const std::unique_ptr<L3D_EFFECT_JUMPMARK[]> old = std::move(slots_);
    const std::uint32_t oldCount = slotCount_;
    slotCount_ = oldCount != 0 ? 2 * oldCount : kFirstTableSlots;
    // Stamps of zero: every slot empty.
    slots_ = std::make_unique<L3D_EFFECT_JUMPMARK[]>(slotCount_);
    for (std::uint32_t i = 0; i < oldCount; ++i) {
        if (old[i].stamp > forgotten_)
            slots_[_Slot(old[i].kind)] = old[i];
    }
}
