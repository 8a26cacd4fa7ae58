/*
 * Packs and checks the handles that scripts hold. A ScriptHandle is a 64-bit value: the kind from
 * bit 48 up, the generation in bits 24 to 47 and the slot index in bits 0 to 23, carried as the
 * value of a user pointer. ScriptHandleSlots hands out slots and reuses freed ones from a stack.
 * When a slot is emptied it bumps the slot's generation, so earlier handles to that slot stop
 * matching. ScriptDefinitionHandle instead packs kind, owner and place into a 32-bit script
 * integer.
 */
#include "game/script/script_handle.h"

#include "game/script/script_report.h"

static_assert(sizeof(SQUserPointer) >= sizeof(uint64_t), "a handle travels in the value of a user pointer");

namespace {

constexpr uint32_t DEFINITION_KIND_SHIFT = 24;
constexpr uint32_t DEFINITION_OWNER_SHIFT = 20;
constexpr uint32_t DEFINITION_PLACE_MASK = (1u << DEFINITION_OWNER_SHIFT) - 1;

// Keeping the kind below 0x80 leaves bit 31 of a definition handle clear.
static_assert(static_cast<uint32_t>(ScriptHandleKind::bulletMotion) < 0x80, "a definition's kind fits bits 24 to 30");

} // namespace

ScriptHandle::ScriptHandle(ScriptHandleKind kind, uint32_t index, uint32_t generation)
    : bits_(static_cast<uint64_t>(kind) << 48 | static_cast<uint64_t>(generation & maxGeneration) << 24
          | (index & maxIndex))
{
}

ScriptHandle ScriptHandle::fromUserPointer(SQUserPointer value)
{
    ScriptHandle handle;
    // No check is made here; a made-up value is refused later by isLive.
    handle.bits_ = reinterpret_cast<uintptr_t>(value);
    return handle;
}

SQUserPointer ScriptHandle::toUserPointer() const
{
    return reinterpret_cast<SQUserPointer>(static_cast<uintptr_t>(bits_));
}

ScriptHandle ScriptHandleSlots::add(void* object)
{
    uint32_t index;
    if (freeSlots_.empty()) {
        // A size above maxIndex means indexes 0 to maxIndex (2^24 slots) are all taken, and one
        // more could not fit in a handle.
        if (slots_.size() > ScriptHandle::maxIndex) {
            scriptReportIndexOutOfRange(static_cast<int64_t>(slots_.size()));
            return {};
        }
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        // The most recently freed slot is reused; remove has already bumped its generation.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    }
    // A new slot starts at generation 1 through Slot's default, so a fresh handle is never all
    // zeros.
    slots_[index].object = object;
    return ScriptHandle(kind_, index, slots_[index].generation);
}

bool ScriptHandleSlots::isLive(ScriptHandle handle) const
{
    // The object test rejects handles to an emptied slot, and the generation test rejects handles
    // to a slot that has since been refilled.
    return handle.kind() == kind_ && handle.index() < slots_.size() && slots_[handle.index()].object
        && slots_[handle.index()].generation == handle.generation();
}

void* ScriptHandleSlots::find(ScriptHandle handle) const
{
    if (!isLive(handle)) {
        // Only the handle's slot index appears in the report.
        scriptReportIndexOutOfRange(handle.index());
        return nullptr;
    }
    return slots_[handle.index()].object;
}

void* ScriptHandleSlots::remove(ScriptHandle handle)
{
    if (!isLive(handle))
        return nullptr;
    Slot& slot = slots_[handle.index()];
    void* object = slot.object;
    slot.object = nullptr;
    // Generation 0 is never handed out, so a handle of all zeros stays null.
    slot.generation = slot.generation == ScriptHandle::maxGeneration ? 1 : slot.generation + 1;
    freeSlots_.push_back(handle.index());
    return object;
}

SQInteger ScriptDefinitionHandle::make(ScriptHandleKind kind, uint32_t owner, size_t index)
{
    if (index >= maxCount || owner > maxOwner) {
        scriptReportIndexOutOfRange(static_cast<int64_t>(index));
        return 0;
    }
    // The place is stored as index + 1, so index 0 still gives a nonzero handle. For example,
    // attack (7), owner 2, index 0 gives 7<<24 | 2<<20 | 1. Because index < maxCount, the place
    // always fits below bit 20.
    const uint32_t bits = static_cast<uint32_t>(kind) << DEFINITION_KIND_SHIFT | owner << DEFINITION_OWNER_SHIFT
        | static_cast<uint32_t>(index + 1);
    return static_cast<SQInteger>(bits);
}

int64_t ScriptDefinitionHandle::find(SQInteger handle, ScriptHandleKind kind, uint32_t owner, size_t count)
{
    const uint32_t bits = static_cast<uint32_t>(handle);
    const uint32_t expected = static_cast<uint32_t>(kind) << DEFINITION_KIND_SHIFT | owner << DEFINITION_OWNER_SHIFT;
    const uint32_t place = bits & DEFINITION_PLACE_MASK;
    // Kind and owner must match exactly. Place 0 is "no definition"; a place p within count names
    // index p - 1.
    if ((bits & ~DEFINITION_PLACE_MASK) != expected || place == 0 || place > count) {
        scriptReportIndexOutOfRange(handle);
        return -1;
    }
    return place - 1;
}

bool scriptIndexInRange(SQInteger index, size_t count)
{
    // The negative test comes first, so the cast to size_t cannot turn a negative index into a
    // large one.
    if (index < 0 || static_cast<size_t>(index) >= count) {
        scriptReportIndexOutOfRange(index);
        return false;
    }
    return true;
}
