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
// events could jump. The first kind's mark lies in the record itself, the
// others in a table kept at most half full, whose slots a hash with a
// multiplier drawn once per process spreads, so that no file can choose
// kinds that all land in a row.
//
// A slot holds a mark only if its stamp is later than the last Forget, so
// that forgetting every mark writes none of them.
class alignas(64) L3DEffectJumpMarks {
public:
    // Forget keeps a table of at most this many slots for the next effect
    // and frees a larger one.
    static constexpr std::uint32_t kKeptSlots = 16;

    // The mark of `kind`, if it was set after `stamp` (no earlier than the
    // last Forget).
    const L3D_EFFECT_JUMPMARK* After(std::uint32_t kind, std::uint64_t stamp) const
    {
        if (kind == L3D_EFFECT_NO_JUMP_MARK || newest_ <= stamp)
            return nullptr;
        const L3D_EFFECT_JUMPMARK* mark = first_.kind == kind ? &first_
                                          : slotCount_ != 0   ? &slots_[_Slot(kind)]
                                                              : nullptr;
        return mark && mark->stamp > stamp ? mark : nullptr;
    }

    void Set(std::uint32_t kind, std::uint64_t stamp, std::int32_t frame)
    {
        newest_ = stamp;
        if (first_.kind == kind || first_.stamp <= forgotten_) {
            first_ = L3D_EFFECT_JUMPMARK{stamp, frame, kind};
            return;
        }
        _SetInTable(L3D_EFFECT_JUMPMARK{stamp, frame, kind});
    }

    // Drops every mark; none was set after `clock`.
    void Forget(std::uint64_t clock);

private:
    // The slot of `kind`, else the empty one where it would go; the table
    // is never full, so the search meets one.
    std::uint32_t _Slot(std::uint32_t kind) const
    {
        const std::uint32_t mask = slotCount_ - 1;
        for (std::uint32_t i = static_cast<std::uint32_t>((kind * multiplier_) >> shift_);; i = (i + 1) & mask) {
            if (slots_[i].stamp <= forgotten_ || slots_[i].kind == kind)
                return i;
        }
    }

    void _SetInTable(const L3D_EFFECT_JUMPMARK& mark);
    void _Grow();

    L3D_EFFECT_JUMPMARK first_{0, 0, L3D_EFFECT_NO_JUMP_MARK};
    std::unique_ptr<L3D_EFFECT_JUMPMARK[]> slots_;
    std::uint32_t slotCount_ = 0; // a power of two
    std::uint32_t used_ = 0;
    // A kind's slot is the top bits of its product with the multiplier, as
    // many as the table's size needs.
    std::uint64_t multiplier_ = 0;
    std::uint32_t shift_ = 0;
    std::uint64_t forgotten_ = 0;
    std::uint64_t newest_ = 0;
};
