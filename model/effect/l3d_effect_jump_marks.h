#pragma once

#include "model/effect/l3d_effect_data.h"

#include <cstdint>
#include <memory>

// The last JUMP of a root that sent every part of one definition to a frame.
struct L3D_EFFECT_JUMPMARK {
    std::uint64_t stamp; // on the root's jump clock
    std::int32_t frame;
    std::uint32_t kind; // the definition's jumpMark
};

// The jump marks of one playing root, by the jumpMark of the definition each
// sent: a mark for each kind the effect has jumped, however many kinds its
// events could jump. The first few kinds' marks lie in the record itself at
// their numbers, which is all that most effects jump; the others lie in a
// table kept at most half full, whose slots a hash with a multiplier drawn
// once per process spreads, so that no file can choose kinds that all land
// in one run of slots.
//
// A mark counts only if its stamp is later than the last Forget, so that
// forgetting every mark writes none of them.
class L3DEffectJumpMarks {
public:
    static constexpr std::uint32_t kInlineKinds = 4;
    // Forget keeps a table of at most this many slots for the next effect
    // and frees a larger one.
    static constexpr std::uint32_t kKeptSlots = 16;

    // The mark of `kind`, if it was set after `stamp` (which is no earlier
    // than the last Forget).
    const L3D_EFFECT_JUMPMARK* After(std::uint32_t kind, std::uint64_t stamp) const
    {
        if (newest_ <= stamp)
            return nullptr;
        const L3D_EFFECT_JUMPMARK* mark = kind < kInlineKinds ? &inline_[kind] : _FindInTable(kind);
        return mark && mark->stamp > stamp ? mark : nullptr;
    }

    void Set(std::uint32_t kind, std::uint64_t stamp, std::int32_t frame)
    {
        newest_ = stamp;
        if (kind < kInlineKinds)
            inline_[kind] = L3D_EFFECT_JUMPMARK{stamp, frame, kind};
        else
            _SetInTable(L3D_EFFECT_JUMPMARK{stamp, frame, kind});
    }

    // Drops every mark; none was set after `clock`.
    void Forget(std::uint64_t clock);

private:
    const L3D_EFFECT_JUMPMARK* _FindInTable(std::uint32_t kind) const;
    void _SetInTable(const L3D_EFFECT_JUMPMARK& mark);
    // The slot of `kind`, else the empty one where it would go.
    std::uint32_t _Slot(std::uint32_t kind) const;
    void _Grow();

    L3D_EFFECT_JUMPMARK inline_[kInlineKinds] = {};
    std::unique_ptr<L3D_EFFECT_JUMPMARK[]> slots_;
    std::uint32_t slotCount_ = 0; // a power of two
    std::uint32_t used_ = 0;
    std::uint64_t forgotten_ = 0;
    std::uint64_t newest_ = 0;
};
