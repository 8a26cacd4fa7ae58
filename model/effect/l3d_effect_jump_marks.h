#pragma once

#include <cstdint>
#include <memory>

// The last JUMP of a root that sent every live part of one definition to a
// frame, and how many parts of that definition the root has alive.
struct L3D_EFFECT_JUMPMARK {
    const void* root; // null: an empty slot
    std::uint64_t stamp; // on the root's jump clock; 0 before the first jump
    std::int32_t frame;
    std::uint32_t kind; // the definition's jumpMark
    std::uint32_t parts;
};

// The jump marks of every playing root, by root and the jumpMark of the
// definition each sent. A jump reaches only the parts of its kind alive at
// it: a part made later, or one that took the jump, is not sent again. So a
// mark lives only while its root has parts of its kind, and a jump of a kind
// with none is forgotten at once: the marks are never more than the parts
// that may live, whatever kinds and how many of them the effects jump, and
// an effect reads from them just what it would have read had every mark
// been kept.
//
// They lie in one table kept at most half full, whose slots a hash with a
// multiplier drawn once per process spreads, so that no file can choose
// kinds that all land in one run of slots. The table grows as parts of
// jumped kinds live and is kept for the next ones until Clear.
class L3DEffectJumpMarks {
public:
    // A part of `kind` of `root` begins or ends its life.
    void AddPart(const void* root, std::uint32_t kind);
    void RemovePart(const void* root, std::uint32_t kind);

    // Sends the live parts of `kind` of `root` to `frame`; nothing when it
    // has none.
    void Set(const void* root, std::uint32_t kind, std::uint64_t stamp, std::int32_t frame);
    // The mark of `kind` of `root`, if it was set after `stamp`.
    const L3D_EFFECT_JUMPMARK* After(const void* root, std::uint32_t kind, std::uint64_t stamp) const;

    // Frees the table; no part may be alive.
    void Clear();

    std::uint32_t GetSlotCount() const { return slotCount_; }

private:
    // The slot of the mark, else the empty one where it would go.
    std::uint32_t _Slot(const void* root, std::uint32_t kind) const;
    // Where a search for the mark starts.
    std::uint32_t _Home(const void* root, std::uint32_t kind) const;
    // Empties a slot, moving back the marks after it that searches would
    // no longer reach.
    void _Erase(std::uint32_t slot);
    void _Grow();

    std::unique_ptr<L3D_EFFECT_JUMPMARK[]> slots_;
    std::uint32_t slotCount_ = 0; // a power of two
    std::uint32_t used_ = 0;
};
