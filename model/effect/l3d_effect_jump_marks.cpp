// Effects: the jump marks of the playing roots, kept while parts of their kinds live.
#include "model/effect/l3d_effect_jump_marks.h"

#include <bit>
#include <random>

namespace {

// Drawn once per process, so that which marks share a slot differs from run
// to run and from machine to machine; odd, so that no two keys share a
// product.
const std::uint64_t kMultiplier = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32 | device()) | 1;
}();

// Spreads the kinds, which are numbered from 0, over the bits of the key
// that the records' addresses leave alike.
constexpr std::uint64_t kKindSpread = 0x9E3779B97F4A7C15;

constexpr std::uint32_t kFirstTableSlots = 16;

} // namespace

void L3DEffectJumpMarks::AddPart(const void* root, std::uint32_t kind)
{
    if (slotCount_ != 0) {
        L3D_EFFECT_JUMPMARK& slot = slots_[_Slot(root, kind)];
        if (slot.root) {
            ++slot.parts;
            return;
        }
    }
    if (2 * (std::uint64_t{used_} + 1) > slotCount_)
        _Grow();
    slots_[_Slot(root, kind)] = L3D_EFFECT_JUMPMARK{root, 0, 0, kind, 1};
    ++used_;
}

void L3DEffectJumpMarks::RemovePart(const void* root, std::uint32_t kind)
{
    const std::uint32_t slot = _Slot(root, kind);
    if (--slots_[slot].parts == 0)
        _Erase(slot);
}

void L3DEffectJumpMarks::Set(const void* root, std::uint32_t kind, std::uint64_t stamp, std::int32_t frame)
{
    if (slotCount_ == 0)
        return;
    L3D_EFFECT_JUMPMARK& slot = slots_[_Slot(root, kind)];
    if (slot.root) {
        slot.stamp = stamp;
        slot.frame = frame;
    }
}

const L3D_EFFECT_JUMPMARK* L3DEffectJumpMarks::After(const void* root, std::uint32_t kind, std::uint64_t stamp) const
{
    if (slotCount_ == 0)
        return nullptr;
    const L3D_EFFECT_JUMPMARK& slot = slots_[_Slot(root, kind)];
    return slot.root && slot.stamp > stamp ? &slot : nullptr;
}

void L3DEffectJumpMarks::Clear()
{
    slots_.reset();
    slotCount_ = 0;
    used_ = 0;
}

std::uint32_t L3DEffectJumpMarks::_Home(const void* root, std::uint32_t kind) const
{
    // The top bits of the key's product, as many as the table's size needs.
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(root) ^ (kind * kKindSpread);
    return static_cast<std::uint32_t>((key * kMultiplier) >> (64 - std::countr_zero(slotCount_)));
}

std::uint32_t L3DEffectJumpMarks::_Slot(const void* root, std::uint32_t kind) const
{
    // The table is never full, so the search meets an empty slot.
    const std::uint32_t mask = slotCount_ - 1;
    for (std::uint32_t i = _Home(root, kind);; i = (i + 1) & mask) {
        if (!slots_[i].root || (slots_[i].root == root && slots_[i].kind == kind))
            return i;
    }
}

void L3DEffectJumpMarks::_Erase(std::uint32_t slot)
{
    // A mark after the emptied slot moves into it unless its search starts
    // after the slot, and leaves its own slot empty in turn; the run ends at
    // an empty slot. No slot is ever marked deleted, so searches stay as
    // short as the marks alive make them.
    const std::uint32_t mask = slotCount_ - 1;
    for (std::uint32_t next = (slot + 1) & mask; slots_[next].root; next = (next + 1) & mask) {
        const std::uint32_t home = _Home(slots_[next].root, slots_[next].kind);
        if (((next - home) & mask) >= ((next - slot) & mask)) {
            slots_[slot] = slots_[next];
            slot = next;
        }
    }
    slots_[slot].root = nullptr;
    --used_;
}

void L3DEffectJumpMarks::_Grow()
{
    const std::unique_ptr<L3D_EFFECT_JUMPMARK[]> old = std::move(slots_);
    const std::uint32_t oldCount = slotCount_;
    slotCount_ = oldCount != 0 ? 2 * oldCount : kFirstTableSlots;
    // Null roots: every slot empty.
    slots_ = std::make_unique<L3D_EFFECT_JUMPMARK[]>(slotCount_);
    for (std::uint32_t i = 0; i < oldCount; ++i) {
        if (old[i].root)
            slots_[_Slot(old[i].root, old[i].kind)] = old[i];
    }
}
